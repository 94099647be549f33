#pragma once

#include "runtime/bytes.h"

namespace tessaly {

/// CRC-16 with the polynomial 0x1021, most significant bit first, not inverted.
uint16_t CRC16Update(uint16_t crc, ConstByteSpan bytes);

inline uint16_t CRC16(ConstByteSpan bytes) {
    return CRC16Update(0, bytes);
}

/// Stores the inverted CRC of all but the last two bytes in those two, high byte first, as Q frames
/// and CD-Text packs carry it on the disc.
void CRC16Store(ByteSpan bytes);

/// Repairs a single wrong bit in bytes that end in their CRC, not inverted. Returns 0 on success;
/// otherwise the bytes are unchanged. A `syndrome` of 0, or no bytes, returns the syndrome at once.
uint16_t CRC16Correct(ByteSpan bytes, uint16_t syndrome);

} // namespace tessaly
