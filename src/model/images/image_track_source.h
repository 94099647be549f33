#pragma once

#include "model/images/multi_file_source.h"
#include "model/session/block_converter.h"
#include "runtime/com/hand_counted.h"

namespace tessaly {

/// The bytes of one track within an image. No read goes past the end of the track.
class CXDiscImageTrackDataSource final : public HandCounted<IQVDataSource, IXDVDBlockBuffer, IKdsStream> {
public:
    /// `endByte` is the track's last. E_FILE_OPEN while open, or unless `path` is a complete image.
    HRESULT Init(const char* path, uint64_t startByte, uint64_t endByte, const SourceFormat& format);

    /// On an open source it succeeds and changes nothing.
    HRESULT Open() override;
    HRESULT Close() override;
    HRESULT Read(uint8_t* buffer, uint32_t count, uint32_t* read) override;
    HRESULT Seek(uint32_t origin, uint64_t offset) override;
    HRESULT GetSize(uint64_t* bytes) override;
    uint32_t GetBlockSize() override { return m_format.blockSize; }
    uint32_t GetSourceKind() override { return SOURCEKIND_FILE; }
    uint32_t GetBlockType() override { return m_format.blockType; }
    uint32_t GetSubChannelType() override { return m_format.subChannelType; }

    HRESULT GetFirstBuffer(uint32_t, uint8_t**, uint32_t*, uint32_t*) override { return Fail(E_NOTIMPL); }
    HRESULT GetBufferAt(uint32_t, uint8_t**, uint32_t*) override { return Fail(E_NOTIMPL); }
    HRESULT ReadFirst(uint32_t first, uint8_t* buffer, uint32_t* bytesPerRead, uint32_t* read) override;
    HRESULT ReadAt(uint32_t block, uint8_t* buffer, uint32_t* read) override;

    HRESULT Seek(uint64_t position) override { return Seek(SEEK_FROM_START, position); }
    HRESULT Flush() override { return S_OK; }
    HRESULT Commit() override { return S_OK; }

private:
    std::string m_path;
    uint64_t m_start = 0;
    uint64_t m_size = 0;
    SourceFormat m_format;

    CPriMultiFileSource m_image;
    bool m_open = false;
    /// From the start of the track.
    uint64_t m_position = 0;
    uint32_t m_bytesPerRead = CPriMultiFileSource::kDefaultBytesPerRead;
};

} // namespace tessaly
