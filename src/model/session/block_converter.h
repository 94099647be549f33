#pragma once

#include "cdformat/sector.h"
#include "tessaly/results.h"

namespace tessaly {

/// The blocks that a data source delivers.
struct SourceFormat {
    uint32_t blockType = BLOCKTYPE_AUDIO;
    /// With the sub-channel, if there is one.
    uint32_t blockSize = 0;
    uint32_t subChannelType = SUBCHANNEL_NONE;

    /// Not meaningful when `blockSize` is too small to hold the sub-channel.
    uint32_t MainSize() const { return blockSize - GetSubChannelSize(subChannelType); }
};

/// The blocks that a track or a session hands out: `mainSize` bytes, then the sub-channel asked for.
///
/// A 2048-byte block is user data, in any read form. In a 2352-byte block the user data and the
/// sub-header lie where they do in a sector, and READFORM_RAW completes the sector around them.
/// Nothing is scrambled.
struct ReadFormat {
    uint32_t readForm = READFORM_RAW;
    uint32_t mainSize = kRawSectorSize;
    uint32_t subChannelType = SUBCHANNEL_NONE;

    uint32_t BlockSize() const { return mainSize + GetSubChannelSize(subChannelType); }
};

/// E_BLOCK_SIZE when the source's blocks fit no sector of their type; E_FAIL for an unknown read
/// form, or when 2048-byte blocks are asked of a source that has no such user data.
HRESULT CheckConversion(const SourceFormat& source, const ReadFormat& wanted);

/// Puts the main bytes of a source block where they lie in a sector, among zeros. The format must be
/// one that `CheckConversion` accepts for sectors.
void PlaceInSector(const SourceFormat& source, ConstByteSpan data, SectorSpan sector);

/// Makes the block for `lba` from one source block, for formats that `CheckConversion` accepts.
/// When both main sizes agree, `input` and `output` may be the same bytes.
void BuildSector(const SourceFormat& source, ConstByteSpan input, const ReadFormat& wanted, int32_t lba,
                 ByteSpan output);

/// Makes one block of a pregap: `wanted.BlockSize()` bytes at the start of `output`.
HRESULT BuildGapBlock(uint32_t blockType, const ReadFormat& wanted, int32_t lba, ByteSpan output);

} // namespace tessaly
