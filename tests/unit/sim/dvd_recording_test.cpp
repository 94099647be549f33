/*
 * Takes simulated DVD, BD and HD DVD media through reserving, formatting, writing and closing, and
 * checks the sense codes and the disc afterwards. What a medium accepts depends on its state, so
 * several tests send a command that is refused, change the state and send it again. Selected write
 * parameters outlast a change of medium, which the test over three sequential media relies on.
 */
#include "recorder_fixture.h"

namespace tessaly::test {
namespace {

class SimDvdRecording : public RecorderTest {
protected:
    // The bytes repeat from call to call, and a longer run begins with the shorter one; the
    // comparisons after partial overwrites depend on this.
    Sense WriteNoise(int32_t address, size_t count) { return Write(address, count, Noise(count * 2048)); }
    Sense Reserve(uint32_t blocks) { return Send(Fields().U8(0x53).Zeros(4).U32(blocks).U8(0).Data()); }

    Sense Format(uint8_t type, uint32_t blocks, uint32_t parameter) {
        // The header announces one 8-byte descriptor: block count, format type in the upper six
        // bits of a byte, and a 24-bit parameter.
        return Send("04 11 00 00 00 00",
                    Fields().U32(0x00820008).U32(blocks).U8(type << 2).U24(parameter).Data());
    }

    Sense SendLayerSplit(uint32_t blocks) {
        // The leading 10 leaves out the two bytes of the length field; 12 are sent.
        return Send("BF 00 00 00 00 00 00 20 00 0C 00 00", Fields().U16(10).Zeros(6).U32(blocks).Data());
    }
};

TEST_F(SimDvdRecording, SequentialMediaPadCloseAndFinalize) {
    const struct {
        MediumKind kind;
        int32_t padded;
        Sense finalizeCompatibly;
    } cases[] = {{MediumKind::DvdPlusR, 16, kGood},
                 {MediumKind::BdR, 32, sense::kInvalidFieldInCdb},
                 {MediumKind::HdDvdR, 32, sense::kInvalidFieldInCdb}};
    ASSERT_EQ(SelectWriteParameters(0x10, 5, 8), kGood); // these media have no test mode
    for (const auto& c : cases) {
        Insert(sim::BlankDisc(c.kind));
        EXPECT_EQ(WriteNoise(16, 1), sense::kInvalidAddressForWrite);
        ASSERT_EQ(WriteNoise(0, 5), kGood);
        EXPECT_EQ(WriteNoise(0, 5), sense::kInvalidAddressForWrite);
        ASSERT_EQ(Flush(), kGood);
        // The flush pads five blocks to a full unit of 16 or 32. The padding counts toward the
        // capacity read below, though not toward TrackData().
        EXPECT_EQ(NextWritable(), c.padded);
        // Unlike on a CD, the session cannot be closed while its track is open.
        EXPECT_EQ(Close(2), sense::kIncompleteTrackInSession);
        ASSERT_EQ(Close(1, 1), kGood);
        ASSERT_EQ(Close(2), kGood);
        EXPECT_EQ(Slice(DiscInformation(), 2, 5), Hex("01 01 02 02 02"));
        EXPECT_EQ(Close(5), c.finalizeCompatibly);
        ASSERT_EQ(Close(6), kGood);
        EXPECT_EQ(Slice(DiscInformation(), 2, 5), Hex("0E 01 01 01 01"));
        EXPECT_EQ(Disc().TrackData(1), Noise(5 * 2048));
        EXPECT_EQ(GetNumber(Ask("25 00 00 00 00 00 00 00 00 00"), 0, 4), c.padded - 1U);
    }
}

TEST_F(SimDvdRecording, DiscAtOnceTakesExactlyTheReservation) {
    Insert(sim::BlankDisc(MediumKind::DvdR, 64));
    EXPECT_EQ(Reserve(20), sense::kIllegalModeForTrack);
    ASSERT_EQ(SelectWriteParameters(2, 5, 8), kGood);
    EXPECT_EQ(WriteNoise(0, 16), sense::kCommandSequenceError);
    EXPECT_EQ(Reserve(65), sense::kInvalidFieldInCdb);
    ASSERT_EQ(Reserve(20), kGood);
    EXPECT_EQ(WriteNoise(0, 21), sense::kAddressOutOfRange);
    ASSERT_EQ(WriteNoise(0, 20), kGood);
    ASSERT_EQ(Flush(), kGood);
    EXPECT_TRUE(Disc().finalized);
    EXPECT_EQ(Read(0, 20), Noise(20 * 2048));
}

TEST_F(SimDvdRecording, ReservedTracksInATestWriteAndForReal) {
    Insert(sim::BlankDisc(MediumKind::DvdR));
    // The test round comes first and leaves the disc blank, so the real one can reserve the same
    // tracks again.
    for (bool test : {true, false}) {
        ASSERT_EQ(SelectWriteParameters(test ? 0x10 : 0x00, 0xC5, 8), kGood);
        ASSERT_EQ(Reserve(10), kGood);
        ASSERT_EQ(Reserve(16), kGood);
        // The reservation of 10 is rounded up to 16 and another 16 blocks separate the tracks, so
        // track 2 starts at 20h, or 32, with 10h blocks free.
        EXPECT_EQ(Slice(TrackInformation(2), 6, 14), Hex("E1 01 00 00 00 20 00 00 00 20 00 00 00 10"));
        EXPECT_EQ(WriteNoise(0, 17), sense::kAddressOutOfRange);
        ASSERT_EQ(WriteNoise(0, 10), kGood);
        EXPECT_EQ(Close(2), sense::kIncompleteTrackInSession);
        ASSERT_EQ(WriteNoise(32, 16), kGood);
        ASSERT_EQ(Close(2), kGood);
        EXPECT_EQ(Disc() == sim::BlankDisc(MediumKind::DvdR), test);
    }
    EXPECT_FALSE(Disc().finalized);
    EXPECT_EQ(Disc().TrackData(2), Noise(16 * 2048));
}

TEST_F(SimDvdRecording, DvdRwGoesThroughItsFormatStates) {
    Insert(sim::BlankDisc(MediumKind::DvdRwSequential));
    EXPECT_EQ(Format(0x13, 0, 16), sense::kInvalidFieldInParameters);
    // Type 15h turns the sequential disc into a restricted overwrite one, which takes whole units
    // of 16 from block 0 on.
    ASSERT_EQ(Format(0x15, 0, 16), kGood);
    EXPECT_EQ(Disc().kind, MediumKind::DvdRwRestricted);
    EXPECT_EQ(WriteNoise(0, 15), sense::kInvalidAddressForWrite);
    EXPECT_EQ(WriteNoise(16, 16), sense::kInvalidAddressForWrite);
    ASSERT_EQ(WriteNoise(0, 32), kGood);
    ASSERT_EQ(Close(2), kGood);
    EXPECT_EQ(Slice(TrackInformation(1), 16, 12), Hex("00 00 00 00  00 00 00 10  00 00 00 20"));
    EXPECT_EQ(WriteNoise(16, 16), kGood);
    // Closing fixed the end at 32: blocks below it can be overwritten, but none added. Type 13h
    // lets the disc grow again and keeps its data.
    EXPECT_EQ(WriteNoise(32, 16), sense::kAddressOutOfRange);
    ASSERT_EQ(Format(0x13, 0, 16), kGood);
    EXPECT_EQ(WriteNoise(32, 16), kGood);
    EXPECT_EQ(Read(0, 16), Noise(16 * 2048));

    // After this quick blanking the disc takes disc-at-once but not incremental writing, type 0,
    // which a fully blank one accepts in the next test.
    ASSERT_EQ(Send("A1 01 00 00 00 00 00 00 00 00 00 00"), kGood);
    EXPECT_EQ(Disc().kind, MediumKind::DvdRwSequential);
    EXPECT_EQ(SelectWriteParameters(0, 5, 8), sense::kInvalidFieldInParameters);
    ASSERT_EQ(SelectWriteParameters(2, 5, 8), kGood);
    EXPECT_EQ(Reserve(16), kGood);
}

TEST_F(SimDvdRecording, WriteParametersThatTheMediumCannotTakeAreRefusedWhenSelected) {
    constexpr uint8_t kTestWrite = 0x10;
    // The test bit is combined with the write type in the low bits. The refused rows use a write
    // or block type that the medium does not take, such as track-at-once on DVD-R.
    const struct {
        MediumKind kind;
        uint8_t writeType;
        uint8_t blockType;
        bool accepted;
    } rows[] = {
        {MediumKind::CdR, kTestWrite | 1, 8, true},
        {MediumKind::CdRw, kTestWrite | 3, 1, true},
        {MediumKind::DvdR, kTestWrite | 2, 8, true},
        {MediumKind::DvdRwSequential, kTestWrite, 8, true},
        {MediumKind::DvdR, 1, 8, false},
        {MediumKind::DvdR, 2, 10, false},
        {MediumKind::DvdPlusR, kTestWrite | 2, 8, false},
        {MediumKind::DvdRwRestricted, kTestWrite, 8, false},
        {MediumKind::BdRe, kTestWrite | 2, 8, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(&row - rows);
        Insert(sim::BlankDisc(row.kind));
        EXPECT_EQ(SelectWriteParameters(row.writeType, 4, row.blockType),
                  row.accepted ? kGood : sense::kInvalidFieldInParameters);
    }
}

TEST_F(SimDvdRecording, DvdPlusRwFormatsInTheBackground) {
    Insert(sim::BlankDisc(MediumKind::DvdPlusRw));
    // 2 means the format is running, 1 that it was interrupted, as closing does below.
    const auto formatStatus = [&] { return DiscInformation().at(7) & 3; };
    EXPECT_EQ(WriteNoise(0, 1), sense::kMediumNotFormatted);
    // Parameter 1 resumes a format, so it is refused before one has begun.
    EXPECT_EQ(Format(0x26, 0xFFFFFFFF, 1), sense::kCommandSequenceError);
    ASSERT_EQ(Format(0x26, 0xFFFFFFFF, 0), kGood);
    EXPECT_EQ(formatStatus(), 2);
    ASSERT_EQ(WriteNoise(2'200'001, 3), kGood); // beyond 4 GiB
    ASSERT_EQ(Close(2), kGood);
    EXPECT_EQ(formatStatus(), 1);
    ASSERT_EQ(Format(0x26, 0xFFFFFFFF, 1), kGood);
    EXPECT_EQ(Read(2'200'001, 3), Noise(3 * 2048));
    // The disc has 2295104 blocks, so the first of these two is the last one.
    EXPECT_EQ(WriteNoise(2'295'103, 2), sense::kAddressOutOfRange);
}

TEST_F(SimDvdRecording, BdReShowsItsSpareAreas) {
    Insert(sim::BlankDisc(MediumKind::BdRe));
    EXPECT_EQ(Slice(Ask("AD 01 00 00 00 00 00 00 01 00 00 00"), 12, 5), Hex("42 44 57 01 10"));
    Ask("AD 00 00 00 00 00 00 00 01 00 00 00");
    EXPECT_EQ(Status(), sense::kCannotReadIncompatibleFormat);
    // 12219392 blocks are the whole disc. 11826176 leaves 393216 as spare area, which is the 12288
    // clusters of 32 read back below; type 31h goes without spares and opens all blocks.
    EXPECT_EQ(Format(0x30, 12'219'392, 0), sense::kInvalidFieldInParameters);
    ASSERT_EQ(Format(0x30, 11'826'176, 0), kGood);
    EXPECT_EQ(GetNumber(Ask("AD 01 00 00 00 00 00 08 01 00 00 00"), 44, 4), 12288U);
    EXPECT_EQ(WriteNoise(11'826'176, 1), sense::kAddressOutOfRange);
    ASSERT_EQ(Format(0x31, 12'219'392, 2048), kGood);
    EXPECT_EQ(WriteNoise(11'826'176, 1), kGood);
}

TEST_F(SimDvdRecording, TheLayerSplitIsSetOnceAndBoundsTheDisc) {
    Insert(sim::BlankDisc(MediumKind::DvdPlusRDl));
    constexpr std::string_view kReadSplit = "AD 00 00 00 00 00 00 20 00 20 00 00";
    EXPECT_EQ(Ask(kReadSplit), Hex("00 0A 00 00 00 00 00 00 00 1F D8 00"));
    // The split must be a multiple of 16, which 24 is not, and 1FD810h lies above the default of
    // 1FD800h.
    EXPECT_EQ(SendLayerSplit(24), sense::kInvalidFieldInParameters);
    EXPECT_EQ(SendLayerSplit(0x1FD810), sense::kInvalidFieldInParameters);
    ASSERT_EQ(SendLayerSplit(16), kGood);
    EXPECT_EQ(Ask(kReadSplit), Hex("00 0A 00 00 80 00 00 00 00 00 00 10"));
    EXPECT_EQ(SendLayerSplit(16), sense::kInvalidFieldInParameters);
    // Layer 0 runs from 030000h to 03000Fh, 16 blocks; FCFFFFh is the bitwise complement of
    // 030000h. Two such layers give the 32 blocks written below.
    EXPECT_EQ(Slice(Ask("AD 00 00 00 00 00 00 00 00 20 00 00"), 4, 16),
              Hex("E1 0F 32 00  00 03 00 00  00 FC FF FF  00 03 00 0F"));
    ASSERT_EQ(WriteNoise(0, 32), kGood);
    EXPECT_EQ(WriteNoise(32, 1), sense::kAddressOutOfRange);
}

TEST_F(SimDvdRecording, AResetLosesWhatWasWrittenSinceTheLastFlush) {
    Insert(sim::FormattedDisc(MediumKind::DvdPlusRw));
    ASSERT_EQ(Write(0, 2, Noise(2 * 2048)), kGood);
    ASSERT_EQ(Flush(), kGood);
    ASSERT_EQ(Write(2, 2, Noise(2 * 2048, 2)), kGood);
    // Locks the medium in; the reset has to undo this as well.
    ASSERT_EQ(Send("1E 00 00 00 01 00"), kGood);
    m_drive.PowerOnReset();
    EXPECT_EQ(Send("00 00 00 00 00 00"), sense::kPowerOnOrReset);
    // The resize adds zeros, which is how the two unflushed blocks read after the reset.
    Bytes flushed = Noise(2 * 2048);
    flushed.resize(4 * 2048);
    EXPECT_EQ(Disc().UserData(0, 4), flushed);
    EXPECT_FALSE(m_drive.IsLocked());
}

TEST_F(SimDvdRecording, ALongWriteInProgressMustBeSentAgain) {
    Insert(sim::BlankDisc(MediumKind::DvdPlusR));
    m_drive.Options().longWriteEvery = 1;
    ASSERT_EQ(WriteNoise(0, 1), kGood);
    // The refused write stores nothing: block 1 is still next, and the same command then succeeds.
    EXPECT_EQ(WriteNoise(1, 1), sense::kLongWriteInProgress);
    EXPECT_EQ(WriteNoise(1, 1), kGood);
}

} // namespace
} // namespace tessaly::test
