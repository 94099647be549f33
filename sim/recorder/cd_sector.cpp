/*
 * Builds raw CD sectors and takes them apart again. MakeSector lays out sync, header and body,
 * then ProtectMode1 or ProtectXa adds the EDC and, where there is one, the parity; Scramble must
 * come last, since it changes the bytes that these cover. On the way back a sector has to be
 * unscrambled before ClassifyData, IsIntact or UserDataOf can make sense of it. The tables are
 * computed at compile time, and the functions share no changing state.
 */
#include "sim/recorder/cd_sector.h"

#include <functional>

namespace tessaly::sim::cd {
namespace {

constexpr int32_t kFramesPerSecond = 75;
constexpr int32_t kFramesPerMinute = 60 * kFramesPerSecond;
// Times in the lead-in run up to 99:59:74 and then start again at zero, so 100 minutes separate
// them from negative frame counts.
constexpr int32_t kLeadInWrap = 100 * kFramesPerMinute;
constexpr uint8_t kFirstLeadInMinute = 90;

constexpr size_t kHeaderSize = 4;
constexpr size_t kXaDataAt = kBodyAt + kSubHeaderSize;

/// The bytes that an EDC covers; it is stored right behind them.
struct EdcRange {
    size_t begin;
    size_t end;
};
constexpr EdcRange kMode1Edc{0, kBodyAt + kDataSize};
// Unlike that of mode 1, the XA ranges leave out sync and header, so a new address does not change
// the EDC.
constexpr EdcRange kForm1Edc{kBodyAt, kXaDataAt + kDataSize};
constexpr EdcRange kForm2Edc{kBodyAt, kXaDataAt + kForm2DataSize};

// (x^16 + x^15 + x^2 + 1)(x^16 + x^2 + x + 1), least significant bit first (14.3).
constexpr auto kEdcTable = [] {
    std::array<uint32_t, 256> table{};
    for (uint32_t byte = 0; byte < table.size(); ++byte) {
        uint32_t value = byte;
        // The bit shifted out at the low end decides whether the polynomial is applied, eight
        // times for each byte.
        for (int bit = 0; bit < 8; ++bit)
            value = value >> 1 ^ (value & 1 ? 0xD8018001 : 0);
        table[byte] = value;
    }
    return table;
}();

// A 15-bit register with the feedback x^15 + x + 1, preset to 1 (Annex B).
constexpr auto kScrambler = [] {
    std::array<uint8_t, kSectorSize> sequence{};
    uint32_t shift = 1;
    // Starts behind the sync pattern, whose places stay zero so that Scramble leaves it readable.
    // The first bytes after it come out as 0x01 and 0x80.
    for (size_t bit = kSyncSize * 8; bit < kSectorSize * 8; ++bit) {
        sequence[bit / 8] |= (shift & 1) << bit % 8;
        shift = shift >> 1 | ((shift ^ shift >> 1) & 1) << 14;
    }
    return sequence;
}();

// GF(2^8) with x^8 + x^4 + x^3 + x^2 + 1 (Annex A).
constexpr uint8_t TimesAlpha(uint8_t value) {
    // Doubles the value and folds a carry out of bit 7 back in: 0x80 becomes 0x1D.
    return static_cast<uint8_t>(value << 1 ^ (value & 0x80 ? 0x1D : 0));
}

// Divides by alpha + 1, by storing each value under its product: 1 gives 2 ^ 1, so entry 3 holds
// 1. No two values share a product, so every entry is filled.
constexpr auto kOverAlphaPlusOne = [] {
    std::array<uint8_t, 256> table{};
    for (uint32_t value = 0; value < table.size(); ++value)
        table[TimesAlpha(value) ^ value] = value;
    return table;
}();

uint32_t ComputeEdc(const Sector& sector, EdcRange range) {
    uint32_t edc = 0;
    for (uint8_t byte : ByteSpan(sector).subspan(range.begin, range.end - range.begin))
        edc = edc >> 8 ^ kEdcTable[(edc ^ byte) & 0xFF];
    return edc;
}

uint32_t StoredEdc(const Sector& sector, EdcRange range) {
    uint32_t edc = 0;
    // The lowest byte is stored first; StoreEdc writes in the same order.
    for (size_t i = 0; i < sizeof edc; ++i)
        edc |= static_cast<uint32_t>(sector[range.end + i]) << 8 * i;
    return edc;
}

void StoreEdc(Sector& sector, EdcRange range) {
    const uint32_t edc = ComputeEdc(sector, range);
    for (size_t i = 0; i < sizeof edc; ++i)
        sector[range.end + i] = static_cast<uint8_t>(edc >> 8 * i);
}

/// One layer of the product code, in 16-bit words from the header on: symbol `m` of vector `n` is word
/// `n * vectorStep + m * symbolStep`, modulo `words`, and the parity follows those words.
struct ParityLayer {
    size_t vectors;
    size_t symbols;
    size_t vectorStep;
    size_t symbolStep;
    size_t words;
};
// The first layer covers 43 * 24 = 1032 words and appends 2 * 43 parity words. That makes the 1118
// words of the second layer, which thus protects the first one's parity too. There the vectors run
// diagonally and wrap: vector 25 starts at word 1075, and its next symbol is 1119 % 1118 = word 1.
constexpr ParityLayer kParityLayers[] = {{43, 24, 1, 43, 1032}, {26, 43, 43, 44, 1118}};

// Solves the two parity checks: the symbols sum to zero, both plain and weighted by powers of alpha.
void StoreParity(Sector& sector, const ParityLayer& layer, size_t plane, size_t vector) {
    // The two bytes of a word belong to separate codes, chosen by plane.
    const auto byteOf = [&](size_t word) -> uint8_t& { return sector[kSyncSize + 2 * word + plane]; };
    uint8_t plain = 0;
    uint8_t weighted = 0;
    for (size_t m = 0; m < layer.symbols; ++m) {
        const uint8_t symbol = byteOf((vector * layer.vectorStep + m * layer.symbolStep) % layer.words);
        plain ^= symbol;
        // Multiplying at each step gives earlier symbols higher powers of alpha, with the last
        // symbol at the first power.
        weighted = TimesAlpha(weighted ^ symbol);
    }
    // The parity symbols p and q must satisfy p ^ q = plain and alpha * p ^ q = alpha * weighted.
    // Adding the two leaves (alpha + 1) * p, which the table divides.
    const uint8_t first = kOverAlphaPlusOne[TimesAlpha(weighted) ^ plain];
    byteOf(layer.words + vector) = first;
    byteOf(layer.words + layer.vectors + vector) = first ^ plain;
}

void StoreEcc(Sector& sector) {
    // The order of the layers matters, because the second reads the parity that the first has just
    // stored.
    for (const ParityLayer& layer : kParityLayers) {
        for (size_t vector = 0; vector < layer.vectors; ++vector) {
            StoreParity(sector, layer, 0, vector);
            StoreParity(sector, layer, 1, vector);
        }
    }
}

// An XA sub-header is recorded twice in a row; two equal halves are taken as the sign of one.
bool HasSubHeader(const Sector& sector) {
    constexpr size_t kCopySize = kSubHeaderSize / 2;
    return GetNumber(sector, kBodyAt, kCopySize) == GetNumber(sector, kBodyAt + kCopySize, kCopySize);
}

bool IsForm2(const Sector& sector) {
    return sector[kBodyAt + kSubModeAt] & kSubModeForm2;
}

// The EDC of form 2 is optional, and zero when it is left out.
bool HasXaEdc(const Sector& sector) {
    const EdcRange range = IsForm2(sector) ? kForm2Edc : kForm1Edc;
    const uint32_t stored = StoredEdc(sector, range);
    return (IsForm2(sector) && stored == 0) || stored == ComputeEdc(sector, range);
}

} // namespace

Msf FramesToMsf(int32_t frames) {
    // 10000 frames give 2 minutes, 13 seconds and 25 frames. The count must not be negative.
    return {static_cast<uint8_t>(frames / kFramesPerMinute),
            static_cast<uint8_t>(frames % kFramesPerMinute / kFramesPerSecond),
            static_cast<uint8_t>(frames % kFramesPerSecond)};
}

Msf AddressToMsf(int32_t address) {
    // The frame just before -kPregap would be -1 and becomes 449999, or 99:59:74.
    return FramesToMsf(address + kPregap + (address < -kPregap ? kLeadInWrap : 0));
}

int32_t MsfToAddress(Msf time) {
    const int32_t address = time[0] * kFramesPerMinute + time[1] * kFramesPerSecond + time[2] - kPregap;
    // Reverses the wrap: minutes from 90 on are taken for lead-in, so 99:59:74 gives -kPregap - 1.
    return time[0] >= kFirstLeadInMinute ? address - kLeadInWrap : address;
}

uint8_t ToBcd(uint32_t value) {
    // Puts one decimal digit in each half, so 42 becomes 0x42; the value must be below 100.
    return static_cast<uint8_t>(value / 10 << 4 | value % 10);
}

uint8_t FromBcd(uint8_t bcd) {
    return static_cast<uint8_t>((bcd >> 4) * 10 + (bcd & 0x0F));
}

Msf ToBcd(Msf time) {
    return {ToBcd(time[0]), ToBcd(time[1]), ToBcd(time[2])};
}

Sector MakeSector(int32_t address, uint8_t mode, ByteSpan body) {
    Sector sector{};
    // The first and last sync bytes keep the zero they were initialized with.
    std::fill_n(&sector[1], kSyncSize - 2, 0xFF);
    std::ranges::copy(ToBcd(AddressToMsf(address)), &sector[kSyncSize]);
    sector[kModeAt] = mode;
    // A longer body is cut, and behind a shorter one the sector stays zero.
    std::ranges::copy(body.first(std::min(body.size(), kBodySize)), &sector[kBodyAt]);
    return sector;
}

void ProtectMode1(Sector& sector) {
    // The EDC goes first, because the parity covers it.
    StoreEdc(sector, kMode1Edc);
    StoreEcc(sector);
}

void ProtectXa(Sector& sector) {
    // The form is read from the sub-header, which must already be in the body.
    StoreEdc(sector, IsForm2(sector) ? kForm2Edc : kForm1Edc);
    if (IsForm2(sector))
        return;
    // The parity of form 1 takes the header for zeros, so that a sector can be moved.
    const uint32_t header = GetNumber(sector, kSyncSize, kHeaderSize);
    // The header is zero only while the parity is computed; without the restoring line below, the
    // sector would lose its address and mode.
    PutNumber(sector, kSyncSize, kHeaderSize, 0);
    StoreEcc(sector);
    PutNumber(sector, kSyncSize, kHeaderSize, header);
}

// A second call undoes the first, since it applies the same XOR.
void Scramble(Sector& sector) {
    std::ranges::transform(sector, kScrambler, sector.begin(), std::bit_xor<uint8_t>());
}

SectorType ClassifyData(const Sector& sector) {
    if (sector[kModeAt] != 2)
        return sector[kModeAt] == 1 ? SectorType::Mode1 : SectorType::Mode0;
    // A damaged XA sector whose EDC fails therefore also counts as formless.
    if (!HasSubHeader(sector) || !HasXaEdc(sector))
        return SectorType::Formless;
    return IsForm2(sector) ? SectorType::Form2 : SectorType::Form1;
}

bool IsIntact(const Sector& sector, int32_t address) {
    const Sector expected = MakeSector(address, 0, {});
    // Compares the sync pattern and the address, stopping short of the mode byte.
    if (!std::equal(&sector[0], &sector[kModeAt], expected.begin()))
        return false;
    switch (sector[kModeAt]) {
    case 0:
        // The expected sector has mode 0 and an empty body, so the whole rest must be zero.
        return sector == expected;
    case 1:
        return StoredEdc(sector, kMode1Edc) == ComputeEdc(sector, kMode1Edc);
    case 2:
        // A formless sector carries no EDC, so nothing beyond its sync and address can be checked.
        return !HasSubHeader(sector) || HasXaEdc(sector);
    default:
        return false;
    }
}

// The span points into the caller's sector and is valid only as long as that lives.
ByteSpan UserDataOf(const Sector& sector, SectorType type) {
    const ByteSpan bytes = sector;
    switch (type) {
    case SectorType::Audio:
        return bytes;
    case SectorType::Mode1:
        return bytes.subspan(kBodyAt, kDataSize);
    case SectorType::Form1:
        return bytes.subspan(kXaDataAt, kDataSize);
    case SectorType::Form2:
        return bytes.subspan(kXaDataAt, kForm2DataSize);
    default:
        // Mode 0 and formless sectors give everything behind the header.
        return bytes.subspan(kBodyAt);
    }
}

} // namespace tessaly::sim::cd
