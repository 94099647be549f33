/*
 * Encodes the sub-channel of a small session block by block and checks the Q bytes, the edges of P
 * and the cue sheets that Init refuses. The hex fragments join into one sheet, Init takes it, and
 * EncodeSession then calls EncodeBlocks for ascending addresses. The first two tests read the
 * resulting map, while the last one calls Init alone.
 */
#include "engines/cd/pq_encoder.h"

#include "support/test_data.h"

#include <map>

namespace tessaly::test {
namespace {

constexpr int32_t kLeadInStart = -200;

// The text must hold whole entries of 8 bytes, because the vector is sized by division and the
// copy then takes every byte.
std::vector<CueSheetEntry> Sheet(const std::string& hex) {
    const Bytes bytes = Hex(hex);
    std::vector<CueSheetEntry> sheet(bytes.size() / sizeof(CueSheetEntry));
    std::ranges::copy(bytes, reinterpret_cast<uint8_t*>(sheet.data()));
    return sheet;
}

// Data from 0; audio with a pregap from 270 and index 1 at 300; more audio at 750; the lead-out at 1000.
const std::string kMcn = "42 31323334353637  42 38393031323300 ";
const std::string kLeadIn = "41 00 00 14 00 000000 ";
const std::string kTrack1 = "41 01 00 10 00 000000  41 01 01 10 00 000200 ";
const std::string kIsrc = "23 02 555341424332  23 02 343030303031 ";
// Times are binary minutes, seconds and frames, with 75 frames to a second and address 0 at frame
// 150: 00052D is 5 * 75 + 45 = 420, address 270.
const std::string kTrack2 = "21 02 00 00 00 00052D  21 02 01 00 00 000600 ";
const std::string kTrack3 = "01 03 01 00 00 000C00 ";
const std::string kLeadOut = "01 AA 01 01 00 000F19 ";

/// The 16-byte frames of that session, by address.
std::map<int32_t, Bytes> EncodeSession() {
    CPQChannelEncoder encoder;
    const auto sheet = Sheet(kMcn + kLeadIn + kTrack1 + kIsrc + kTrack2 + kTrack3 + kLeadOut);
    EXPECT_EQ(encoder.Init(*_CreateSubChannelPrototype(kDataBlockRawPq), SESSIONFORMAT_XA, sheet, {}), S_OK);
    std::map<int32_t, Bytes> frames;
    for (int32_t lba = kLeadInStart; lba < 1300; ++lba)
        encoder.EncodeBlocks(lba, frames[lba] = Bytes(16), 1);
    return frames;
}

TEST(PQEncoder, GivesTheQChannelOfEveryArea) {
    // Times in Q are BCD. At 270 the pregap has 30 frames left and the absolute time is 420
    // frames, 000545. The six points of the table take 18 frames, so it starts over at -182.
    const std::pair<int32_t, const char*> rows[] = {
        {-200, "41 00 01 000000 00 000200"}, // each entry of the table of contents three times
        {-198, "41 00 01 000002 00 000200"},
        {-197, "21 00 02 000003 00 000600"},
        {-191, "41 00 A0 000009 00 012000"},
        {-188, "01 00 A1 000012 00 030000"},
        {-185, "01 00 A2 000015 00 001525"},
        {-182, "41 00 01 000018 00 000200"},
        {-150, "41 01 00 000200 00 000000"}, // a pregap counts down
        {-1, "41 01 00 000001 00 000174"},
        {0, "41 01 01 000000 00 000200"}, // the catalogue number yields to a new index
        {1, "42 12345678901230 00 01"},
        {90, "42 12345678901230 00 15"},
        {140, "41 01 01 000165 00 000365"}, // no ISRC in this track
        {270, "21 02 00 000030 00 000545"},
        {271, "22 12345678901230 00 46"},
        {320, "23 9634524C 24000010 20"},
        {770, "01 03 01 000020 00 001220"},
        {1001, "01 AA 01 000001 00 001526"},
    };
    const auto frames = EncodeSession();
    for (const auto& [lba, q] : rows)
        EXPECT_TRUE(SameBytes(std::span(frames.at(lba)).first(10), Hex(q))) << lba;
}

// In the lead-out P drops at 1169 and then changes every 19 blocks, at 1188 and 1207; the limit of
// 1220 keeps later pulses out of the list.
TEST(PQEncoder, RaisesPBeforeEachTrackAndPulsesItInTheLeadOut) {
    std::vector<int32_t> edges;
    bool on = false;
    for (const auto& [lba, frame] : EncodeSession()) {
        // exchange stores the new state and returns the old one, so the comparison is true only
        // where P changes.
        if (std::exchange(on, frame.back() != 0) != (frame.back() != 0) && lba < 1220)
            edges.push_back(lba);
    }
    // Down on the first block of each track; up again 2 seconds before the next.
    EXPECT_EQ(edges, (std::vector{-150, 0, 150, 300, 600, 750, 850, 1169, 1188, 1207}));
}

TEST(PQEncoder, RejectsSheetsThatDescribeNoDisc) {
    // Among the less obvious ones, 00064B has frame 75 where 74 is the last, 64h is track 100, and
    // a single 23 02 entry is half an ISRC.
    const std::string sheets[] = {
        "",
        kTrack1 + kLeadOut,
        kLeadIn + kLeadOut,
        kLeadIn + kTrack1 + kTrack2,
        kLeadIn + kTrack1 + kTrack3 + kLeadOut,
        kLeadIn + kMcn + kTrack1 + kLeadOut,
        kLeadIn + kTrack1 + kLeadIn + kLeadOut,
        kLeadIn + kTrack1 + "23 02 555341424332 " + kTrack2 + kLeadOut,
        kLeadIn + kTrack1 + "01 02 01 00 00 000200 " + kLeadOut,
        kLeadIn + kTrack1 + "01 02 01 00 00 00064B " + kLeadOut,
        kLeadIn + "01 64 01 00 00 000200 " + kLeadOut,
        kLeadIn + kTrack1 + kLeadOut + "01 AA 01 01 00 001000",
        kLeadIn + kTrack1 + kIsrc,
    };
    const CPWSubChannel96 prototype;
    CPQChannelEncoder encoder;
    for (const std::string& sheet : sheets)
        EXPECT_EQ(encoder.Init(prototype, 0, Sheet(sheet), {}), E_FAIL) << sheet;
    // The same sheet passes with 0x10, so the session format alone is refused here. The encoder
    // also has to accept a good sheet after all these failures.
    EXPECT_EQ(encoder.Init(prototype, 0x30, Sheet(kLeadIn + kTrack1 + kLeadOut), {}), E_FAIL);
    EXPECT_EQ(encoder.Init(prototype, 0x10, Sheet(kLeadIn + kTrack1 + kLeadOut), {}), S_OK);
}

} // namespace
} // namespace tessaly::test
