/*
 * Checks the building blocks of a tape master one by one: label fields, ISO directory records,
 * scrambling marks in DVD packs and the choice of a layer break. The functions are called directly
 * on bytes and cell lists, with no tape drive involved. Malformed input must end a walk or give an
 * empty answer.
 */
#include "dlt/iso_directory.h"
#include "dlt/tape_labels.h"
#include "dlt/video_packs.h"
#include "dlt/vob_table.h"
#include "support/dvd_video.h"
#include "support/image_files.h"

namespace tessaly::test {
namespace {

constexpr TapeFile kFile{"IMAGE.DAT", "SET", 3, 32768, 2048};

TEST(TapeLabels, DatesCountDaysOfTheYearAndExpireTenYearsLater) {
    const std::pair<Date, const char*> cases[] = {
        {{2024, 12, 31}, "024366034365"}, {{2000, 3, 1}, "000061010060"}, {{2001, 3, 1}, "001060011060"},
        {{1999, 1, 1}, " 99001009001"},   {{2090, 3, 1}, "090060000060"},
    };
    // Creation and expiry take six characters each: a century mark, two digits of the year and
    // three for the day. The calendar date is kept, not the day number, so day 366 of 2024 expires
    // on day 365 of 2034, and 1 March goes from day 61 in 2000 to day 60 in 2010.
    for (const auto& [date, fields] : cases)
        EXPECT_EQ(ByteView(SetHdr1(kFile, date)).Text(41, 12), fields);
}

TEST(TapeLabels, BlockCountKeepsItsWidthAndNumbersAreReadWithinTheirFields) {
    // The count field has six digits. 1,234,567 loses its first digit, because a seventh would
    // shift the fields behind it.
    EXPECT_EQ(ByteView(SetEof1(kFile, {2024, 1, 1}, 1'234'567)).Text(53, 18), " 234567DECFILE11A ");
    // Bytes 5 to 9 hold 128 with leading blanks, and bytes 10 to 14 hold -2048. A field with a
    // sign counts as 0, and so does the block count, whose place lies beyond the end of this short
    // label.
    const ConstByteSpan label = AsBytes("HDR2F  128-204899");
    EXPECT_EQ(LabelBlockLength(label), 128u);
    EXPECT_EQ(LabelRecordLength(label), 0u);
    EXPECT_EQ(LabelBlockCount(label), 0u);
}

TEST(IsoDirectory, WalksEndAtARecordThatLeavesTheSector) {
    const Bytes image = DvdVideoImage();
    const ByteView pathTable = ByteView(image).Sub(18 * 2048, 2048);
    EXPECT_EQ(FindVideoTsDirectory(pathTable, UINT32_MAX), 21u);
    EXPECT_EQ(FindVideoTsDirectory(pathTable, 10), std::nullopt);
    // The root takes 10 bytes in the path table and VIDEO_TS 16, so the record found above ends at
    // byte 26 and is one byte short here.
    EXPECT_EQ(FindVideoTsDirectory(pathTable.Sub(0, 25), UINT32_MAX), std::nullopt);
    EXPECT_EQ(FindVideoTsDirectory(Bytes(2048), UINT32_MAX), std::nullopt);

    const ByteView directory = ByteView(image).Sub(21 * 2048, 2048);
    EXPECT_EQ(ReadDirectorySector(directory).size(), 13u);
    // Two records of 34 bytes are followed by files of 48. With its last byte missing, the second
    // file is left out and three records remain.
    EXPECT_EQ(ReadDirectorySector(directory.Sub(0, 68 + 2 * 48 - 1)).size(), 3u);
    Bytes longName(directory.Span().begin(), directory.Span().end());
    // Byte 32 of a record is the length of its name. 33 + 16 is more than the 48 bytes of this
    // record, so the walk ends here and keeps just the two records before it.
    longName[68 + 32] = 16;
    EXPECT_EQ(ReadDirectorySector(longName).size(), 2u);
}

TEST(IsoDirectory, SystemUseAreasThatBeginWithSuspOrHoldXaAreTold) {
    // The first three rows pass with lengths of 4 to 8 in an area of 8 bytes. Length 9 would leave
    // the area, 3 is shorter than an entry's own header, and version 2 or a digit in the signature
    // is refused as well. XA is looked for at byte 6, whatever stands before it.
    const std::pair<const char*, SystemUse> cases[] = {
        {"5252 05 01 81 000000", SystemUse::Susp}, {"5058 08 01 00000000", SystemUse::Susp},
        {"7a66 04 01 00000000", SystemUse::Susp},  {"5058 09 01 00000000", SystemUse::Free},
        {"5252 03 01 81 000000", SystemUse::Free}, {"5252 05 02 81 000000", SystemUse::Free},
        {"5231 05 01 81 000000", SystemUse::Free}, {"000000000000 5841", SystemUse::Xa},
        {"FFFFFFFFFFFF 5841", SystemUse::Xa},      {"FFFFFFFFFFFFFFFF", SystemUse::Free},
    };
    // Behind "." and ".." come records of 56 bytes, each ending in a system-use area of 8.
    Bytes directory = Slice(DvdVideoImage(8), 21 * 2048, 2048);
    for (size_t record = 0; record < std::size(cases); ++record)
        std::ranges::copy(Hex(cases[record].first), &directory[68 + 56 * record + 48]);
    const std::vector<DirectoryRecord> records = ReadDirectorySector(directory);
    ASSERT_EQ(records.size(), 13u);
    for (size_t record = 0; record < std::size(cases); ++record)
        EXPECT_EQ(records[2 + record].systemUse, cases[record].second) << cases[record].first;
}

TEST(VideoPacks, OnlyVideoAudioAndPrivateStream1AreMarkedScrambled) {
    const std::pair<uint8_t, bool> cases[] = {{0xE0, true},  {0xBD, true},  {0xC7, true},  {0xD0, true},
                                              {0xC8, false}, {0xBB, false}, {0xBE, false}, {0xBF, false}};
    for (const auto& [stream, marked] : cases) {
        Bytes pack = Hex("000001BA 00000000000000000000 000001 00 07EC 81");
        pack[17] = stream;
        EXPECT_EQ(SetPesScramblingFlag(pack), marked);
        // Marking sets the bit 10 hex in the byte behind the packet length and keeps the other
        // bits.
        EXPECT_EQ(pack[20], marked ? 0x91 : 0x81);
        // This breaks the 000001 start code, and what follows is then no packet to mark.
        pack[16] = 0;
        EXPECT_FALSE(SetPesScramblingFlag(pack));
    }
}

TEST(CellBoundary, TakesTheNearestUsableCellStart) {
    DdpJob job{.param = {.maxDiscSize = 2'000'016}, .imageSectors = 3'000'000};
    const VideoRange cells[] = {{1'000'000, 1'600'000, 1},
                                {1'600'001, 1'999'983, 1},
                                {1'999'984, 2'000'015, 1},
                                {2'000'016, 2'499'999, 1},
                                {2'500'000, 2'899'999, 1}};
    // 2,000,000 lies 16 sectors from both neighbours, and the lower one wins. For 1,200,000, a
    // break at 1,000,000 would leave 2,000,000 sectors for layer 1, and 1,600,001 is not a
    // multiple of 16, so the search goes on to 1,999,984.
    const std::pair<uint32_t, uint32_t> cases[] = {
        {2'000'000, 1'999'984}, // as near as the next one
        {2'000'001, 2'000'016}, // a neighbour may start at the limit itself
        {1'200'000, 1'999'984}, // layer 1 would be the larger, and the next cell is not aligned
        {2'950'000, 2'000'016}, // in no cell
    };
    for (const auto& [requested, chosen] : cases)
        EXPECT_EQ(ChooseCellBoundary(job, cells, requested), chosen) << requested;
    // Without any cells the request comes back unchanged, as it does below with the lower limit. A
    // returned value is therefore not proof of a cell start.
    EXPECT_EQ(ChooseCellBoundary(job, {}, 77), 77u);
    job.param.maxDiscSize = 1'999'984;
    EXPECT_EQ(ChooseCellBoundary(job, cells, 2'000'000), 2'000'000u);
}

} // namespace
} // namespace tessaly::test
