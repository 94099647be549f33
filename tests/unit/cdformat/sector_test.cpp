/*
 * Checks how raw sectors are built, scrambled and stripped to their user data, against fixed
 * figures and against relations the result must satisfy. Buffers start out filled with 0xEE or
 * noise, so that a byte the code forgets to write, or writes out of bounds, shows up.
 */
#include "cdformat/sector.h"

#include "cdformat/user_data.h"
#include "support/test_data.h"

#include <array>
#include <numeric>

namespace tessaly::test {
namespace {

using Sector = std::array<uint8_t, 2352>;

// The common reflected CRC-32, one bit at a time, starting from all ones and inverted at the end.
// It serves as a fingerprint of a whole sector and is not the EDC inside it.
uint32_t Crc32(ConstByteSpan bytes) {
    uint32_t crc = ~0u;
    for (const uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc >> 1 ^ (crc & 1 ? 0xEDB88320 : 0);
    }
    return ~crc;
}

// The figures come from an independent ECMA-130 checker.
TEST(Sector, MatchesTheReferenceWhateverTheBufferHeld) {
    const struct {
        void (*build)(int32_t, SectorSpan);
        const char* subHeader;
        size_t dataSize;
        const char* edc;
        uint32_t crc;
    } cases[] = {
        {BuildMode1Sector, "", 2048, "5E 93 51 92", 0x2F696CC4},
        {BuildMode2Form1Sector, "00 00 08 00 00 00 08 00", 2048, "E9 0C D0 59", 0x9C31CCBE},
        {BuildMode2Form2Sector, "00 00 20 00 00 00 20 00", 2324, "BC 8D D9 95", 0xECAFD564},
    };
    for (const auto& row : cases) {
        Sector sector;
        sector.fill(0xEE);
        // The copy returns where it stopped, so the data starts at byte 16 in Mode 1 and at 24
        // behind a sub-header.
        const auto data = std::ranges::copy(Hex(row.subHeader), sector.begin() + 16).out;
        std::iota(data, data + row.dataSize, uint8_t{0});
        row.build(16, sector);
        // The EDC follows the data directly: at 2064 for Mode 1, 2072 for form 1 and 2348 for form
        // 2, where it ends the sector.
        EXPECT_TRUE(SameBytes({data + row.dataSize, 4}, Hex(row.edc)));
        EXPECT_EQ(Crc32(sector), row.crc);
    }
}

TEST(Sector, EmptyBlocksAreCompleteAndStayInsideTheirSize) {
    // Room for 2352 bytes of sector, 96 of sub-channel and one guard byte that must keep its 0xEE.
    Bytes block(2449, 0xEE);
    const ConstByteSpan view = block;
    ASSERT_EQ(BuildRawSector(READFORM_RAW, BLOCKTYPE_MODE1, SUBCHANNEL_RAW, 0, block), S_OK);
    EXPECT_EQ(Crc32(view.first(2352)), 0xD12AD343);
    EXPECT_TRUE(SameBytes(view.subspan(2352, 96), Bytes(96)));
    EXPECT_EQ(block.back(), 0xEE);

    BuildRawSector(READFORM_RAW, BLOCKTYPE_MODE2_MIXED, SUBCHANNEL_NONE, 449849, block);
    // 449849 + 150 = 449999 blocks, which is 99:59:74 in BCD; then come mode 2 and a form 2
    // sub-header.
    EXPECT_TRUE(SameBytes(view.subspan(12, 12), Hex("99 59 74 02 00 00 20 00 00 00 20 00")));
    BuildRawSector(READFORM_RAW, BLOCKTYPE_MODE0, SUBCHANNEL_NONE, -150, block);
    // LBA -150 is 00:00:00 and the mode is 0, so all is zero from the last sync byte on, although
    // the block held a Mode 2 sector before.
    EXPECT_TRUE(SameBytes(view.subspan(11, 2341), Bytes(2341)));
    BuildRawSector(READFORM_COOKED, BLOCKTYPE_MODE2_FORM2, SUBCHANNEL_NONE, 0, block);
    EXPECT_TRUE(SameBytes(view.first(9), Hex("00 00 20 00 00 00 20 00 00")));

    EXPECT_EQ(BuildRawSector(2, BLOCKTYPE_MODE1, SUBCHANNEL_NONE, 0, block), E_FAIL);
    EXPECT_EQ(BuildRawSector(READFORM_COOKED, BLOCKTYPE_MODE2_FORM1, 0, 0, ByteSpan(block).first(2048)),
              E_FAIL);
}

TEST(Sector, ScramblesWithAndWithoutTheByteSwap) {
    // Past the first two bytes the sector is zero, so scrambling leaves the bare sequence there.
    // The 12 sync bytes stay as they are.
    Sector plain{1, 2};
    Sector swapped = plain;
    ApplyScrambler(plain);
    ScrambleSector(swapped);
    EXPECT_TRUE(SameBytes(ConstByteSpan(plain).first(24),
                          Hex("01 02 00000000000000000000 01 80 00 60 00 28 00 1E 80 08 60 06")));
    // The swapped form exchanges the two bytes of each 16-bit word: byte 0 lands at 1 and byte 1
    // at 0.
    for (size_t i = 0; i < plain.size(); ++i)
        ASSERT_EQ(swapped[i ^ 1], plain[i]);
    // x^15 + x + 1: each bit is the sum of those 15 and 14 places before it.
    const auto bit = [&](size_t n) { return plain[12 + n / 8] >> n % 8 & 1; };
    for (size_t n = 15; n < 2340 * 8; ++n)
        ASSERT_EQ(bit(n), bit(n - 15) ^ bit(n - 14));
}

TEST(UserData, MovesInAndOutOfSectorsInPlace) {
    const Bytes sectors = Noise(2 * 2352);
    // Offset and size of the user data within a raw sector, indexed by block type.
    const std::array<size_t, 2> ranges[] = {{0, 2352},  {16, 2336}, {16, 2048}, {16, 2336}, {24, 2048},
                                            {24, 2324}, {16, 2332}, {16, 2048}, {16, 2336}, {0, 2352}};
    for (uint32_t type = 0; type < std::size(ranges); ++type) {
        SCOPED_TRACE(type);
        const auto [offset, size] = ranges[type];
        const ConstByteSpan second = ConstByteSpan(sectors).subspan(2352 + offset, size);
        Bytes buffer = sectors;
        uint32_t bytes = 0;
        // Source and target are the same buffer. The second sector's data must end up right behind
        // the first's, at buffer[size].
        ASSERT_EQ(ExtractUserData(buffer, buffer, 2, type, &bytes), S_OK);
        EXPECT_EQ(bytes, 2 * size);
        EXPECT_TRUE(SameBytes({&buffer[size], size}, second));
        std::fill(buffer.begin() + bytes, buffer.end(), 0);
        // Spreading out in place is order-sensitive: with 2048-byte data, the first block goes to
        // 16 to 2063 and would overwrite the start of the second, still packed at 2048.
        ASSERT_EQ(PlaceUserData(buffer, buffer, 2, type, &bytes), S_OK);
        EXPECT_EQ(bytes, sectors.size());
        EXPECT_TRUE(SameBytes({&buffer[2352 + offset], size}, second));
        EXPECT_EQ(CopyRawToUserDataByMode(sectors, buffer, 2, type), size == 2048 ? S_OK : E_FAIL);
    }
    // One byte short of two blocks of 2336.
    Bytes small(2 * 2336 - 1);
    EXPECT_EQ(CopyRawToUserData(sectors, small, 2), E_FAIL);
}

} // namespace
} // namespace tessaly::test
