#pragma once

#include "runtime/bytes.h"

#include <array>

namespace tessaly {

/// A label or record of `Size` bytes: `text`, cut or filled with spaces.
template <size_t Size>
std::array<uint8_t, Size> FixedText(std::string_view text) {
    std::array<uint8_t, Size> bytes;
    bytes.fill(' ');
    StoreBytes(bytes, 0, AsBytes(text.substr(0, Size)));
    return bytes;
}

} // namespace tessaly
