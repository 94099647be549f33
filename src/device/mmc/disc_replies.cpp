#include "device/mmc/disc_replies.h"

namespace tessaly {
namespace {

constexpr size_t kLengthFieldSize = 2;
constexpr size_t kHeaderSize = 4;

/// The part of a reply that its leading 16-bit length vouches for.
ByteView Stated(ByteView reply) {
    return reply.Sub(0, kLengthFieldSize + reply.Be16(0));
}

int32_t Signed32(ByteView bytes, size_t offset) {
    return static_cast<int32_t>(bytes.Be32(offset));
}

Msf TimeAt(ByteView bytes, size_t offset) {
    return {bytes.U8(offset), bytes.U8(offset + 1), bytes.U8(offset + 2)};
}

std::optional<int32_t> AddressOf(Msf time) {
    if (time.minute == 0xFF || time.second == 0xFF || time.frame == 0xFF)
        return std::nullopt;
    return MsfToLba(time.minute, time.second, time.frame);
}

} // namespace

std::optional<DiscInformation> DecodeDiscInformation(ByteView reply) {
    reply = Stated(reply);
    if (reply.Size() <= kHeaderSize)
        return std::nullopt;
    const auto number = [reply](size_t highAt, size_t lowAt) {
        return static_cast<uint32_t>(reply.U8(highAt) << 8 | reply.U8(lowAt));
    };
    DiscInformation disc{
        .erasable = reply.Bit(2, 4),
        .status = DiscStatus{reply.Bits(2, 0, 2)},
        .lastSessionState = SessionState{reply.Bits(2, 2, 2)},
        .sessions = number(9, 4),
        .firstTrackOfLastSession = number(10, 5),
        .lastTrack = number(11, 6),
        .backgroundFormat = BackgroundFormat{reply.Bits(7, 0, 2)},
        .discType = reply.U8(8),
        .leadInTime = TimeAt(reply, 17),
    };
    std::ranges::copy(reply.Sub(12, disc.id.size()).Span(), disc.id.begin());
    std::ranges::copy(reply.Sub(24, disc.barCode.size()).Span(), disc.barCode.begin());
    if (const Msf time = TimeAt(reply, 21); time != Msf{0xFF, 0xFF, 0xFF}) {
        disc.leadOutTime = time;
        disc.leadOutAddress = Signed32(reply, 20);
    }
    return disc;
}

std::optional<TrackInformation> DecodeTrackInformation(ByteView reply) {
    constexpr size_t kShortestReply = 20;
    reply = Stated(reply);
    if (reply.Size() < kShortestReply)
        return std::nullopt;
    return TrackInformation{
        .track = reply.U8(2),
        .session = reply.U8(3),
        .reserved = reply.Bit(6, 7),
        .blank = reply.Bit(6, 6),
        .packet = reply.Bit(6, 5),
        .fixedPacket = reply.Bit(6, 4),
        .nextWritableValid = reply.Bit(7, 0),
        .lastRecordedValid = reply.Bit(7, 1),
        .start = Signed32(reply, 8),
        .nextWritable = Signed32(reply, 12),
        .freeBlocks = Signed32(reply, 16),
        .packetSize = Signed32(reply, 20),
        .size = Signed32(reply, 24),
        .lastRecorded = Signed32(reply, 28),
        .lastLayerJump = Signed32(reply, 44),
    };
}

FormatCapacities DecodeFormatCapacities(ByteView reply) {
    constexpr size_t kDescriptorSize = 8;
    const ByteView list = reply.Sub(kHeaderSize, reply.U8(3));
    FormatCapacities capacities{
        .kind = CapacityKind{list.Bits(4, 0, 2)}, .blocks = Signed32(list, 0), .blockSize = list.Be24(5)};
    for (const ByteView entry : list.Sub(kDescriptorSize).Records(kDescriptorSize))
        capacities.formats.push_back(
            {.type = entry.Bits(4, 2, 6), .blocks = Signed32(entry, 0), .parameter = entry.Be24(5)});
    return capacities;
}

std::optional<PhysicalFormat> DecodePhysicalFormat(ByteView reply) {
    const ByteView layer = Stated(reply).Sub(kHeaderSize);
    if (!layer.Has(0, 3))
        return std::nullopt;
    return PhysicalFormat{
        .bookType = layer.Bits(0, 4, 4),
        .partVersion = layer.Bits(0, 0, 4),
        .layers = layer.Bits(2, 5, 2),
        .startSector = layer.Be24(5),
        .endSector = layer.Be24(9),
        .layer0EndSector = layer.Be24(13),
    };
}

std::optional<Atip> DecodeAtip(ByteView reply) {
    constexpr size_t kLeadInAt = 8;
    reply = Stated(reply);
    if (!reply.Has(kLeadInAt, sizeof(Msf)))
        return std::nullopt;
    return Atip{
        .rewritable = reply.Bit(6, 6), .highSpeed = reply.Bit(6, 3), .leadInStart = TimeAt(reply, kLeadInAt)};
}

SessionPointers DecodeSessionPointers(ByteView fullToc) {
    constexpr size_t kEntrySize = 11;
    constexpr uint8_t kPointLeadOut = 0xA2;
    constexpr uint8_t kPointNextSession = 0xB0;

    SessionPointers pointers;
    for (const ByteView entry : Stated(fullToc).Sub(kHeaderSize).Records(kEntrySize)) {
        const uint8_t point = entry.U8(3);
        if (point == kPointLeadOut)
            ++pointers.sessions;
        if (point != kPointNextSession)
            continue;
        if (const auto address = AddressOf(TimeAt(entry, 8)))
            pointers.leadOut = address;
        if (const auto address = AddressOf(TimeAt(entry, 4)))
            pointers.nextAddress = address;
    }
    return pointers;
}

uint8_t LastTocNumber(ByteView reply) {
    return reply.U8(3);
}

} // namespace tessaly
