#pragma once

// The sizes behind a DVD burn's writes and time estimates, in blocks.

#include <cstdint>

namespace tessaly {

inline constexpr uint32_t kEccBlock = 16;
/// Two ECC blocks of a DVD; one of a BD or HD DVD.
inline constexpr uint32_t kBlocksPerWrite = 32;

/// What a disc-at-once recording of `blocks` covers, with the lead-out that the drive adds.
uint32_t _GetRecordedSize(uint32_t discInfo, uint32_t blocks);
/// The same for a DVD+R written at `speed` kB/s.
uint32_t _GetMinimumSize(uint32_t discInfo, uint32_t blocks, uint32_t speed);
/// The size of a write that carries `blocks` and is padded to whole ECC blocks.
uint32_t _GetBlocksPerWrite(uint32_t discInfo, uint32_t blocks);
/// One ECC block of the medium: 16 blocks on a DVD, 32 on a BD or HD DVD.
uint32_t EccBlockOf(uint32_t discInfo);

} // namespace tessaly
