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

/// Wine answers some queries with made-up values. A real peak remembers memory that came and went.
void RequireRealPeak() {
    constexpr size_t kBallast = 64;
    const Resident before = ResidentMiB();
    void* ballast = VirtualAlloc(nullptr, kBallast * kMiB, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    Require(ballast, "out of memory");
    std::memset(ballast, 1, kBallast * kMiB);
    VirtualFree(ballast, 0, MEM_RELEASE);
    Require(std::abs(ResidentMiB().peak - before.now - kBallast) < 1, "the system's peak memory is not real");
}

void RunProbe(const std::string& path) {
    char program[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, program, sizeof program);
    std::string line = "tessaly-bench " + std::string(kProbeArgument) + " \"" + path + '"';
    STARTUPINFOA startup = {.cb = sizeof startup};
    PROCESS_INFORMATION process = {};
    Require(
        CreateProcessA(program, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process),
        "the memory probe does not start");
    WaitForSingleObject(process.hProcess, INFINITE);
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
    const Resident before = ResidentMiB();
    BurnDvd({path, blocks}, sim::MediumKind::DvdPlusRDl, kUnpaced);
    const double peak = ResidentMiB().peak;
    Require(peak > before.peak, "the start of the process hides the burn's peak");
    RequireRealPeak();

    const double figure = peak - before.now;
    File(FigurePath(path), GENERIC_WRITE).Write(&figure, sizeof figure);
}

} // namespace tessaly::bench
