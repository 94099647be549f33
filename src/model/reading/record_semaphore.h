#pragma once

#include "runtime/handle.h"

#include <atomic>
#include <cstdint>

namespace tessaly {

/// Counts the records of a list. Any thread may give; one at a time may take.
///
/// The kernel's semaphore is used only to sleep on an empty list: a call to it can cost more than
/// reading the record did.
class RecordSemaphore {
public:
    /// Starts at 0, over a kernel semaphore that is at 0; without one, nothing may be taken.
    void Reset(UniqueHandle semaphore = {});
    explicit operator bool() const { return m_semaphore != nullptr; }

    void Give();
    /// Waits for a count and takes it; false when the event comes first.
    bool TakeUnless(const UniqueHandle& event);

private:
    static constexpr int32_t kTakerWaits = -1;

    UniqueHandle m_semaphore;
    std::atomic<int32_t> m_count = 0;
};

} // namespace tessaly
