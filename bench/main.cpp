/*
 * Selects the benchmark's rows by name, measures them one after another and prints a table whose
 * verdicts decide the exit code. The same program is also its own child process: with the probe
 * argument and a path it measures the memory of one burn and prints no table.
 */
#include "peak_memory.h"
#include "rows.h"

#include <algorithm>
#include <cstdio>

namespace tessaly::bench {
namespace {

// A missed target and a failure have different exit codes; 0 means that all selected rows reached
// their targets.
constexpr int kMissed = 1;
constexpr int kFailed = 2;

void PrintLine(const char* work, const char* target, const char* measured, const char* verdict) {
    std::printf("| %-42s | %-37s | %-42s | %-7s |\n", work, target, measured, verdict);
    // A row can take long, so each is shown as soon as it is done, even through a pipe.
    std::fflush(stdout);
}

/// All rows when there is no name.
std::vector<Row> Select(const std::vector<std::string>& names) {
    std::vector<Row> rows = Rows();
    for (const std::string& name : names) {
        if (std::ranges::count(rows, name, &Row::name) == 0)
            throw std::runtime_error("usage: tessaly-bench [paced|multi|dvd|cd|image|memory]...");
    }
    // Erasing keeps the order of the table, whatever the order of the names, and a repeated name
    // does not repeat its rows.
    std::erase_if(rows,
                  [&](const Row& row) { return !names.empty() && std::ranges::count(names, row.name) == 0; });
    return rows;
}

int PrintTable(const std::vector<Row>& rows) {
    const Scratch scratch;
    PrintLine("work", "must reach", "measured (median)", "verdict");
    PrintLine("---", "---", "---", "---");
    int status = 0;
    // A miss does not stop the rows that follow, but an exception does.
    for (const Row& row : rows) {
        const Figure figure = row.measure(scratch);
        PrintLine(row.work.c_str(), row.target, figure.text.c_str(), figure.reached ? "ok" : "MISS");
        if (!figure.reached)
            status = kMissed;
    }
    return status;
}

} // namespace
} // namespace tessaly::bench

int main(int argc, char** argv) {
    using namespace tessaly::bench;
    try {
        const std::vector<std::string> arguments(argv + 1, argv + argc);
        if (arguments.size() != 2 || arguments[0] != kProbeArgument)
            return PrintTable(Select(arguments));
        ProbeMemory(arguments[1]);
        return 0;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "tessaly-bench: %s\n", failure.what());
        return kFailed;
    }
}
