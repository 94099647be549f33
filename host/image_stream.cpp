/*
 * Presents a block image as a byte-addressed source that moves only in whole blocks. Attach must
 * succeed first, since it sets the image and its block count. Open rewinds; Read and Seek then
 * advance m_next, which mirrors the image's position and must not pass m_blocks, or Read's
 * subtraction would wrap.
 */
#include "image_stream.h"

#include <algorithm>

namespace tessaly::host {

HRESULT ImageStream::Attach(IKCDRDataSource& image) {
    m_image = &image;
    uint32_t mode = IMAGEMODE_DATA;
    if (const HRESULT result = image.GetDataType(&mode); FAILED(result))
        return result;
    return mode == IMAGEMODE_DATA ? image.GetBlockCount(&m_blocks) : E_IMAGE_INVALID;
}

HRESULT ImageStream::QueryInterface(REFIID iid, void** object) {
    *object = FindInterface(iid);
    return *object ? S_OK : E_NOINTERFACE;
}

HRESULT ImageStream::Open() {
    m_next = 0;
    return m_image->Rewind();
}

HRESULT ImageStream::Read(uint8_t* buffer, uint32_t count, uint32_t* read) {
    if (count % kBlockSize != 0)
        return E_INVALIDARG;
    // With 3 blocks left, a request for 8192 bytes gives min(4, 3) = 3 blocks, or 6144 bytes. At
    // the end the call succeeds with 0 bytes and leaves the image alone.
    const uint32_t blocks = std::min(count / kBlockSize, m_blocks - m_next);
    uint32_t delivered = 0;
    if (const HRESULT result = blocks != 0 ? m_image->ReadBlocks(blocks, buffer, &delivered, nullptr) : S_OK;
        FAILED(result))
        return result;
    if (delivered != blocks * kBlockSize)
        return E_FILE_READ;
    m_next += blocks;
    if (read)
        *read = delivered;
    return S_OK;
}

HRESULT ImageStream::Seek(uint32_t origin, uint64_t offset) {
    // From block 5, offset 4096 is block 2: rewind, then read and discard two blocks. The end
    // itself is a valid target.
    const uint64_t target = offset / kBlockSize;
    if (origin != SEEK_FROM_START || offset % kBlockSize != 0 || target > m_blocks)
        return E_INVALIDARG;
    // An image can only be rewound and read.
    HRESULT result = target < m_next ? Open() : S_OK;
    uint8_t skipped[kBlockSize];
    while (SUCCEEDED(result) && m_next < target)
        result = Read(skipped, kBlockSize, nullptr);
    return result;
}

HRESULT ImageStream::GetSize(uint64_t* bytes) {
    *bytes = uint64_t{m_blocks} * kBlockSize;
    return S_OK;
}

} // namespace tessaly::host
