#pragma once

// Uncompressed 24-bit BMP files with a BITMAPINFOHEADER, rows from the bottom up.

#include "coclasses/authoring/picture.h"

#include <array>

namespace tessaly {

inline constexpr size_t kBmpHeadersSize = 54;

enum class BmpStatus { Usable, Damaged, Unsupported };

struct BmpLayout {
    BmpStatus status = BmpStatus::Damaged;
    PictureSize size;
    uint32_t dataOffset = 0;
};

/// A usable layout's pixels lie wholly inside a file of `fileSize` bytes.
BmpLayout DecodeBmpHeaders(ByteView headers, uint64_t fileSize);

/// The pixels follow directly.
std::array<uint8_t, kBmpHeadersSize> EncodeBmpHeaders(PictureSize size);

} // namespace tessaly
