#pragma once

#include "sim/recorder/medium.h"

/// The Q channel (ECMA-130, clause 22).
namespace tessaly::sim::cd {

inline constexpr size_t kSubChannelSize = 96;
inline constexpr size_t kPqSize = 16;
inline constexpr uint8_t kPBit = 0x80;
inline constexpr uint8_t kQBit = 0x40;
inline constexpr uint8_t kRwBits = 0x3F;
inline constexpr size_t kMcnLength = 13;
inline constexpr size_t kIsrcLength = 12;

enum Adr : uint8_t { kAdrPosition = 1, kAdrMcn = 2, kAdrIsrc = 3, kAdrRecordable = 5 };

enum Point : uint8_t {
    kPointFirstTrack = 0xA0,
    kPointLastTrack = 0xA1,
    kPointLeadOut = 0xA2,
    kPointNextSession = 0xB0,
    kPointFirstLeadIn = 0xC0,
};

/// x^16 + x^12 + x^5 + 1, not inverted.
uint16_t Crc16(ByteSpan bytes);

/// One block's Q channel without its CRC.
struct QFrame {
    std::array<uint8_t, 10> bytes{};

    uint8_t Control() const { return bytes[0] >> 4; }
    uint8_t Mode() const { return bytes[0] & 0x0F; }
    /// In BCD, like the index or point.
    uint8_t Track() const { return bytes[1]; }
    uint8_t IndexOrPoint() const { return bytes[2]; }
    /// The absolute time, or in the lead-in PMIN, PSEC and PFRAME; in binary.
    Msf Time() const { return {FromBcd(bytes[7]), FromBcd(bytes[8]), FromBcd(bytes[9])}; }
    std::string Mcn() const;
    std::string Isrc() const;
};

/// Reads the 16-byte P-Q or the 96-byte P-W form; refuses the command for a wrong CRC.
QFrame DecodeQ(ByteSpan subChannel);

uint8_t IndexAt(const RecordedTrack& track, int32_t address);

/// The sub-channel of a block of a track, in the P-Q or P-W form, by `size`. On a disc with a catalogue
/// number the blocks whose address ends in 25 carry it, and likewise those ending in 75 a track's ISRC,
/// except the first block of a pregap or of index 1.
Bytes SubChannelAt(const Medium& medium, int32_t address, size_t size);

} // namespace tessaly::sim::cd
