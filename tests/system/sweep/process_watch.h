#pragma once

// What shows that a job hangs, or has left something behind in the process.

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

namespace tessaly::test {

/// The threads that have begun and not yet ended, whoever started them.
int RunningThreads();

/// Too slow to ask after every run.
size_t OpenHandles();

/// Ends the process when a run takes so long that it must be waiting for a time-out, or for ever.
class Watchdog {
public:
    Watchdog();
    ~Watchdog();

    /// Starts the clock anew; `run` is printed when it runs out.
    void Watch(std::string run);

private:
    void Run();

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::string m_run;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace tessaly::test
