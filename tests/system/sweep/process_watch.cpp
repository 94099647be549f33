#include "system/sweep/process_watch.h"

#include <atomic>
#include <cstdio>
#include <windows.h>

namespace tessaly::test {
namespace {

/// A run takes milliseconds, and the module's shortest time-out is longer than this.
constexpr std::chrono::seconds kLongestRun{30};

std::atomic<int> runningThreads = 1;

void NTAPI CountThread(void* /*module*/, DWORD reason, void* /*reserved*/) {
    runningThreads += (reason == DLL_THREAD_ATTACH) - (reason == DLL_THREAD_DETACH);
}

// The loader calls what this section lists on every thread that begins or ends.
[[gnu::used, gnu::section(".CRT$XLS")]] const PIMAGE_TLS_CALLBACK kThreadCallback = CountThread;

} // namespace

int RunningThreads() {
    return runningThreads;
}

// Wine's GetProcessHandleCount always says 0. Handles are small multiples of 4, used again once closed.
size_t OpenHandles() {
    constexpr uintptr_t kStep = 4;
    constexpr uintptr_t kLast = 160 * kStep;
    size_t count = 0;
    DWORD flags = 0;
    for (uintptr_t value = kStep; value <= kLast; value += kStep)
        count += GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags) ? 1 : 0;
    return count;
}

Watchdog::Watchdog() {
    Watch("the set-up");
    // Its own thread must be counted before anyone compares counts.
    const int before = RunningThreads();
    m_thread = std::thread([this] { Run(); });
    while (RunningThreads() == before)
        std::this_thread::yield();
}

Watchdog::~Watchdog() {
    {
        const std::scoped_lock lock(m_lock);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void Watchdog::Watch(std::string run) {
    const std::scoped_lock lock(m_lock);
    m_run = std::move(run);
    m_deadline = std::chrono::steady_clock::now() + kLongestRun;
}

void Watchdog::Run() {
    std::unique_lock lock(m_lock);
    while (!m_wake.wait_for(lock, std::chrono::seconds(1), [this] { return m_stopping; })) {
        if (std::chrono::steady_clock::now() < m_deadline)
            continue;
        std::printf("%s: the job does not end\n", m_run.c_str());
        std::fflush(stdout);
        TerminateProcess(GetCurrentProcess(), EXIT_FAILURE);
    }
}

} // namespace tessaly::test
