/*
 * Turns CD-Text strings into packs, finds strings in packs again, and gathers packs from the raw
 * sub-channel of a lead-in. All three share the 18-byte pack: four header bytes, twelve text
 * bytes, then a CRC over the first sixteen. Building adds the size information last, since it
 * counts the packs already there. The collector returns packs ordered by block and sequence
 * number, the order the search relies on.
 */
#include "sim/recorder/cd_text.h"

#include "sim/recorder/sub_channel.h"

namespace tessaly::sim {
namespace {

// A pack (MMC, Annex J).
constexpr size_t kTrackAt = 1;
constexpr size_t kSequenceAt = 2;
constexpr size_t kBlockAt = 3;
constexpr size_t kTextAt = 4;
constexpr size_t kTextSize = 12;
constexpr size_t kCrcAt = 16;
constexpr uint8_t kDoubleByte = 0x80;
constexpr size_t kLargestPosition = 15;

constexpr uint8_t kFirstPackType = 0x80;
constexpr uint8_t kSizeInformation = 0x8F;
constexpr size_t kSizeInformationPacks = 3;
constexpr uint8_t kEnglish = 0x09;

uint8_t BlockOf(ByteSpan pack) {
    return pack[kBlockAt] >> 4 & 0x07;
}

// The CRC is stored inverted; building and collecting both go through here, so they agree on it.
uint16_t CrcOf(ByteSpan pack) {
    return static_cast<uint16_t>(~cd::Crc16(pack.first(kCrcAt)));
}

void AddPack(Fields& packs, uint8_t type, size_t track, size_t position, ByteSpan text) {
    Fields pack;
    pack.U8(type).U8(track).U8(packs.Data().size() / kCdTextPackSize);
    // The cap keeps the position in the low four bits, so the bits for block and double-byte text
    // stay 0.
    pack.U8(std::min(position, kLargestPosition)).Append(text).PadTo(kCrcAt);
    packs.Append(pack.U16(CrcOf(pack.Data())).Data());
}

void AddTexts(Fields& packs, uint8_t type, const std::vector<std::string>& texts) {
    Fields joined;
    for (const std::string& text : texts)
        joined.Text(text, text.size() + 1, '\0');
    size_t track = 0;
    size_t position = 0;
    // Texts run on across packs: with "ABCDEFGHIJ" and "XYZ" the first pack is track 0, position 0
    // and ends in X, and the second is track 1, position 1 and starts with Y.
    for (ByteSpan rest = joined.Data(); !rest.empty();) {
        const ByteSpan piece = rest.first(std::min(rest.size(), kTextSize));
        AddPack(packs, type, track, position, piece);
        for (uint8_t character : piece) {
            position = character ? position + 1 : 0;
            track += character == 0;
        }
        rest = rest.subspan(piece.size());
    }
}

void AddSizeInformation(Fields& packs, size_t lastTrack) {
    const size_t count = packs.Data().size() / kCdTextPackSize;
    std::array<uint8_t, kSizeInformation - kFirstPackType + 1> packsOfType{};
    for (size_t i = 0; i < count; ++i)
        ++packsOfType.at(packs.Data()[i * kCdTextPackSize] - kFirstPackType);
    packsOfType.back() = kSizeInformationPacks;

    Fields record;
    // Four bytes, sixteen counts and sixteen more bytes make 36, exactly the text of three packs.
    record.U8(0).U8(1).U8(lastTrack).U8(0).Append(packsOfType);
    record.U8(count + kSizeInformationPacks - 1).Zeros(7).U8(kEnglish).Zeros(7);
    for (size_t i = 0; i < kSizeInformationPacks; ++i)
        AddPack(packs, kSizeInformation, i, 0, ByteSpan(record.Data()).subspan(i * kTextSize, kTextSize));
}

} // namespace

Bytes MakeCdText(const std::map<uint8_t, std::vector<std::string>>& texts) {
    Fields packs;
    // Starts at 1 so that an empty map gives last track 0 instead of wrapping below zero.
    size_t mostTexts = 1;
    for (const auto& [type, textsOfType] : texts) {
        AddTexts(packs, type, textsOfType);
        mostTexts = std::max(mostTexts, textsOfType.size());
    }
    AddSizeInformation(packs, mostTexts - 1);
    return packs.Data();
}

std::string FindCdText(ByteSpan packs, uint32_t track, uint8_t packType, uint8_t block) {
    std::string joined;
    uint32_t current = 0;
    size_t width = 1;
    for (; packs.size() >= kCdTextPackSize; packs = packs.subspan(kCdTextPackSize)) {
        if (packs[0] != packType || BlockOf(packs) != block)
            continue;
        if (joined.empty()) {
            current = packs[kTrackAt];
            width = packs[kBlockAt] & kDoubleByte ? 2 : 1;
        }
        joined.append(&packs[kTextAt], &packs[kCrcAt]);
    }

    std::string text;
    for (size_t at = 0; at < joined.size(); at += width) {
        const std::string character = joined.substr(at, width);
        // The zeros that fill up the last pack count as terminators too, so tracks beyond the last
        // text come out empty.
        if (character == std::string(width, '\0'))
            ++current;
        else if (current == track)
            text += character;
    }
    return text;
}

void CdTextCollector::Add(ByteSpan subChannel) {
    // Four 6-bit symbols make three bytes, so the 96 bytes hold four packs.
    std::array<uint8_t, cd::kSubChannelSize / 4 * 3> packed;
    for (size_t group = 0; group < cd::kSubChannelSize / 4; ++group) {
        uint32_t bits = 0;
        for (uint8_t symbol : subChannel.subspan(group * 4, 4))
            bits = bits << 6 | (symbol & cd::kRwBits);
        PutNumber(packed, group * 3, 3, bits);
    }
    for (size_t at = 0; at < packed.size(); at += kCdTextPackSize) {
        const ByteSpan pack = ByteSpan(packed).subspan(at, kCdTextPackSize);
        // The type test skips empty packs. The key, such as 0x103 for block 1, sequence 3, sorts
        // by block first, and a repeated pack leaves the first copy in place.
        if (pack[0] >= kFirstPackType && GetNumber(pack, kCrcAt, 2) == CrcOf(pack))
            m_packs.try_emplace(BlockOf(pack) << 8 | pack[kSequenceAt], pack.begin(), pack.end());
    }
}

Bytes CdTextCollector::Packs() const {
    Fields packs;
    for (const auto& entry : m_packs)
        packs.Append(entry.second);
    return packs.Data();
}

} // namespace tessaly::sim
