/*
 * Counts written bytes and flushes them on a background thread, whose failure waits in m_failed
 * until Finish collects it.
 */
#include "runtime/write_behind.h"

#include "runtime/error.h"

namespace tessaly {

void WriteBehind::Follow(HANDLE file) {
    Finish();
    m_file = file;
}

void WriteBehind::Written(uint64_t bytes) {
    m_unflushed += bytes;
    if (!m_file || m_unflushed < kStretch || m_flushing)
        return;
    // A thread that has finished its work is still joinable, and assigning over it would terminate
    // the program.
    if (m_flush.joinable())
        m_flush.join();
    m_unflushed = 0;
    m_flushing = true;
    m_flush = std::thread([this, file = m_file] {
        if (!FlushFileBuffers(file))
            m_failed = true;
        m_flushing = false;
    });
}

HRESULT WriteBehind::Finish() {
    if (m_flush.joinable())
        m_flush.join();
    m_file = nullptr;
    m_unflushed = 0;
    return m_failed.exchange(false) ? Fail(E_FILE_WRITE) : S_OK;
}

} // namespace tessaly
