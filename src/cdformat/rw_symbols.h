#pragma once

#include "cdformat/block_size.h"
#include "runtime/bytes.h"

namespace tessaly {

// The channels in each byte of a 96-byte P-W frame.
inline constexpr uint8_t kPBit = 0x80;
inline constexpr uint8_t kQBit = 0x40;
inline constexpr uint8_t kRWBits = 0x3F;

/// The R to W channels of one block at eight bits to a byte: four CD-Text packs.
inline constexpr uint32_t kRWDataSize = 72;

/// ORs `data` into the R to W bits, so a frame that is used again needs `ClearRWSymbols` first.
void PackRWSymbols(std::span<uint8_t, kSubChannelSize> frame, std::span<const uint8_t, kRWDataSize> data);
void UnpackRWSymbols(std::span<const uint8_t, kSubChannelSize> frame, std::span<uint8_t, kRWDataSize> data);
void ClearRWSymbols(std::span<uint8_t, kSubChannelSize> frame);

} // namespace tessaly
