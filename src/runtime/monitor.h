#pragma once

#include <chrono>
#include <mutex>
#include <windows.h>

namespace tessaly {

/// A lock and its condition variable, for threads that hand each other data piece by piece.
///
/// MinGW's `std::condition_variable` is built from kernel semaphores, and spends several calls to them
/// on every wake-up.
class Monitor {
public:
    Monitor() = default;
    Monitor(const Monitor&) = delete;
    Monitor& operator=(const Monitor&) = delete;

    void lock() { AcquireSRWLockExclusive(&m_lock); }
    void unlock() { ReleaseSRWLockExclusive(&m_lock); }
    void NotifyAll() { WakeAllConditionVariable(&m_changed); }

    /// The caller holds the lock, which is let go while it sleeps.
    template <class Predicate>
    void Wait(Predicate holds) {
        while (!holds())
            SleepConditionVariableSRW(&m_changed, &m_lock, INFINITE, 0);
    }

    /// False when `limit` has passed without a notification, and the predicate still does not hold.
    template <class Predicate>
    bool WaitFor(std::chrono::milliseconds limit, Predicate holds) {
        while (!holds()) {
            if (!SleepConditionVariableSRW(&m_changed, &m_lock, static_cast<DWORD>(limit.count()), 0))
                return holds();
        }
        return true;
    }

private:
    SRWLOCK m_lock = SRWLOCK_INIT;
    CONDITION_VARIABLE m_changed = CONDITION_VARIABLE_INIT;
};

} // namespace tessaly
