#pragma once

#include "runtime/bytes.h"

#include <array>
#include <optional>

namespace tessaly {

/// The "OISOV100" record, by which an ISO image names its dual-layer split point.
struct ISOSplitRecord {
    static constexpr size_t kSize = 32;
    /// The application-use field (ISO 9660, 8.4.32) of a volume descriptor in block 16 or 32.
    static constexpr uint64_t kFirstPlace = 16 * 2048 + 883;
    static constexpr uint64_t kSecondPlace = 32 * 2048 + 883;

    uint32_t splitPoint = 0;
    /// Whether the bytes at `patchOffsets` of the image are to be patched.
    bool patch = false;
    std::array<uint64_t, 2> patchOffsets = {};
};

inline std::optional<ISOSplitRecord> DecodeSplitRecord(ByteView bytes) {
    enum : size_t { kSplitPointAt = 8, kPatchAt = 12, kOffsetAAt = 16, kOffsetBAt = 24 };
    if (!bytes.Has(0, ISOSplitRecord::kSize) || !bytes.Matches(0, "OISOV100"))
        return std::nullopt;
    return ISOSplitRecord{
        bytes.Le32(kSplitPointAt), bytes.U8(kPatchAt) != 0, {bytes.Le64(kOffsetAAt), bytes.Le64(kOffsetBAt)}};
}

} // namespace tessaly
