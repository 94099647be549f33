#include "sim/recorder/sub_channel.h"

#include "sim/scsi/sense.h"

namespace tessaly::sim::cd {
namespace {

constexpr size_t kCrcAt = 10;
constexpr size_t kAbsoluteFrameAt = 9;

// Each code must appear at least once in every 100 blocks.
constexpr int32_t kCodeInterval = 100;
constexpr int32_t kMcnPhase = 25;
constexpr int32_t kIsrcPhase = 75;

/// A run of characters in a frame; each is stored as its distance from '0'.
struct CharacterField {
    size_t firstBit;
    size_t width;
    size_t count;
};
constexpr CharacterField kMcnDigits{8, 4, kMcnLength};
constexpr CharacterField kIsrcOwner{8, 6, 5};
constexpr CharacterField kIsrcDigits{40, 4, 7};

constexpr auto kCrcTable = [] {
    std::array<uint16_t, 256> table{};
    for (uint32_t byte = 0; byte < table.size(); ++byte) {
        uint32_t value = byte << 8;
        for (int bit = 0; bit < 8; ++bit)
            value = value << 1 ^ (value & 0x8000 ? 0x1021 : 0);
        table[byte] = static_cast<uint16_t>(value);
    }
    return table;
}();

bool BitAt(ByteSpan bytes, size_t bit) {
    return bytes[bit / 8] & 0x80 >> bit % 8;
}

std::string GetCharacters(const QFrame& frame, CharacterField field) {
    std::string text(field.count, '0');
    for (size_t bit = 0; bit < field.width * field.count; ++bit) {
        if (BitAt(frame.bytes, field.firstBit + bit))
            text[bit / field.width] += static_cast<char>(1 << (field.width - 1 - bit % field.width));
    }
    return text;
}

void PutCharacters(QFrame& frame, CharacterField field, std::string_view text) {
    for (size_t bit = 0; bit < field.width * field.count; ++bit) {
        const size_t at = field.firstBit + bit;
        if ((text.at(bit / field.width) - '0') >> (field.width - 1 - bit % field.width) & 1)
            frame.bytes[at / 8] |= 0x80 >> at % 8;
    }
}

QFrame PositionFrame(const RecordedTrack& track, uint8_t control, int32_t address) {
    // Through a pause the relative time counts down, to zero in its last block.
    const int32_t relative = address < track.start ? track.start - address - 1 : address - track.start;
    Fields fields;
    fields.U8(control << 4 | kAdrPosition).U8(ToBcd(track.number)).U8(ToBcd(IndexAt(track, address)));
    fields.Append(ToBcd(FramesToMsf(relative))).U8(0).Append(ToBcd(AddressToMsf(address)));
    QFrame frame;
    std::ranges::copy(fields.Data(), frame.bytes.begin());
    return frame;
}

QFrame FrameAt(const Medium& medium, const RecordedTrack& track, int32_t address) {
    const bool transition = address == track.start || address == track.start - track.pregap;
    const bool mcn = !medium.mcn.empty() && address % kCodeInterval == kMcnPhase;
    const bool isrc = !track.isrc.empty() && address % kCodeInterval == kIsrcPhase;
    const uint8_t control = medium.CodingTrack(track, address).control;
    if (transition || !(mcn || isrc))
        return PositionFrame(track, control, address);

    QFrame frame;
    frame.bytes[0] = static_cast<uint8_t>(control << 4 | (mcn ? kAdrMcn : kAdrIsrc));
    frame.bytes[kAbsoluteFrameAt] = ToBcd(AddressToMsf(address))[2];
    if (mcn) {
        PutCharacters(frame, kMcnDigits, medium.mcn);
    } else {
        PutCharacters(frame, kIsrcOwner, track.isrc);
        PutCharacters(frame, kIsrcDigits, track.isrc.substr(kIsrcOwner.count));
    }
    return frame;
}

// The disc carries the CRC inverted; in the P-Q form the drive sees to that.
uint16_t CrcInForm(const QFrame& frame, size_t size) {
    return Crc16(frame.bytes) ^ (size == kPqSize ? 0 : 0xFFFF);
}

} // namespace

uint16_t Crc16(ByteSpan bytes) {
    uint16_t crc = 0;
    for (uint8_t byte : bytes)
        crc = static_cast<uint16_t>(crc << 8 ^ kCrcTable[crc >> 8 ^ byte]);
    return crc;
}

std::string QFrame::Mcn() const {
    return GetCharacters(*this, kMcnDigits);
}

std::string QFrame::Isrc() const {
    return GetCharacters(*this, kIsrcOwner) + GetCharacters(*this, kIsrcDigits);
}

QFrame DecodeQ(ByteSpan subChannel) {
    std::array<uint8_t, kSubChannelSize / 8> q{};
    if (subChannel.size() == kPqSize) {
        std::copy_n(subChannel.begin(), q.size(), q.begin());
    } else {
        for (size_t bit = 0; bit < kSubChannelSize; ++bit)
            q[bit / 8] |= BitsIf(subChannel[bit] & kQBit, 0x80 >> bit % 8);
    }
    QFrame frame;
    std::copy_n(q.begin(), kCrcAt, frame.bytes.begin());
    CheckList(GetNumber(q, kCrcAt, 2) == CrcInForm(frame, subChannel.size()), "a Q frame has a wrong CRC");
    return frame;
}

uint8_t IndexAt(const RecordedTrack& track, int32_t address) {
    const auto begun = [&](int32_t offset) { return address >= track.start + offset; };
    return static_cast<uint8_t>(begun(0) + std::ranges::count_if(track.indexes, begun));
}

Bytes SubChannelAt(const Medium& medium, int32_t address, size_t size) {
    const RecordedTrack& track = *medium.TrackAt(address);
    const QFrame frame = FrameAt(medium, track, address);
    const uint8_t pause = BitsIf(address < track.start, kPBit);
    Fields q;
    q.Append(frame.bytes).U16(CrcInForm(frame, size));
    if (size == kPqSize)
        return q.PadTo(kPqSize - 1).U8(pause).Data();

    const auto symbols = medium.rwSymbols.find(address);
    Bytes subChannel = symbols == medium.rwSymbols.end() ? Bytes(kSubChannelSize) : symbols->second;
    for (size_t bit = 0; bit < kSubChannelSize; ++bit)
        subChannel[bit] |= pause | BitsIf(BitAt(q.Data(), bit), kQBit);
    return subChannel;
}

} // namespace tessaly::sim::cd
