/*
 * Reads CD sectors from a track, or builds the empty ones of a pregap, and cuts them in place to
 * the bytes that the drive is sent. Both ways first lay the sectors out at a stride of Room() and
 * end in Pack, which closes the gaps. The resulting data is a view of the caller's buffer, so it
 * lasts only until that buffer is used again. A TrackReader must be opened before it reads, and it
 * holds the track through a plain pointer that Close gives up.
 */
#include "engines/cd/track_reader.h"

#include "model/session/block_converter.h"
#include "runtime/com/hand_counted.h"

#include <array>
#include <cstring>
#include <functional>

namespace tessaly {
namespace {

ReadFormat ReadFormatOf(const BlockFormat& format) {
    const bool userDataOnly = format.main.size < kMode2BlockSize;
    return {userDataOnly ? format.readForm : READFORM_RAW, kRawSectorSize, format.subChannelType};
}

// Counts by Room() and not by Size(), since sectors arrive uncut: a buffer of ten and a half rooms
// takes 10 blocks, however small they end up.
uint32_t BlocksThatFit(const BlockFormat& format, uint64_t count, ConstByteSpan buffer) {
    return static_cast<uint32_t>(std::min(count, buffer.size() / format.Room()));
}

/// Sent without its sub-header, an XA sector is recorded in the track's form and not in its own.
bool KeepsItsForm(const BlockFormat& format, ConstByteSpan sector) {
    const bool isForm2 = (sector[kSubmodeOffset] & kSubmodeForm2) != 0;
    return format.main.offset != kXaDataOffset || isForm2 == (format.main.size == kForm2BlockSize);
}

/// Cuts the piece's sectors to its format where they lie.
HRESULT Pack(ByteSpan buffer, Piece& piece) {
    const BlockFormat& format = piece.format;
    piece.data = buffer.first(size_t{piece.blocks} * format.Size());
    if (format.Size() == format.Room())
        return S_OK;
    // Each block lands at or before its source, so going upwards never overwrites a sector still
    // to be cut: with blocks of 2048 bytes and rooms of 2352, block 1 moves to 2048 from 2352 or
    // later. The form is checked before the move, which may overwrite the sub-header.
    for (size_t index = 0; index < piece.blocks; ++index) {
        const ConstByteSpan sector = buffer.subspan(index * format.Room(), format.Room());
        if (!KeepsItsForm(format, sector))
            return Fail(E_BLOCK_SIZE);
        const ConstByteSpan subChannel = sector.subspan(kRawSectorSize);
        uint8_t* block = &buffer[index * format.Size()];
        std::memmove(block, &sector[format.main.offset], format.main.size);
        std::memmove(block + format.main.size, subChannel.data(), subChannel.size());
    }
    return S_OK;
}

} // namespace

HRESULT BuildGapPiece(uint32_t blockType, const BlockFormat& format, int32_t lba, uint32_t count,
                      ByteSpan buffer, Piece& piece) {
    piece = {{}, lba, BlocksThatFit(format, count, buffer), blockType, format};
    for (size_t index = 0; index < piece.blocks; ++index)
        RETURN_IF_FAILED(
            BuildGapBlock(blockType, ReadFormatOf(format), lba++, buffer.subspan(index * format.Room())));
    return Pack(buffer, piece);
}

HRESULT TrackReader::Open(IQVTrack& track) {
    Close();
    // A DVD burn or the host may have left the track handing out 2048-byte blocks.
    IQVReadBlock2* sizes = nullptr;
    RETURN_IF_FAILED(Borrow(&track, sizes));
    RETURN_IF_FAILED(sizes->SetBlockSize(kRawSectorSize));

    IQVReadBlock* blocks = nullptr;
    RETURN_IF_FAILED(Borrow(&track, blocks));
    RETURN_IF_FAILED(blocks->Open());
    // Kept only once the track is open, so that Close never closes one whose Open failed.
    m_blocks = blocks;
    m_blockType = track.GetBlockType();
    m_blockCount = 0;
    return Record(m_blocks->GetBlockCount(&m_blockCount));
}

void TrackReader::Close() {
    if (m_blocks)
        std::exchange(m_blocks, nullptr)->Close();
}

HRESULT TrackReader::Read(const BlockFormat& format, int32_t lba, uint64_t count, ByteSpan buffer,
                          Piece& piece) {
    piece = {{}, lba, 0, m_blockType, format};
    const ReadFormat read = ReadFormatOf(format);
    const uint32_t wanted = BlocksThatFit(format, count, buffer);
    uint32_t bytes = 0;
    RETURN_IF_FAILED(m_blocks->ReadBlock(read.readForm, read.subChannelType, static_cast<uint32_t>(lba),
                                         static_cast<int32_t>(wanted), buffer.data(), &bytes, &piece.blocks));
    // A short read is fine, but Pack would run past the buffer if the track reported more blocks
    // than were asked for.
    if (piece.blocks == 0 || piece.blocks > wanted)
        return Fail(E_FILE_READ);
    return Pack(buffer, piece);
}

HRESULT TrackReader::RequireZeros() {
    std::array<uint8_t, kRawSectorSize> sector{};
    const ConstByteSpan data = ConstByteSpan(sector).subspan(kSectorDataOffset);
    for (uint64_t block = 0; block < m_blockCount; ++block) {
        RETURN_IF_FAILED(
            m_blocks->ReadBlock(READFORM_COOKED, SUBCHANNEL_NONE, 0, 1, sector.data(), nullptr, nullptr));
        if (std::ranges::any_of(data, std::identity()))
            return Fail(E_BLOCK_SIZE);
    }
    return S_OK;
}

} // namespace tessaly
