#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <thread>

namespace tessaly {

/// Has the system put a file's data on its disk while more is being written, so that the flush at its
/// close waits only for the last stretch. Each stretch is flushed on a thread of its own, one at a time.
class WriteBehind {
public:
    static constexpr uint64_t kStretch = uint64_t{8} << 20;

    explicit WriteBehind(HANDLE file = nullptr) { Follow(file); }
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;
    ~WriteBehind() { Finish(); }

    /// `file` is open for writing and stays open until `Finish`; null follows nothing.
    void Follow(HANDLE file);
    HANDLE File() const { return m_file; }
    /// Once a stretch is written, starts its flush unless the last one is still running.
    void Written(uint64_t bytes);
    /// Waits for the flush in progress, and stops following. E_FILE_WRITE when a flush failed.
    HRESULT Finish();

private:
    HANDLE m_file = nullptr;
    uint64_t m_unflushed = 0;
    std::thread m_flush;
    std::atomic<bool> m_flushing = false;
    std::atomic<bool> m_failed = false;
};

} // namespace tessaly
