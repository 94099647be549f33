#include "cdformat/crc16.h"

#include <array>

namespace tessaly {
namespace {

constexpr unsigned kPolynomial = 0x1021;

constexpr auto kTable = [] {
    std::array<uint16_t, 256> table{};
    for (unsigned byte = 0; byte < table.size(); ++byte) {
        unsigned crc = byte << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc << 1) ^ ((crc & 0x8000) != 0 ? kPolynomial : 0);
        table[byte] = static_cast<uint16_t>(crc);
    }
    return table;
}();

} // namespace

uint16_t CRC16Update(uint16_t crc, ConstByteSpan bytes) {
    for (const uint8_t byte : bytes)
        crc = static_cast<uint16_t>(crc << 8 ^ kTable[static_cast<uint8_t>(crc >> 8 ^ byte)]);
    return crc;
}

void CRC16Store(ByteSpan bytes) {
    if (bytes.size() < sizeof(uint16_t))
        return;
    const size_t covered = bytes.size() - sizeof(uint16_t);
    StoreBe16(bytes, covered, static_cast<uint16_t>(~CRC16(bytes.first(covered))));
}

uint16_t CRC16Correct(ByteSpan bytes, uint16_t syndrome) {
    for (size_t bit = 0; syndrome != 0 && bit < bytes.size() * 8; ++bit) {
        const auto mask = static_cast<uint8_t>(1u << bit % 8);
        bytes[bit / 8] ^= mask;
        syndrome = CRC16(bytes);
        if (syndrome != 0)
            bytes[bit / 8] ^= mask;
    }
    return syndrome;
}

} // namespace tessaly
