#pragma once

#include "tessaly/block_types.h"

#include <cstdint>

namespace tessaly {

/// A whole sector, which is also a block of audio.
inline constexpr uint32_t kRawSectorSize = 2352;
/// The user data of mode 1, of mode 2 form 1 and of a DVD block.
inline constexpr uint32_t kDataBlockSize = 2048;
/// All that follows the header of a mode 0 or mode 2 sector.
inline constexpr uint32_t kMode2BlockSize = 2336;
inline constexpr uint32_t kForm2BlockSize = 2324;
inline constexpr uint32_t kMixedBlockSize = 2332;
inline constexpr uint32_t kSubChannelSize = 96;

constexpr uint32_t GetSubChannelSize(uint32_t subChannelType) {
    return subChannelType == SUBCHANNEL_PACKED || subChannelType == SUBCHANNEL_RAW ? kSubChannelSize : 0;
}

/// The bytes that a source delivers for one block. An unknown block type counts as 0.
constexpr uint32_t GetBlockSizeByType(uint32_t blockType, uint32_t subChannelType = SUBCHANNEL_NONE) {
    constexpr uint32_t kSizes[] = {kRawSectorSize,  kMode2BlockSize, kDataBlockSize,
                                   kMode2BlockSize, kDataBlockSize,  kForm2BlockSize,
                                   kMixedBlockSize, kRawSectorSize,  kRawSectorSize};
    return (blockType <= BLOCKTYPE_MODE2_RAW ? kSizes[blockType] : 0) + GetSubChannelSize(subChannelType);
}

constexpr uint32_t GetBlockSize(bool isData, uint32_t blockType, uint32_t subChannelType) {
    return GetBlockSizeByType(isData ? blockType : BLOCKTYPE_AUDIO, subChannelType);
}

} // namespace tessaly
