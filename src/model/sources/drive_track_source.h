#pragma once

#include "model/sources/track_buffer_handler.h"

namespace tessaly {

/// The blocks of a source disc that a drive source serves.
struct DriveRange {
    uint32_t blockType = BLOCKTYPE_AUDIO;
    uint32_t subChannelType = SUBCHANNEL_NONE;
    int32_t trackNumber = 1;
    int32_t start = 0;
    /// The last block.
    int32_t end = 0;
    /// The unreadable blocks that may end the range, read as zeros: a run-out.
    uint32_t runOut = 0;
};

/// One audio track of the disc in a drive.
class CXAudioTrackSource : public HandCounted<IQVDataSource, IXDVDBlockBuffer, IKdsStream> {
public:
    /// A recorder that is closed is opened, and stays so while the source lives. Of the OPENOPTION bits in
    /// `options`, only OPENOPTION_USER_DATA matters here.
    HRESULT Init(IQVDeviceBase* recorder, const DriveRange& range, uint32_t* bytesPerRead, uint32_t options);

    HRESULT Open() override;
    HRESULT Close() override;
    HRESULT Read(uint8_t* buffer, uint32_t count, uint32_t* read) override;
    HRESULT Seek(uint32_t origin, uint64_t offset) override;
    HRESULT GetSize(uint64_t* bytes) override { return m_reader->GetSize(bytes); }
    uint32_t GetBlockSize() override;
    uint32_t GetSourceKind() override { return SOURCEKIND_DRIVE; }
    uint32_t GetBlockType() override { return m_range.blockType; }
    uint32_t GetSubChannelType() override { return m_range.subChannelType; }

    HRESULT GetFirstBuffer(uint32_t first, uint8_t** buffer, uint32_t* bytesPerRead, uint32_t* read) override;
    HRESULT GetBufferAt(uint32_t block, uint8_t** buffer, uint32_t* read) override;
    HRESULT ReadFirst(uint32_t first, uint8_t* buffer, uint32_t* bytesPerRead, uint32_t* read) override;
    HRESULT ReadAt(uint32_t block, uint8_t* buffer, uint32_t* read) override;

    HRESULT Seek(uint64_t position) override { return Seek(SEEK_FROM_START, position); }
    HRESULT Flush() override { return S_OK; }
    HRESULT Commit() override { return S_OK; }

private:
    Ref<IQVDeviceBase> m_recorder;
    std::optional<OpenDrive> m_opened;
    Ref<CXTrackBufferHandler> m_reader = MakeRef<CXTrackBufferHandler>();
    DriveRange m_range;
    bool m_open = false;
};

/// One data track, or any range of blocks.
class CXDataTrackSource final : public CXAudioTrackSource {};

} // namespace tessaly
