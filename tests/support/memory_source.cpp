/*
 * Serves a host's data from a byte vector through a single read position, which Open resets, Read
 * advances and Seek moves. A test sets the public fields to make reads slow, short or failing.
 */
#include "support/memory_source.h"

#include <algorithm>
#include <thread>

namespace tessaly::test {

HRESULT MemorySource::QueryInterface(REFIID iid, void** object) {
    *object = FindInterface(iid);
    return *object ? S_OK : E_NOINTERFACE;
}

HRESULT MemorySource::Open() {
    m_position = 0;
    // A second Open fails, but by then it has already rewound the position.
    return std::exchange(open, true) ? E_FILE_OPEN : S_OK;
}

HRESULT MemorySource::Close() {
    open = false;
    return S_OK;
}

HRESULT MemorySource::Read(uint8_t* buffer, uint32_t count, uint32_t* read) {
    std::this_thread::sleep_for(readTime);
    // A read across the break is cut short: at position 90 of longer content, with `breaksAt` 100,
    // asking for 50 bytes delivers 10, and the next read gives `resultAtBreak`.
    const uint64_t end = std::min({m_position + count, breaksAt, uint64_t{content.size()}});
    const uint64_t size = open && end > m_position ? end - m_position : 0;
    if (read)
        *read = static_cast<uint32_t>(size);
    if (!open)
        return E_INVALID_STATE;
    if (size == 0)
        return m_position >= breaksAt ? resultAtBreak : S_OK;
    std::copy_n(&content[m_position], size, buffer);
    m_position += size;
    bytesRead += size;
    return S_OK;
}

HRESULT MemorySource::Seek(uint32_t origin, uint64_t offset) {
    m_position = offset + (origin == SEEK_FROM_POSITION ? m_position : 0);
    return open ? S_OK : E_INVALID_STATE;
}

HRESULT MemorySource::GetSize(uint64_t* bytes) {
    *bytes = content.size();
    return S_OK;
}

} // namespace tessaly::test
