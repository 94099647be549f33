/*
 * Records simulated CD-Rs track-at-once, session-at-once and raw, and checks the resulting disc,
 * the addresses and the refusals. The usual order is to select write parameters, write blocks in
 * ascending order and flush; session-at-once needs a cue sheet before its first block, while raw
 * blocks bring the table of contents, positions and codes in their Q sub-channel. The raw tests
 * build their blocks from a finished source disc, which the recording must reproduce. Shortened
 * lead-ins run from -170 up to the pregap at -150.
 */
#include "recorder_fixture.h"

namespace tessaly::test {
namespace {

constexpr int32_t kLeadIn = -170;

/// The R-W symbols of four CD-Text packs.
Bytes Symbols(const Bytes& packs) {
    // Four 18-byte packs hold 576 bits, which fill 96 symbols of six bits. The top two bits of
    // each byte stay zero for P and Q.
    Bytes symbols(96);
    for (size_t bit = 0; bit < 96 * 6; ++bit)
        symbols[bit / 6] |= (packs.at(bit / 8) >> (7 - bit % 8) & 1) << (5 - bit % 6);
    return symbols;
}

/// Ten Q bytes with their CRC, in the 16-byte P-Q or the 96-byte P-W form.
Bytes SubChannel(Bytes q, size_t size) {
    uint16_t crc = 0;
    // A bitwise CRC-16 with polynomial 1021h, starting from zero, over the 80 bits of Q, most
    // significant bit first.
    for (size_t bit = 0; bit < 80; ++bit)
        crc = crc << 1 ^ ((crc >> 15 ^ q[bit / 8] >> (7 - bit % 8)) & 1 ? 0x1021 : 0);
    // The 96-byte form carries the CRC inverted, the 16-byte form plain. The long form then
    // spreads the first 12 bytes, Q and CRC, one bit per byte at position 6.
    q = Fields().Append(q).U16(size == 96 ? ~crc : crc).PadTo(16).Data();
    if (size == 16)
        return q;
    Bytes spread(96);
    for (size_t bit = 0; bit < 96; ++bit)
        spread[bit] = (q[bit / 8] >> (7 - bit % 8) & 1) << 6;
    return spread;
}

class SimCdRecording : public RecorderTest {
protected:
    SimCdRecording() { InsertBlank(); }

    // A short lead-in keeps the tests quick.
    void InsertBlank() {
        sim::Medium medium = sim::BlankDisc(MediumKind::CdR);
        medium.leadInStart = kLeadIn;
        Insert(medium);
    }

    Sense SendCueSheet(std::string_view entries) {
        const Bytes sheet = Hex(entries);
        return Send(Fields().U8(0x5D).Zeros(5).U24(sheet.size()).U8(0).Data(), sheet);
    }

    // Sends whole blocks in commands of at most 25 and returns the sense of the first refusal; the
    // commands before it have been accepted by then. 320 blocks take 13 commands, the last with
    // 20.
    Sense WriteAll(int32_t address, size_t blockSize, const Bytes& data) {
        for (size_t done = 0, total = data.size() / blockSize; done < total; done += 25) {
            const size_t count = std::min<size_t>(25, total - done);
            const Sense result =
                Write(address + done, count, Slice(data, done * blockSize, count * blockSize));
            if (result != kGood)
                return result;
        }
        return kGood;
    }
};

TEST_F(SimCdRecording, TrackAtOnceLinksTracksAndSessions) {
    const Bytes data = Noise(10 * 2048);
    // Write type 1 is track-at-once, C4h a data track with a further session allowed, and 8
    // selects blocks of 2048 bytes.
    ASSERT_EQ(SelectWriteParameters(1, 0xC4, 8), kGood);
    EXPECT_EQ(Write(1, 10, data), sense::kInvalidAddressForWrite);
    // Ten blocks of data do not match a count of nine. Neither refused write touches the disc.
    EXPECT_EQ(Write(0, 9, data), sense::kInvalidFieldInCdb);
    EXPECT_TRUE(Disc().IsBlank());
    ASSERT_EQ(Write(0, 10, data), kGood);
    EXPECT_EQ(Write(0, 10, data), sense::kInvalidAddressForWrite);
    EXPECT_EQ(SelectWriteParameters(1, 0xC0, 0), sense::kCommandSequenceError);
    ASSERT_EQ(Flush(), kGood);
    EXPECT_EQ(Close(1, 1), kGood);
    EXPECT_EQ(Close(1, 2), sense::kInvalidFieldInCdb);
    // Ten blocks are padded to the minimum track of 300; two run-out blocks and a pregap of 150
    // follow, so the next track starts at 452.
    EXPECT_EQ(NextWritable(), 300 + 2 + 150);
    EXPECT_EQ(DiscInformation().at(2), 0x05);

    ASSERT_EQ(Close(2), kGood);
    // The session ends at 302; 6750 blocks of lead-out, 4500 of lead-in and 150 of pregap make up
    // the 11400.
    EXPECT_EQ(NextWritable(), 302 + 11400);
    ASSERT_EQ(SelectWriteParameters(1, 0x00, 8), kGood);
    EXPECT_EQ(Write(11702, 10, data), sense::kIllegalModeForTrack);
    ASSERT_EQ(SelectWriteParameters(1, 0x00, 0), kGood);
    ASSERT_EQ(Write(11702, 1, Noise(2352, 2)), kGood);
    // With the multi-session bits at 0, closing the session finalizes the disc. The open track is
    // closed along with it.
    ASSERT_EQ(Close(2), kGood);

    EXPECT_EQ(Slice(DiscInformation(), 2, 5), Hex("0E 01 02 02 02"));
    // A third session would have its first track here: 12004 plus 2250 of lead-out, 4500 of
    // lead-in and 150 of pregap.
    EXPECT_EQ(Write(18904, 1, Bytes(2352)), sense::kInvalidAddressForWrite);
    EXPECT_EQ(Read(0, 10), data);
    EXPECT_EQ(Read(299, 1), Bytes(2048));
    Read(300, 1);
    EXPECT_EQ(Status(), sense::kUnrecoveredReadError);
    EXPECT_EQ(Disc().TrackData(2), Noise(2352, 2));
}

TEST_F(SimCdRecording, RefusesToWritePastTheEnd) {
    // Two of the 322 blocks are kept for the run-out, so 320 can take data.
    Insert(sim::BlankDisc(MediumKind::CdR, 322));
    EXPECT_EQ(WriteAll(0, 2048, Bytes(320 * 2048)), kGood);
    EXPECT_EQ(Write(320, 1, Bytes(2048)), sense::kAddressOutOfRange);
}

TEST_F(SimCdRecording, ATestWriteLeavesNoTraceUnlessTheDriveHasNoTestMode) {
    const sim::Medium before = Disc();
    ASSERT_EQ(SelectWriteParameters(0x11, 4, 8), kGood);
    ASSERT_EQ(Write(0, 1, Noise(2048)), kGood);
    EXPECT_EQ(Write(0, 1, Noise(2048)), sense::kInvalidAddressForWrite);
    EXPECT_EQ(Flush(), kGood);
    EXPECT_EQ(Close(2), kGood);
    EXPECT_EQ(NextWritable(), 0);
    EXPECT_TRUE(Disc() == before);

    // Without a test mode the drive still accepts the test bit, but records for real.
    m_drive.Options().testWrite = false;
    ASSERT_EQ(SelectWriteParameters(0x11, 4, 8), kGood);
    ASSERT_EQ(Write(0, 1, Noise(2048)), kGood);
    EXPECT_FALSE(Disc() == before);
}

TEST_F(SimCdRecording, SessionAtOnceRecordsWhatTheCueSheetAnnounced) {
    // Each entry has eight bytes; a position entry ends in data form, copy bits and a time, while
    // MCN and ISRC fill two entries each with characters. Times less 150 frames give addresses:
    // track 1 at 0, the pregap of track 2 at 2, its start at 3, index 2 at 4 and the lead-out at
    // 5.
    constexpr std::string_view kSheet = "02 31 32 33 34 35 36 37  02 38 39 30 31 32 33 00 "
                                        "01 00 00 41 00 00 00 00 "
                                        "41 01 00 14 00 00 00 00  41 01 01 10 00 00 02 00 "
                                        "03 02 55 53 41 42 43 32  03 02 34 30 30 30 30 31 "
                                        "21 02 00 00 00 00 02 02  21 02 01 00 00 00 02 03 "
                                        "21 02 02 00 00 00 02 04  01 AA 01 01 00 00 02 05";
    EXPECT_EQ(SendCueSheet(kSheet), sense::kCommandSequenceError);
    ASSERT_EQ(SelectWriteParameters(2, 0, 0), kGood);
    EXPECT_EQ(NextWritable(), -150);
    EXPECT_EQ(Write(-150, 1, Bytes(2352)), sense::kCommandSequenceError);
    ASSERT_EQ(SendCueSheet(kSheet), kGood) << m_drive.Refusals();

    // Form 41h in the lead-in entry makes the host supply the R-W data: 20 blocks of 96 bytes,
    // each repeating the same four packs.
    const Bytes packs = sim::MakeCdText({{0x80, {"D", "One", "Two"}}});
    for (int32_t address = kLeadIn; address < -150; ++address)
        ASSERT_EQ(Write(address, 1, Symbols(packs)), kGood);
    // Form 14h leaves the first pregap to the drive, so the next block expected is 0.
    EXPECT_EQ(Write(-150, 1, Bytes(2048)), sense::kInvalidAddressForWrite);
    EXPECT_EQ(Write(0, 2, Bytes(2 * 2352)), sense::kInvalidFieldInCdb);
    const Bytes blocks = Noise(2 * 2048 + 3 * 2352);
    EXPECT_EQ(Write(0, 6, Bytes(blocks.size() + 2352)), sense::kAddressOutOfRange);
    // One command crosses from data to audio: blocks 0 and 1 have 2048 bytes, 2 to 4 have 2352.
    ASSERT_EQ(Write(0, 5, blocks), kGood);
    EXPECT_EQ(Close(2), sense::kCommandSequenceError);
    // The flush itself completes the session; an explicit close is refused before it.
    ASSERT_EQ(Flush(), kGood);

    EXPECT_TRUE(Disc().finalized);
    EXPECT_EQ(Disc().UserData(0, 5), blocks);
    EXPECT_EQ(Disc().mcn, "1234567890123");
    EXPECT_EQ(Disc().cdTextPacks, packs);
    // Further indexes are kept relative to the track start, so index 2 is 4 - 3 = 1.
    const sim::RecordedTrack expected{.number = 2,
                                      .start = 3,
                                      .pregap = 1,
                                      .length = 2,
                                      .control = 2,
                                      .mode = sim::DataMode::Audio,
                                      .isrc = "USABC2400001",
                                      .indexes = {1},
                                      .closed = true};
    EXPECT_TRUE(Disc().tracks.at(1) == expected);
}

TEST_F(SimCdRecording, RefusesUnsoundCueSheets) {
    ASSERT_EQ(SelectWriteParameters(2, 0, 0), kGood);
    const std::string leadIn = "01 00 00 01 00 00 00 00 ";
    const std::string track = "01 01 00 00 00 00 00 00  01 01 01 00 00 00 02 00 ";
    const std::string leadOut = "01 AA 01 01 00 00 10 00 ";
    // The sound sheet comes first, so the refusals below are due to what each sheet changes. No
    // block is written in between, so another sheet can still be sent.
    EXPECT_EQ(SendCueSheet(leadIn + track + leadOut), kGood);
    for (const std::string& sheet : {
             track + leadOut, leadIn + track, leadIn + leadOut, leadIn + track + leadOut + leadOut,
             leadIn + "01 01 01 00 00 00 02 00 " + leadOut,         // no first pregap
             leadIn + track + "01 03 01 00 00 00 08 00 " + leadOut, // a track is skipped
             leadIn + track + "01 02 00 00 00 00 08 00 " + leadOut, // no index 1
             leadIn + track + "01 02 01 00 00 00 01 00 " + leadOut, // time runs back
             leadIn + track + "01 02 01 00 00 00 08 4B " + leadOut, // frame 75
             leadIn + track + "01 02 01 10 00 00 08 00 " + leadOut, // data in an audio track
             leadIn + track + "01 02 01 05 00 00 08 00 " + leadOut, // no data form
             leadIn + track + "01 AA 01 00 00 00 10 00",            // a lead-out from the host
             leadIn + track + "01 AA 01 01 00 50 00 00",            // 80 minutes
         }) {
        EXPECT_EQ(SendCueSheet(sheet), sense::kInvalidFieldInParameters) << sheet;
    }
}

TEST_F(SimCdRecording, AnEarlyFlushSpoilsTheDisc) {
    ASSERT_EQ(SelectWriteParameters(2, 0, 0), kGood);
    // The sheet announces blocks 0 and 1, but the flush comes after one. It reports success all
    // the same; the loss shows as damage and a missing session.
    ASSERT_EQ(SendCueSheet("01 00 00 01 00 00 00 00  01 01 00 01 00 00 00 00 "
                           "01 01 01 00 00 00 02 00  01 AA 01 01 00 00 02 02"),
              kGood);
    ASSERT_EQ(Write(0, 1, Noise(2352)), kGood);
    ASSERT_EQ(Flush(), kGood);
    EXPECT_FALSE(Disc().damage.empty());
    EXPECT_TRUE(Disc().sessions.empty());
    ASSERT_EQ(SelectWriteParameters(1, 0, 0), kGood);
    EXPECT_EQ(Write(0, 1, Noise(2352)), sense::kInvalidAddressForWrite);
}

/// A data track at 0 and an audio track at 12 with a pregap of 2; the lead-out at 20.
class SimRawRecording : public SimCdRecording {
protected:
    static constexpr int32_t kEnd = 20 + 6750;

    // Gives Q for one block. The lead-in repeats the table of contents from -170 on, so its 20
    // blocks hold five entries four times. Blocks 5 and 15 carry the MCN and the ISRC, which keep
    // just the frame of the absolute time: 15 + 150 is 165, or 02:15.
    Bytes QAt(int32_t address) const {
        if (address < -150)
            return Hex(m_toc[(address - kLeadIn) % m_toc.size()]);
        if (address == 5)
            return Hex("42 12 34 56 78 90 12 30 00 05");
        if (address == 15) // U, S, A, B and C are 25h, 23h, 11h, 12h and 13h
            return Hex("03 96 34 52 4C 24 00 00 10 15");
        Fields q;
        q.Append(Hex(address < 0    ? "41 01 00"
                     : address < 10 ? "41 01 01"
                     : address < 12 ? "01 02 00"
                     : address < 20 ? "01 02 01"
                                    : "01 AA 01"));
        // The relative time stays zero, and the recording is accepted with it. The absolute time
        // has to match the address: block 20 gives 00:02:20.
        return q.Zeros(4).Append(sim::cd::ToBcd(sim::cd::AddressToMsf(address))).Data();
    }

    // A raw block is a 2352-byte sector followed by its sub-channel. Data sectors are sent
    // scrambled and audio as it is; outside blocks 0 to 19 the sector is zeros.
    Bytes Block(int32_t address, size_t subChannelSize) const {
        sim::cd::Sector sector{};
        if (address >= 0 && address < 20)
            sector = m_source.SectorAt(address);
        if (address >= 0 && address < 10)
            sim::cd::Scramble(sector);
        Bytes subChannel = SubChannel(QAt(address), subChannelSize);
        // The CD-Text symbols use bits 0 to 5 and Q uses bit 6, so an OR merges them. The 16-byte
        // form has no room for them.
        if (address < -150 && subChannelSize == 96)
            std::ranges::transform(subChannel, Symbols(m_source.cdTextPacks), subChannel.begin(),
                                   std::bit_or());
        return Fields().Append(sector).Append(subChannel).Data();
    }

    Sense WriteRange(int32_t begin, int32_t end, size_t subChannelSize = 96) {
        Fields blocks;
        for (int32_t address = begin; address < end; ++address)
            blocks.Append(Block(address, subChannelSize));
        return WriteAll(begin, 2352 + subChannelSize, blocks.Data());
    }

    // A0h and A1h name the first and last track, A2h the lead-out at 00:02:20, address 20; the
    // other two place the tracks at 0 and 12. These times must agree with m_source and QAt().
    std::vector<const char*> m_toc = {"41 00 A0 00 00 00 00 01 00 00", "01 00 A1 00 00 00 00 02 00 00",
                                      "01 00 A2 00 00 00 00 00 02 20", "41 00 01 00 00 00 00 00 02 00",
                                      "01 00 02 00 00 00 00 00 02 12"};
    const sim::Medium m_source =
        sim::MakeCd({{{sim::SectorFormat::Mode1, Noise(10 * 2048)},
                      {sim::SectorFormat::Audio, Noise(8 * 2352, 2), 2, "USABC2400001"}},
                     "1234567890123",
                     sim::MakeCdText({{0x80, {"D", "One", "Two"}}})});
};

TEST_F(SimRawRecording, DerivesTheSessionFromTheSubChannel) {
    for (size_t size : {16, 96}) {
        InsertBlank();
        ASSERT_EQ(SelectWriteParameters(3, 0, size == 16 ? 1 : 3), kGood);
        ASSERT_EQ(WriteRange(kLeadIn, kEnd, size), kGood) << m_drive.Refusals();
        ASSERT_EQ(Flush(), kGood);
        EXPECT_TRUE(Disc().finalized);
        EXPECT_TRUE(Disc().tracks == m_source.tracks);
        EXPECT_EQ(Disc().mcn, m_source.mcn);
        EXPECT_EQ(Disc().CdText(2), size == 96 ? "Two" : "");
        EXPECT_TRUE(SameBytes(Disc().RawSectors(0, 20), m_source.RawSectors(0, 20)));
    }
}

TEST_F(SimRawRecording, RefusesAWrongSubChannelAndCannotReadAWrongSector) {
    ASSERT_EQ(SelectWriteParameters(3, 0, 3), kGood);
    EXPECT_EQ(WriteRange(-150, -149), sense::kInvalidAddressForWrite);
    ASSERT_EQ(WriteRange(kLeadIn, 0), kGood);

    Bytes wrongCrc = Block(0, 96);
    wrongCrc.back() ^= 0x40;
    EXPECT_EQ(Write(0, 1, wrongCrc), sense::kInvalidFieldInParameters);
    EXPECT_EQ(Write(0, 1, Block(1, 96)), sense::kInvalidFieldInParameters);
    // CRC and time are right here, but index 0 stands where the table of contents starts track 1.
    EXPECT_EQ(
        Write(0, 1, Fields().Zeros(2352).Append(SubChannel(Hex("41 01 00 00 00 00 00 00 02 00"), 96)).Data()),
        sense::kInvalidFieldInParameters);

    int32_t address = 0;
    // The flipped bit is in the main channel and leaves Q intact, so the write is accepted and the
    // damage appears on reading. Block 3 is the undamaged comparison.
    for (size_t damaged : {3, 14, 100}) { // sync, address, data
        Bytes block = Block(address, 96);
        block[damaged] ^= 1;
        ASSERT_EQ(Write(address++, 1, block), kGood);
    }
    ASSERT_EQ(WriteRange(address, kEnd), kGood);
    ASSERT_EQ(Flush(), kGood);
    for (int32_t at = 0; at <= 3; ++at)
        EXPECT_EQ(Read(at, 1).size(), at == 3 ? 2048U : 0U) << at;
}

TEST_F(SimRawRecording, ATrueB0PointerLeavesTheDiscOpen) {
    // Behind the lead-out at 20: 6750 blocks of lead-out and 4500 of lead-in, so the next program area
    // is at 11270, or 02:32:20; the last lead-out can start at 30000, or 06:42:00. B0's zero byte counts
    // the mode 5 pointers; C0 names the first lead-in, at -170 or 99:59:55.
    constexpr const char* kFirstLeadIn = "05 00 C0 00 00 00 00 99 59 55";
    const struct {
        std::vector<const char*> pointers;
        Sense sense;
        bool open;
    } rows[] = {
        {{"05 00 B0 02 32 20 02 06 42 00", kFirstLeadIn}, kGood, true},
        {{"05 00 B0 FF FF FF 02 06 42 00", kFirstLeadIn}, kGood, false},
        {{"05 00 B0 02 32 21 02 06 42 00", kFirstLeadIn}, sense::kInvalidFieldInParameters, false},
        {{"05 00 B0 02 32 20 02 06 42 01", kFirstLeadIn}, sense::kInvalidFieldInParameters, false},
        {{"05 00 B0 02 32 20 01 06 42 00", kFirstLeadIn}, sense::kInvalidFieldInParameters, false},
        {{"05 00 B0 02 32 20 01 06 42 00"}, sense::kInvalidFieldInParameters, false},
        {{"05 00 B0 02 32 20 02 06 42 00", "05 00 C0 00 00 00 00 99 59 56"},
         sense::kInvalidFieldInParameters,
         false},
        {{kFirstLeadIn}, sense::kInvalidFieldInParameters, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pointers.front());
        sim::Medium blank = sim::BlankDisc(MediumKind::CdR, 30'000);
        blank.leadInStart = kLeadIn;
        Insert(blank);
        const size_t entries = m_toc.size();
        // With two more entries the cycle is seven long, and the 20 lead-in blocks still hold it
        // more than twice. The resize below restores the list for the next row.
        m_toc.insert(m_toc.end(), row.pointers.begin(), row.pointers.end());
        ASSERT_EQ(SelectWriteParameters(3, 0, 3), kGood);
        EXPECT_EQ(WriteRange(kLeadIn, kEnd), row.sense);
        // A longer lead-out would reach into the next lead-in.
        if (row.open) {
            EXPECT_EQ(WriteRange(kEnd, kEnd + 1), sense::kAddressOutOfRange);
        }
        ASSERT_EQ(Flush(), kGood);
        EXPECT_EQ(Disc().sessions.size(), row.sense == kGood ? 1u : 0u);
        EXPECT_EQ(Disc().finalized, row.sense == kGood && !row.open);
        m_toc.resize(entries);
    }
}

TEST_F(SimRawRecording, AShortLeadOutLeavesNoSession) {
    ASSERT_EQ(SelectWriteParameters(3, 0, 3), kGood);
    // Blocks 20 to 99 make 80 blocks of lead-out instead of 6750.
    ASSERT_EQ(WriteRange(kLeadIn, 100), kGood);
    ASSERT_EQ(Flush(), kGood);
    EXPECT_TRUE(Disc().sessions.empty());
    EXPECT_FALSE(Disc().damage.empty());
}

} // namespace
} // namespace tessaly::test
