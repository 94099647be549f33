#include "cdformat/sector.h"

#include "cdformat/msf.h"

#include <array>
#include <cstring>

namespace tessaly {
namespace {

constexpr std::array<uint8_t, kSectorAddressOffset> kSync = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                             0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
constexpr size_t kHeaderSize = kSectorDataOffset - kSectorAddressOffset;
constexpr size_t kMode1EdcOffset = kSectorDataOffset + kDataBlockSize;
constexpr size_t kMode1ZeroOffset = kMode1EdcOffset + sizeof(uint32_t);
constexpr size_t kForm1EdcOffset = kXaDataOffset + kDataBlockSize;
constexpr size_t kForm2EdcOffset = kXaDataOffset + kForm2BlockSize;
constexpr size_t kPParityOffset = 2076;
constexpr size_t kQParityOffset = 2248;

// ECMA-130 annex A: from the header on, a sector is a matrix of 16-bit words with 43 columns. P
// protects the columns of its 24 data rows; Q protects the diagonals of those and P's two rows.
constexpr size_t kWordSize = 2;
constexpr size_t kColumns = 43;
constexpr size_t kRowSize = kColumns * kWordSize;
constexpr size_t kDataRows = 24;
constexpr size_t kDiagonals = kDataRows + 2;

constexpr uint32_t kEdcPolynomialReflected = 0xD8018001;
constexpr uint64_t kFieldPolynomialLow = 0x1D;

/// Multiplies eight elements of GF(2^8) by the field's generator at once.
constexpr uint64_t TimesAlpha(uint64_t symbols) {
    const uint64_t carries = symbols & 0x8080808080808080;
    return (symbols ^ carries) << 1 ^ (carries >> 7) * kFieldPolynomialLow;
}

struct SectorTables {
    std::array<uint32_t, 256> edc{};
    std::array<uint8_t, 256> overAlphaPlusOne{};
    /// Zero over the sync pattern, so that it applies to a whole sector.
    std::array<uint8_t, kRawSectorSize> scrambler{};

    SectorTables() {
        for (uint32_t byte = 0; byte < edc.size(); ++byte) {
            uint32_t crc = byte;
            for (int bit = 0; bit < 8; ++bit)
                crc = crc >> 1 ^ ((crc & 1) != 0 ? kEdcPolynomialReflected : 0);
            edc[byte] = crc;
            overAlphaPlusOne[TimesAlpha(byte) ^ byte] = static_cast<uint8_t>(byte);
        }
        unsigned shift = 1;
        for (uint8_t& byte : ByteSpan(scrambler).subspan(kSync.size())) {
            byte = static_cast<uint8_t>(shift);
            for (int bit = 0; bit < 8; ++bit)
                shift = shift >> 1 | ((shift ^ shift >> 1) & 1) << 14;
        }
    }
};

const SectorTables& Tables() {
    static const SectorTables tables;
    return tables;
}

/// Encodes `Width` Reed-Solomon code words side by side, eight to a machine word.
template <size_t Width>
class ParityEncoder {
public:
    /// Takes the next symbol of every code word.
    void Add(std::span<const uint8_t, Width> symbols) {
        Lanes lanes{};
        std::memcpy(lanes.data(), symbols.data(), Width);
        for (size_t i = 0; i < lanes.size(); ++i) {
            m_sum[i] ^= lanes[i];
            m_weighted[i] = TimesAlpha(m_weighted[i] ^ lanes[i]);
        }
    }

    /// Solves both check equations: all first parity symbols, then all second ones.
    void Store(std::span<uint8_t, 2 * Width> parity) const {
        const auto& divided = Tables().overAlphaPlusOne;
        Lanes dividends;
        for (size_t i = 0; i < dividends.size(); ++i)
            dividends[i] = TimesAlpha(m_weighted[i]) ^ m_sum[i];
        std::memcpy(parity.data(), dividends.data(), Width);
        std::memcpy(parity.data() + Width, m_sum.data(), Width);
        for (size_t i = 0; i < Width; ++i) {
            parity[i] = divided[parity[i]];
            parity[Width + i] ^= parity[i];
        }
    }

private:
    using Lanes = std::array<uint64_t, DivideRoundingUp(Width, sizeof(uint64_t))>;

    Lanes m_sum{};
    Lanes m_weighted{};
};

void StorePParity(SectorSpan sector) {
    ParityEncoder<kRowSize> encoder;
    for (size_t row = 0; row < kDataRows; ++row)
        encoder.Add(sector.subspan(kSectorAddressOffset + row * kRowSize).first<kRowSize>());
    encoder.Store(sector.subspan<kPParityOffset, 2 * kRowSize>());
}

void StoreQParity(SectorSpan sector) {
    constexpr size_t kWidth = kDiagonals * kWordSize;
    ParityEncoder<kWidth> encoder;
    for (size_t column = 0; column < kColumns; ++column) {
        // Diagonal n crosses this column in row (n + column) mod 26: the column twice over holds
        // that rotation in one piece.
        std::array<uint8_t, 2 * kWidth> twice;
        const ConstByteSpan top = sector.subspan(kSectorAddressOffset + column * kWordSize);
        for (size_t row = 0; row < kDiagonals; ++row)
            std::memcpy(&twice[row * kWordSize], &top[row * kRowSize], kWordSize);
        std::memcpy(&twice[kWidth], twice.data(), kWidth);
        encoder.Add(ConstByteSpan(twice).subspan(column % kDiagonals * kWordSize).first<kWidth>());
    }
    encoder.Store(sector.subspan<kQParityOffset, 2 * kWidth>());
}

void StoreEdc(SectorSpan sector, size_t first, size_t edcOffset) {
    const auto& table = Tables().edc;
    uint32_t edc = 0;
    for (const uint8_t byte : sector.subspan(first, edcOffset - first))
        edc = edc >> 8 ^ table[static_cast<uint8_t>(edc ^ byte)];
    StoreLe32(sector, edcOffset, edc);
}

void StoreSyncAndHeader(SectorSpan sector, int32_t lba, uint8_t mode) {
    const Msf time = LbaToMsf(lba);
    const std::array<uint8_t, kHeaderSize> header = {BinToBcd(time.minute), BinToBcd(time.second),
                                                     BinToBcd(time.frame), mode};
    StoreBytes(sector, 0, kSync);
    StoreBytes(sector, kSectorAddressOffset, header);
}

} // namespace

void InitSectorTables() {
    Tables();
}

void BuildZeroSector(int32_t lba, SectorSpan sector) {
    StoreSyncAndHeader(sector, lba, 0);
    std::ranges::fill(sector.subspan<kSectorDataOffset>(), 0);
}

void BuildMode1Sector(int32_t lba, SectorSpan sector) {
    StoreSyncAndHeader(sector, lba, 1);
    StoreEdc(sector, 0, kMode1EdcOffset);
    std::ranges::fill(sector.subspan<kMode1ZeroOffset, kPParityOffset - kMode1ZeroOffset>(), 0);
    StorePParity(sector);
    StoreQParity(sector);
}

void BuildMode2Sector(int32_t lba, SectorSpan sector) {
    StoreSyncAndHeader(sector, lba, 2);
}

void BuildMode2Form1Sector(int32_t lba, SectorSpan sector) {
    StoreEdc(sector, kSectorDataOffset, kForm1EdcOffset);
    // CD-ROM XA computes the parity with a zero header, so that it holds at any address.
    std::ranges::fill(sector.subspan<kSectorAddressOffset, kHeaderSize>(), 0);
    StorePParity(sector);
    StoreQParity(sector);
    BuildMode2Sector(lba, sector);
}

void BuildMode2Form2Sector(int32_t lba, SectorSpan sector) {
    StoreEdc(sector, kSectorDataOffset, kForm2EdcOffset);
    BuildMode2Sector(lba, sector);
}

void ApplyScrambler(SectorSpan sector) {
    const auto& sequence = Tables().scrambler;
    for (size_t offset = 0; offset < sector.size(); offset += sizeof(uint64_t)) {
        uint64_t bytes = 0;
        uint64_t mask = 0;
        std::memcpy(&bytes, &sector[offset], sizeof bytes);
        std::memcpy(&mask, &sequence[offset], sizeof mask);
        bytes ^= mask;
        std::memcpy(&sector[offset], &bytes, sizeof bytes);
    }
}

void ScrambleSector(SectorSpan sector) {
    ApplyScrambler(sector);
    for (size_t offset = 0; offset < sector.size(); offset += kWordSize)
        std::swap(sector[offset], sector[offset + 1]);
}

} // namespace tessaly
