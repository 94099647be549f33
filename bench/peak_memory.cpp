/*
 * Measures how far a burn raises the memory of a process. The parent starts this program again
 * with the probe argument and waits; the child burns the file, verifies that the system's peak
 * counter can be believed, and writes its figure to a file that the parent then reads. A new
 * process is needed because a peak never falls, so an earlier job would hide a later one.
 */
#include "peak_memory.h"

#include "measure.h"
#include "scratch.h"

#include <cmath>
#include <cstring>
#include <psapi.h>

namespace tessaly::bench {
namespace {

constexpr size_t kMiB = 1024 * 1024;

std::string FigurePath(const std::string& source) {
    return source + ".peak";
}

struct Resident {
    double now;
    double peak;
};

Resident ResidentMiB() {
    PROCESS_MEMORY_COUNTERS counters = {};
    Require(GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters), "no memory counters");
    return {static_cast<double>(counters.WorkingSetSize) / kMiB,
            static_cast<double>(counters.PeakWorkingSetSize) / kMiB};
}

/// Wine answers some queries with made-up values. A real peak rises by memory that came, and stays when it
/// went. On a busy machine the process's other memory comes and goes meanwhile: the ballast is larger than
/// what the peak already holds, a little is allowed for, and a few tries may be needed.
void RequireRealPeak() {
    constexpr int kTries = 3;
    constexpr double kLeastBallast = 64;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        const Resident before = ResidentMiB();
        // With a peak of 50 MiB and 30 in use, the ballast is 20 + 64 = 84. The peak must then
        // reach at least 30 + 75.6 = 105.6, and the use after release must lie more than 42 below
        // it.
        const double ballast = std::ceil(before.peak - before.now) + kLeastBallast;
        const auto bytes = static_cast<size_t>(ballast) * kMiB;
        void* memory = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        Require(memory, "out of memory");
        // Committed pages enter the working set only when they are touched, so each one is
        // written.
        std::memset(memory, 1, bytes);
        VirtualFree(memory, 0, MEM_RELEASE);
        const Resident after = ResidentMiB();
        const bool rose = after.peak > before.peak && after.peak >= before.now + 0.9 * ballast;
        if (rose && after.now < after.peak - ballast / 2)
            return;
        Sleep(100);
    }
    Require(false, "the system's peak memory is not real");
}

void RunProbe(const std::string& path) {
    char program[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, program, sizeof program);
    // The quotes keep a path with spaces as one argument, since the child looks for exactly two.
    std::string line = "tessaly-bench " + std::string(kProbeArgument) + " \"" + path + '"';
    STARTUPINFOA startup = {.cb = sizeof startup};
    PROCESS_INFORMATION process = {};
    Require(
        CreateProcessA(program, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process),
        "the memory probe does not start");
    WaitForSingleObject(process.hProcess, INFINITE);
    // Starts as a failure, so that an exit code that cannot be read does not pass for success.
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    Require(status == 0, "the memory probe failed");
}

} // namespace

double PeakMemory(const std::string& path) {
    RunProbe(path);
    double figure = 0;
    Require(File(FigurePath(path), GENERIC_READ).Read(&figure, sizeof figure) == sizeof figure,
            "the memory probe left no figure");
    return figure;
}

void ProbeMemory(const std::string& path) {
    const auto blocks = static_cast<uint32_t>(std::filesystem::file_size(path) / sim::cd::kDataSize);
    // Taken before the burn, as both the base of the figure and the peak to be exceeded.
    const Resident before = ResidentMiB();
    BurnDvd({path, blocks}, sim::MediumKind::DvdPlusRDl, kUnpaced);
    const double peak = ResidentMiB().peak;
    // If the peak did not rise, it dates from the start of the process and says nothing of the
    // burn.
    Require(peak > before.peak, "the start of the process hides the burn's peak");
    // Must come after the burn's peak has been read, because the ballast raises the peak itself.
    RequireRealPeak();

    const double figure = peak - before.now;
    File(FigurePath(path), GENERIC_WRITE).Write(&figure, sizeof figure);
}

} // namespace tessaly::bench
