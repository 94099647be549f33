#pragma once

#include "model/sources/drive_reading.h"

#include <optional>

namespace tessaly {

/// The expected sector types of READ CD.
enum class SectorType : uint8_t { Any, Audio, Mode1, Mode2, Form1, Form2 };

/// Reads a range of blocks from a drive in pieces of its transfer size, with retries, and serves them as
/// a stream or piece by piece. Once piece reading has begun, the stream answers E_FAIL until `Rewind`.
///
/// An unreadable block fails the read, and reading again tries it again. It reads as zeros instead when
/// the agent is set to ignore errors, among the first 16 blocks of a DVD, or in a run of at most
/// `runOutBlocks` that ends the range: the run-out that the disc's parse found the range may end with.
class CXTrackBufferHandler final : public HandCounted<IKdsStream, IQVDataSource, IXDVDBlockBuffer> {
public:
    /// `end` is the last block. A DVD is read in 2048-byte blocks whatever `sectorType` and `fields` say.
    HRESULT Init(IQVDeviceBase* recorder, int32_t start, int32_t end, SectorType sectorType, uint8_t fields,
                 uint32_t* bytesPerRead, uint32_t runOutBlocks = 0);
    /// Back to the first byte of the stream.
    void Rewind();

    HRESULT GetSize(uint64_t* bytes) override;
    HRESULT Seek(uint64_t position) override { return SeekTo(position); }
    HRESULT Read(uint8_t* buffer, uint32_t count, uint32_t* read) override;
    HRESULT Flush() override { return S_OK; }
    HRESULT Commit() override { return S_OK; }

    HRESULT Open() override { return S_OK; }
    HRESULT Close() override { return S_OK; }
    HRESULT Seek(uint32_t origin, uint64_t offset) override;
    uint32_t GetBlockSize() override { return m_blockSize; }
    uint32_t GetSourceKind() override { return SOURCEKIND_OTHER; }
    uint32_t GetBlockType() override { return BLOCKTYPE_MODE1; }
    uint32_t GetSubChannelType() override { return SUBCHANNEL_NONE; }

    HRESULT GetFirstBuffer(uint32_t first, uint8_t** buffer, uint32_t* bytesPerRead, uint32_t* read) override;
    HRESULT GetBufferAt(uint32_t block, uint8_t** buffer, uint32_t* read) override;
    HRESULT ReadFirst(uint32_t first, uint8_t* buffer, uint32_t* bytesPerRead, uint32_t* read) override;
    HRESULT ReadAt(uint32_t block, uint8_t* buffer, uint32_t* read) override;

private:
    enum class Mode { Pieces, Stream };

    HRESULT ChooseBlockFormat(SectorType sectorType, uint8_t fields);
    void SettlePiece(uint32_t* bytesPerRead);
    void SetReadSpeed();

    HRESULT ReadBuffer(ByteSpan target, uint32_t& delivered);
    HRESULT SeekTo(uint64_t position);
    HRESULT _pri_RefillBuffer();
    HRESULT _priReadBlock(uint8_t* buffer, uint32_t* read);

    /// Reads the piece at the next block into the front of `target`, which must hold a whole piece.
    HRESULT ReadPiece(ByteSpan target, uint32_t& read);
    bool ReadInBulk(ByteSpan piece);
    HRESULT ReadOneByOne(ByteSpan piece, bool atEnd);
    HRESULT StandInForBlock(int32_t lba);
    BOOL ReadBlocks(ByteSpan target, int64_t lba);
    void LogUnreadable(int32_t lba);

    uint64_t TotalSize() const { return static_cast<uint64_t>(m_end - m_start + 1) * m_blockSize; }

    Ref<IQVDeviceBase> m_recorder;
    int64_t m_start = 0;
    int64_t m_end = -1;
    int64_t m_next = 0;

    bool m_readCd = true;
    /// The unreadable blocks that may end the range.
    int64_t m_runOutBlocks = 0;
    SectorType m_sectorType = SectorType::Any;
    uint8_t m_fields = 0;
    uint32_t m_blockSize = 0;
    uint32_t m_pieceBlocks = 0;
    Mode m_mode = Mode::Stream;

    DriveBuffer m_buffer;
    uint32_t m_consumed = 0;
    uint32_t m_filled = 0;
    uint64_t m_position = 0;

    uint32_t m_attempts = 3;
    bool m_ignoreErrors = false;
    bool m_firstRetryDoubled = true;
    /// Where the unreadable run began that is tolerated as long as it reaches the end of the range.
    std::optional<int64_t> m_trailingRun;
};

} // namespace tessaly
