#pragma once

#include "cdformat/user_data.h"
#include "tessaly/track.h"

namespace tessaly {

/// What the drive is sent of each sector: a range of its bytes, then perhaps the sub-channel.
struct BlockFormat {
    UserDataRange main;
    uint32_t subChannelType = SUBCHANNEL_NONE;
    /// Serves only where user data alone is sent; anything more takes complete sectors.
    uint32_t readForm = READFORM_COOKED;

    uint32_t Size() const { return main.size + GetSubChannelSize(subChannelType); }
    /// The bytes that a block takes in a buffer before it is cut to `Size()`.
    uint32_t Room() const { return kRawSectorSize + GetSubChannelSize(subChannelType); }
};

/// Blocks that are ready for one write.
struct Piece {
    ConstByteSpan data;
    int32_t lba = 0;
    uint32_t blocks = 0;
    uint32_t blockType = BLOCKTYPE_AUDIO;
    BlockFormat format;
};

/// Fills `buffer` with up to `count` empty blocks of a pregap.
HRESULT BuildGapPiece(uint32_t blockType, const BlockFormat& format, int32_t lba, uint32_t count,
                      ByteSpan buffer, Piece& piece);

/// Keeps a track open and reads it in the form that the drive expects.
class TrackReader {
public:
    TrackReader() = default;
    TrackReader(const TrackReader&) = delete;
    TrackReader& operator=(const TrackReader&) = delete;
    ~TrackReader() { Close(); }

    HRESULT Open(IQVTrack& track);
    void Close();

    uint64_t BlockCount() const { return m_blockCount; }

    /// Reads at least one and at most `count` blocks; E_FILE_READ when the track has none left.
    HRESULT Read(const BlockFormat& format, int32_t lba, uint64_t count, ByteSpan buffer, Piece& piece);

    /// Reads a mode 0 track to its end. Such sectors hold nothing but zeros (ECMA-130 section 14), so
    /// any other byte would be lost: E_BLOCK_SIZE.
    HRESULT RequireZeros();

private:
    IQVReadBlock* m_blocks = nullptr;
    uint32_t m_blockType = BLOCKTYPE_AUDIO;
    uint64_t m_blockCount = 0;
};

} // namespace tessaly
