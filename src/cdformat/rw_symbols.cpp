/*
 * Converts between 72 packed bytes and the low six bits of 96 frame bytes, in 24 independent
 * groups of three bytes and four symbols. Packing and clearing leave the P and Q bits alone;
 * unpacking ignores them.
 */
#include "cdformat/rw_symbols.h"

namespace tessaly {
namespace {

// Three bytes make four symbols, most significant bit first.
constexpr size_t kGroupBytes = 3;
constexpr size_t kGroupSymbols = 4;
constexpr size_t kGroups = kRWDataSize / kGroupBytes;
constexpr unsigned kSymbolBits = 6;

} // namespace

void PackRWSymbols(std::span<uint8_t, kSubChannelSize> frame, std::span<const uint8_t, kRWDataSize> data) {
    for (size_t group = 0; group < kGroups; ++group) {
        uint32_t bits = ReadBigEndian(data.subspan(group * kGroupBytes, kGroupBytes));
        // Runs backwards because the last symbol sits in the lowest bits: FF 00 00 gives 3F, 30,
        // 00, 00 in frame order.
        for (size_t symbol = kGroupSymbols; symbol-- > 0; bits >>= kSymbolBits)
            frame[group * kGroupSymbols + symbol] |= static_cast<uint8_t>(bits & kRWBits);
    }
}

void UnpackRWSymbols(std::span<const uint8_t, kSubChannelSize> frame, std::span<uint8_t, kRWDataSize> data) {
    for (size_t group = 0; group < kGroups; ++group) {
        uint32_t bits = 0;
        for (const uint8_t byte : frame.subspan(group * kGroupSymbols, kGroupSymbols))
            bits = bits << kSymbolBits | (byte & kRWBits);
        // Four 6-bit symbols fill exactly 24 bits, so no bits carry over between groups.
        StoreBe24(data, group * kGroupBytes, bits);
    }
}

void ClearRWSymbols(std::span<uint8_t, kSubChannelSize> frame) {
    for (uint8_t& byte : frame)
        byte &= kPBit | kQBit;
}

} // namespace tessaly
