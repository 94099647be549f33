#pragma once

#include "device/disc_words.h"
#include "device/drive_reader.h"

namespace tessaly {

struct DiscLayout {
    uint32_t tracks = 0;
    uint32_t sessions = 0;
    /// The last possible start of the lead-out; 0 when the drive gives none.
    int32_t leadOut = 0;
    int32_t nextAddress = 0;
};

/// The finished tracks and sessions of the disc in the drive.
DiscLayout _pri_GetDiscLayout(DriveReader& reader, bool dvd);

/// `used` is never above `total`.
struct BlockCounts {
    int32_t free = 0;
    int32_t total = 0;
    int32_t used = 0;
    uint32_t blockSize = 2352;
};

/// Measures a disc of a known kind, and adds to `words` what the drive says of its formatting.
BlockCounts CountBlocks(DriveReader& reader, DiscWords& words, const std::optional<DiscInformation>& disc);

/// Adds addresses and counts that a drive gave, which may be anything.
constexpr int32_t AddBlocks(int64_t first, int64_t second) {
    return static_cast<int32_t>(std::clamp<int64_t>(first + second, INT32_MIN, INT32_MAX));
}

} // namespace tessaly
