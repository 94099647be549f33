/*
 * Presents a byte range of an image as a source of its own, with positions counted from the start
 * of the track. `Init` stores the range, `Open` opens the image behind it, and `Read` and `Seek`
 * need both to have succeeded. `m_position` is kept apart from the position in `m_image`, because
 * the end of the track may have no byte there to seek to.
 */
#include "model/images/image_track_source.h"

#include "runtime/log.h"

namespace tessaly {

HRESULT CXDiscImageTrackDataSource::Init(const char* path, uint64_t startByte, uint64_t endByte,
                                         const SourceFormat& format) {
    if (m_open || !path || !CPriMultiFileSource::CheckFileSet(path))
        return E_FILE_OPEN;
    m_path = path;
    m_start = startByte;
    // `endByte` is inclusive: 2352 to 4703 makes 2352 bytes. An empty track passes an end one
    // below its start, and the sum wraps back to 0.
    m_size = endByte + 1 - startByte;
    m_format = format;
    m_position = 0;
    return S_OK;
}

HRESULT CXDiscImageTrackDataSource::Open() {
    if (m_open) {
        Fail(E_FILE_OPEN);
        return S_OK;
    }
    RETURN_IF_FAILED(
        Guard([this] { return m_image.OpenEx(IMAGEMODE_AS_IS, m_path, m_start, m_format.blockSize); }));
    // An empty track at the end of the image has no first byte.
    if (m_size != 0)
        RETURN_IF_FAILED(m_image.Seek(SEEK_FROM_START, m_start));
    m_position = 0;
    m_open = true;
    return S_OK;
}

HRESULT CXDiscImageTrackDataSource::Close() {
    m_image.CloseFile();
    m_open = false;
    return S_OK;
}

HRESULT CXDiscImageTrackDataSource::Read(uint8_t* buffer, uint32_t count, uint32_t* read) {
    SetOptional(read, 0);
    if (!m_open) {
        DebugPrintf("CXDiscImageTrackDataSource::Read() fail\n");
        return Fail(E_FILE_READ);
    }
    // `Seek` can leave the position beyond the track, so it is capped before the subtraction,
    // which would otherwise wrap. With 5000 bytes and position 4096, a request for 65536 becomes
    // 904.
    count = static_cast<uint32_t>(std::min<uint64_t>(count, m_size - std::min(m_position, m_size)));
    uint32_t delivered = 0;
    const HRESULT result = m_image.Read(buffer, count, &delivered);
    m_position += delivered;
    SetOptional(read, delivered);
    return SUCCEEDED(result) && delivered != count ? Fail(E_FILE_READ) : result;
}

HRESULT CXDiscImageTrackDataSource::Seek(uint32_t origin, uint64_t offset) {
    if (!m_open)
        return Fail(E_FILE_OPEN);
    const uint64_t target = origin == SEEK_FROM_POSITION    ? m_position + offset
                            : origin == SEEK_FROM_LAST_BYTE ? m_size - 1 - offset
                                                            : offset;
    // A place before the track has wrapped around to one past the image.
    if (target > m_image.Size())
        return Fail(E_FAIL);
    // The end of the track is only noted, as the image may end there too. The next read is cut to
    // zero bytes.
    if (target != m_size)
        RETURN_IF_FAILED(m_image.Seek(SEEK_FROM_START, m_start + target));
    m_position = target;
    return S_OK;
}

HRESULT CXDiscImageTrackDataSource::GetSize(uint64_t* bytes) {
    SetOptional(bytes, m_size);
    return S_OK;
}

HRESULT CXDiscImageTrackDataSource::ReadFirst(uint32_t, uint8_t* buffer, uint32_t* bytesPerRead,
                                              uint32_t* read) {
    m_bytesPerRead = CPriMultiFileSource::SettleBytesPerRead(bytesPerRead);
    return ReadAt(0, buffer, read);
}

HRESULT CXDiscImageTrackDataSource::ReadAt(uint32_t block, uint8_t* buffer, uint32_t* read) {
    // A null buffer only moves the position. The product is taken in 64 bits, so high block
    // numbers do not wrap.
    RETURN_IF_FAILED(Seek(uint64_t{block} * m_format.blockSize));
    return buffer ? Read(buffer, m_bytesPerRead, read) : S_OK;
}

} // namespace tessaly
