#include "dlt/video_packs.h"

namespace tessaly {
namespace {

constexpr uint32_t kPackStartCode = 0x000001BA;
constexpr uint32_t kStartCodePrefix = 0x000001;
constexpr uint8_t kPrivateStream1 = 0xBD;

// The packet behind the 14-byte pack header.
constexpr size_t kPacketAt = 14;
constexpr size_t kStreamIdAt = 17;
constexpr size_t kPacketFlagsAt = 20;
constexpr uint8_t kScrambled = 0x10;

// In a navigation pack a system header comes first, then the presentation control packet.
constexpr size_t kControlPacketAt = 38;
constexpr uint32_t kPrivateStream2StartCode = 0x000001BF;
constexpr uint16_t kControlPacketLength = 980;
constexpr uint8_t kControlSubstream = 0x00;

/// The first eight of each sixteen stream numbers from 0xC0 on.
bool IsAudioOrVideoStream(uint8_t id) {
    return (id & 0xC8) == 0xC0;
}

} // namespace

bool IsNavPack(ByteView sector) {
    return sector.Be32(0) == kPackStartCode && sector.Be32(kControlPacketAt) == kPrivateStream2StartCode &&
           sector.Be16(kControlPacketAt + 4) == kControlPacketLength &&
           sector.U8(kControlPacketAt + 6) == kControlSubstream;
}

bool SetPesScramblingFlag(ByteSpan sector) {
    if (sector.empty())
        return true;
    const ByteView pack(sector);
    const uint8_t stream = pack.U8(kStreamIdAt);
    if (!pack.Has(kPacketFlagsAt, 1) || pack.Be32(0) != kPackStartCode ||
        pack.Be24(kPacketAt) != kStartCodePrefix)
        return false;
    if (stream != kPrivateStream1 && !IsAudioOrVideoStream(stream))
        return false;
    sector[kPacketFlagsAt] |= kScrambled;
    return true;
}

} // namespace tessaly
