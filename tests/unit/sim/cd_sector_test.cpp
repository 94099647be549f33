/*
 * Checks sector encoding, scrambling, the sub-channel CRC and CD-Text packing against fixed
 * figures. The CRC-32 computed here covers a whole raw sector, so one number also vouches for the
 * sync, header and parity that are not compared byte by byte.
 */
#include "sim/recorder/discs.h"
#include "sim/recorder/sub_channel.h"
#include "support/test_data.h"

#include <numeric>

namespace tessaly::test {
namespace {

uint32_t Crc32(const Bytes& bytes) {
    uint32_t crc = ~0U;
    for (uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc >> 1 ^ (crc & 1 ? 0xEDB88320 : 0);
    }
    return ~crc;
}

// The figures come from an independent ECMA-130 checker.
TEST(SimSector, MatchesIndependentFigures) {
    const struct {
        sim::SectorFormat format;
        int32_t address;
        uint8_t subMode;
        size_t edcAt;
        const char* edc;
        uint32_t crc;
    } cases[] = {
        {sim::SectorFormat::Mode1, 0, 0, 2064, "C5 13 68 2B", 0xD12AD343},
        {sim::SectorFormat::Mode1, 16, 0, 2064, "5E 93 51 92", 0x2F696CC4},
        {sim::SectorFormat::XaForm1, 16, 0x08, 2072, "E9 0C D0 59", 0x9C31CCBE},
        {sim::SectorFormat::XaForm2, 16, 0x20, 2348, "BC 8D D9 95", 0xECAFD564},
    };
    for (const auto& c : cases) {
        Bytes data(sim::SizeOf(c.format));
        // The case at address 0 keeps its zeros; the others count from 0 to 255 over and over.
        if (c.address != 0)
            std::iota(data.begin(), data.end(), 0);
        sim::Medium medium = sim::MakeCd({{{.format = c.format, .length = 300}}});
        medium.StoreSector(c.address, c.format, data, {0, 0, c.subMode, 0});

        const Bytes sector = medium.RawSectors(c.address, 1);
        // In form 2 the EDC ends at 2352, the end of the sector, where an index would be out of
        // bounds; hence start plus 4.
        EXPECT_EQ(Bytes(&sector[c.edcAt], &sector[c.edcAt] + 4), Hex(c.edc));
        EXPECT_EQ(Crc32(sector), c.crc) << c.edc;
        EXPECT_EQ(medium.UserData(c.address, 1), data);
    }
}

TEST(SimSector, ScramblerLeavesTheSyncAndStartsAsInTheStandard) {
    // Scrambling a zero sector exposes the scrambler's own sequence, from byte 12 on.
    sim::cd::Sector sector{};
    sim::cd::Scramble(sector);
    EXPECT_EQ(Bytes(&sector[0], &sector[24]),
              Hex("00 00 00 00 00 00 00 00 00 00 00 00  01 80 00 60 00 28 00 1E 80 08 60 06"));
}

TEST(SimSector, Crc16HasTheCataloguedCheckValue) {
    // 31C3h holds for a start value of zero without a final inversion.
    EXPECT_EQ(sim::cd::Crc16(Hex("31 32 33 34 35 36 37 38 39")), 0x31C3);
}

TEST(SimCdText, TextsRunOnAcrossPacks) {
    // With terminators the texts take 27 bytes, 12 to a pack. The second pack's header reads type
    // 80h, track 2, sequence 1, and five characters of that title already sent.
    const Bytes packs = sim::MakeCdText({{0x80, {"Album", "", "A rather long title"}}});
    ASSERT_EQ(packs.size(), 6U * 18);
    EXPECT_EQ(Bytes(&packs[0], &packs[16]), Hex("80 00 00 00 41 6C 62 75 6D 00 00 41 20 72 61 74"));
    EXPECT_EQ(Bytes(&packs[18], &packs[22]), Hex("80 02 01 05"));
    EXPECT_EQ(sim::FindCdText(packs, 0, 0x80, 0), "Album");
    EXPECT_EQ(sim::FindCdText(packs, 1, 0x80, 0), "");
    EXPECT_EQ(sim::FindCdText(packs, 2, 0x80, 0), "A rather long title");
    EXPECT_EQ(sim::FindCdText(packs, 2, 0x81, 0), "");
}

} // namespace
} // namespace tessaly::test
