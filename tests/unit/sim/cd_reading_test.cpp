/*
 * Reads a simulated two-session CD with raw command bytes and compares the replies and sense codes
 * with expected values. The addresses all follow from the disc that the fixture builds: 11400
 * blocks lie between the sessions, and absolute times run 150 frames ahead of addresses. A refusal
 * is checked by sending a command and then asking for the status it left behind.
 */
#include "recorder_fixture.h"

namespace tessaly::test {
namespace {

/// Audio at 0 and at 375 behind a pregap of 75; in a second session an XA track at 12075.
class SimCdReading : public RecorderTest {
protected:
    SimCdReading() {
        Insert(sim::MakeCd(
            {{{.content = Noise(2352), .length = 300},
              {.pregap = 75, .isrc = "USABC2400001", .control = 2, .indexes = {100}, .length = 300},
              {.format = sim::SectorFormat::XaForm1, .content = Noise(2048), .session = 2, .length = 300}},
             "1234567890123"}));
    }
};

TEST_F(SimCdReading, TableOfContents) {
    // The request starts at track 2, yet the header still names tracks 1 to 3. Addresses are block
    // numbers here: 177h is 375, 2F2Bh is 12075, and the lead-out AAh is at 3057h, or 12375.
    EXPECT_EQ(Ask("43 00 00 00 00 00 02 04 00 00"),
              Hex("00 1A 01 03  00 12 02 00 00 00 01 77  00 14 03 00 00 00 2F 2B  00 14 AA 00 00 00 30 57"));
    EXPECT_EQ(Ask("43 02 01 00 00 00 00 04 00 00"), Hex("00 0A 01 02  00 14 03 00 00 02 2B 00"));
    // B0 puts the next program area at 02:41:00, address 11925: the first session ends at 675,
    // then come 6750 blocks of lead-out and 4500 of lead-in.
    EXPECT_EQ(Ask("43 02 02 00 00 00 00 04 00 00"), Hex("00 70 01 02 "
                                                        "01 10 00 A0 00 00 00 00 01 00 00 "
                                                        "01 12 00 A1 00 00 00 00 02 00 00 "
                                                        "01 12 00 A2 00 00 00 00 00 0B 00 "
                                                        "01 10 00 01 00 00 00 00 00 02 00 "
                                                        "01 12 00 02 00 00 00 00 00 07 00 "
                                                        "01 50 00 B0 02 29 00 00 4F 3B 4A "
                                                        "02 14 00 A0 00 00 00 00 03 20 00 "
                                                        "02 14 00 A1 00 00 00 00 03 00 00 "
                                                        "02 14 00 A2 00 00 00 00 02 2F 00 "
                                                        "02 14 00 03 00 00 00 00 02 2B 00"));
    Ask("43 02 04 00 00 00 00 04 00 00");
    EXPECT_EQ(Status(), sense::kInvalidFieldInCdb);

    Insert(sim::BlankDisc(MediumKind::CdRw));
    EXPECT_EQ(Slice(Ask("43 02 04 00 00 00 00 04 00 00"), 6, 9), Hex("C0 00 61 1A 42 00 4F 3B 4A"));
    Ask("43 00 00 00 00 00 00 04 00 00");
    EXPECT_EQ(Status(), sense::kInvalidFieldInCdb);
}

TEST_F(SimCdReading, SubChannelCarriesPositionsAndCodes) {
    // In a pregap the relative time counts down, so the first of 75 frames shows 74. Index 2
    // begins at 475, but that frame carries the ISRC; 476 shows the index, 101 frames (01:26) into
    // the track.
    const std::pair<int32_t, const char*> frames[] = {
        {299, "01 01 01 00 03 74 00 00 05 74"}, {300, "21 02 00 00 00 74 00 00 06 00"},
        {375, "21 02 01 00 00 00 00 00 07 00"}, {476, "21 02 02 00 01 26 00 00 08 26"},
        {425, "22 12 34 56 78 90 12 30 00 50"}, {475, "23 96 34 52 4C 24 00 00 10 25"},
    };
    for (const auto& [address, q] : frames) {
        const Bytes formatted = ReadCd(address, 0, 2);
        EXPECT_EQ(Slice(formatted, 0, 10), Hex(q)) << address;
        const Bytes raw = Slice(ReadCd(address, 0xF8, 1), 2352, 96);
        // Q is bit 6 of each raw byte, most significant bit first. Its last 16 bits, the CRC, are
        // inverted in the raw form but not in the formatted one.
        for (size_t bit = 0; bit < 96; ++bit)
            ASSERT_EQ(raw[bit] >> 6 & 1, (formatted[bit / 8] >> (7 - bit % 8) & 1) ^ (bit >= 80)) << address;
    }
    EXPECT_EQ(Slice(Ask("42 00 40 02 00 00 00 00 18 00"), 8, 3), Hex("80 31 32"));
    EXPECT_EQ(Slice(Ask("42 00 40 03 00 00 02 00 18 00"), 4, 7), Hex("03 32 02 00 80 55 53"));
    EXPECT_EQ(Ask("42 00 40 03 00 00 01 00 18 00").at(8), 0);
}

TEST_F(SimCdReading, FieldsAndSectorTypes) {
    constexpr int32_t kData = 12075;
    EXPECT_EQ(ReadCd(0, 0x10, 0, 1), Noise(2352));
    EXPECT_EQ(ReadCd(kData, 0x10, 0, 4), Noise(2048));
    EXPECT_EQ(ReadCd(kData, 0x60), Hex("02 43 00 02  00 00 08 00 00 00 08 00"));
    EXPECT_EQ(ReadCd(kData, 0xF8), Disc().RawSectors(kData, 1));
    EXPECT_EQ(Read(kData, 1), Noise(2048));

    m_drive.Disc().unreadable = {7};
    // The argument is evaluated first, so the command has run by the time Status() is asked.
    const auto status = [&](const Bytes&) { return Status(); };
    // 90h asks for sync and user data but skips the header between them.
    EXPECT_EQ(status(ReadCd(kData, 0x90)), sense::kInvalidFieldInCdb);
    EXPECT_EQ(status(ReadCd(kData, 0x10, 0, 2)), sense::kIllegalModeForTrack);
    EXPECT_EQ(status(Read(0, 1)), sense::kIllegalModeForTrack);
    EXPECT_EQ(status(ReadCd(7, 0xF8)), sense::kUnrecoveredReadError);
    EXPECT_EQ(status(ReadCd(675, 0xF8)), sense::kAddressOutOfRange);
    EXPECT_EQ(status(Read(kData + 299, 2)), sense::kAddressOutOfRange);
    EXPECT_EQ(Write(0, 1, Bytes(2048)), sense::kCannotWriteIncompatibleFormat);
}

} // namespace
} // namespace tessaly::test
