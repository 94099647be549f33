#include "model/reading/record_semaphore.h"

#include <array>

namespace tessaly {

void RecordSemaphore::Reset(UniqueHandle semaphore) {
    m_semaphore = std::move(semaphore);
    m_count = 0;
}

void RecordSemaphore::Give() {
    if (m_count++ == kTakerWaits)
        ReleaseSemaphore(m_semaphore.get(), 1, nullptr);
}

bool RecordSemaphore::TakeUnless(const UniqueHandle& event) {
    if (--m_count != kTakerWaits)
        return true;
    const std::array handles = {m_semaphore.get(), event.get()};
    if (WaitForMultipleObjects(handles.size(), handles.data(), FALSE, INFINITE) == WAIT_OBJECT_0)
        return true;
    if (int32_t waiting = kTakerWaits; m_count.compare_exchange_strong(waiting, 0))
        return false;
    // A giver has seen this wait meanwhile. Left there, its release would end a later wait too early.
    return WaitForSingleObject(m_semaphore.get(), INFINITE) == WAIT_OBJECT_0;
}

} // namespace tessaly
