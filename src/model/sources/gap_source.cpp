/*
 * Serves zeros for a span of block count times block size, but only while open and after an Init
 * that gave a non-zero size.
 */
#include "model/sources/gap_source.h"

#include <algorithm>

namespace tessaly {

HRESULT CXForm1GapDataSource::Init(uint32_t blockCount, uint32_t blockSize) {
    if (m_open)
        return E_INVALID_STATE;
    if (blockCount == 0)
        return E_FAIL;
    m_blockSize = blockSize;
    m_size = uint64_t{blockCount} * blockSize;
    return S_OK;
}

HRESULT CXForm1GapDataSource::Open() {
    return std::exchange(m_open, true) ? E_INVALID_STATE : S_OK;
}

HRESULT CXForm1GapDataSource::Close() {
    m_open = false;
    return S_OK;
}

HRESULT CXForm1GapDataSource::Read(uint8_t* buffer, uint32_t count, uint32_t* read) {
    SetOptional(read, 0);
    if (!IsReadable() || !buffer)
        return Fail(E_INVALID_STATE);
    // Clamping the position to the size before subtracting keeps the unsigned result from
    // wrapping. With a size of 4096, position 3072 and a request for 2048 give 1024 bytes, and
    // position 5000 gives 0 with S_OK.
    const uint64_t bytes = std::min<uint64_t>(count, m_size - std::min(m_position, m_size));
    std::fill_n(buffer, bytes, 0);
    SetOptional(read, bytes);
    return S_OK;
}

HRESULT CXForm1GapDataSource::Seek(uint32_t /*origin*/, uint64_t offset) {
    if (!IsReadable())
        return Fail(E_INVALID_STATE);
    m_position = offset;
    return S_OK;
}

HRESULT CXForm1GapDataSource::GetSize(uint64_t* bytes) {
    SetOptional(bytes, m_size);
    return S_OK;
}

} // namespace tessaly
