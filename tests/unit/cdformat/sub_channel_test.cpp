/*
 * Checks sub-channel frames in both their forms, the 16-byte PQ and the 96-byte PW, along with the
 * CRC that seals them, the packing of R to W symbols and the Q frames made from a table. Most
 * tests set fields, then compare the raw bytes; QOf brings both forms down to the same 12 bytes of
 * Q, so that one expected string can be written for either.
 */
#include "cdformat/sub_channel.h"

#include "cdformat/crc16.h"
#include "cdformat/q_records.h"
#include "cdformat/rw_symbols.h"
#include "support/test_data.h"

namespace tessaly::test {
namespace {

// The 16-byte form holds Q packed in its first 12 bytes. The other spreads it over bit 6 of 96
// bytes, highest bit first: byte 9 gives bit 6 of q[1].
Bytes QOf(CSubChannel& frame) {
    const ByteSpan data = frame.GetData();
    if (data.size() == 16)
        return {data.begin(), data.begin() + 12};
    Bytes q(12);
    for (size_t bit = 0; bit < 96; ++bit)
        q[bit / 8] |= static_cast<uint8_t>((data[bit] >> 6 & 1) << (7 - bit % 8));
    return q;
}

TEST(Crc16, ChecksAndRepairsOneBit) {
    EXPECT_EQ(CRC16(AsBytes("abc")), 0x9DD6);
    // The message followed by its own CRC gives a CRC of 0; with one wrong bit, the remainder
    // tells which one to flip.
    const Bytes good = Hex("61 62 63 9D D6");
    Bytes bytes = Hex("61 72 63 9D D6");
    EXPECT_EQ(CRC16Correct(bytes, CRC16(bytes)), 0);
    EXPECT_EQ(bytes, good);
    // Two bits are wrong now, 0x61 to 0x60 and 0x62 to 0x72. The repair must give up and leave the
    // bytes untouched.
    bytes = Hex("60 72 63 9D D6");
    EXPECT_NE(CRC16Correct(bytes, CRC16(bytes)), 0);
    EXPECT_EQ(bytes, Hex("60 72 63 9D D6"));
}

TEST(SubChannel, BothFormsCarryTheSamePositionButTheirOwnCrc) {
    CPQSubChannel16 pq;
    CPWSubChannel96 pw;
    for (CSubChannel* frame : std::initializer_list<CSubChannel*>{&pq, &pw}) {
        frame->SetTrackNumber(1);
        frame->SetIndex(1);
        frame->SetAbsoluteTime({0, 2, 0});
        frame->SetPFlag(true);
        frame->ComputeCRC();
        const auto copy = frame->CreateFromData(frame->GetData());
        EXPECT_TRUE(copy->CheckCRC() && copy->IsValid());
        // Frames run from 0 to 74, so 75 is out of range, and the change also makes the stored CRC
        // stale.
        copy->SetFrame(75);
        EXPECT_FALSE(copy->CheckCRC() || copy->IsValid());
        // A frame marked as having no CRC passes the check whatever its bytes hold.
        copy->SetHasCRC(false);
        EXPECT_TRUE(copy->CheckCRC());
    }
    // The PQ form keeps the CRC plain, A5 D7, and the PW form inverts it to 5A 28. The final 80 is
    // the P flag.
    EXPECT_TRUE(SameBytes(pq.GetData(), Hex("01 01 01 00 00 00 00 00 02 00 A5 D7 00 00 00 80")));
    EXPECT_EQ(QOf(pw), Hex("01 01 01 00 00 00 00 00 02 00 5A 28"));

    std::array<uint8_t, 96> expanded{};
    StoreBytes(expanded, 0, QOf(pw));
    // Expands in place: the 12 packed bytes at the front are also part of the output.
    ExpandQToPWSubChannel(expanded, true);
    EXPECT_TRUE(SameBytes(expanded, pw.GetData()));
}

TEST(SubChannel, ControlAdrAndLeadOutNumberKeepApart) {
    CPWSubChannel96 frame(SubChannelMode::Session);
    // Only the upper half of 0x41 is taken as control; the ADR stays the 5 of the session mode,
    // which makes 0x45. Track 170 is stored as 0xAA, not as BCD.
    frame.SetControl(0x41);
    frame.SetTrackNumber(170);
    EXPECT_EQ(ByteView(QOf(frame)).Be16(0), 0x45AA);
    EXPECT_EQ(frame.GetTrackNumber(), 170);
    EXPECT_EQ(frame.CreateFromData(frame.GetData())->GetMode(), SubChannelMode::Session);
    EXPECT_TRUE(frame.IsValid());
    frame.ApplyMode(4);
    EXPECT_EQ(frame.GetControl(), 4);
    EXPECT_FALSE(frame.IsValid());
}

TEST(SubChannel, PacksCatalogueNumberAndIsrc) {
    CPWSubChannel96 mcn(SubChannelMode::Mcn), isrc(SubChannelMode::Isrc), other(SubChannelMode::Isrc);
    mcn.SetMCN("1234567890128");
    isrc.SetISRC("Ab1239876543");
    // The 13 digits are packed from byte 1, so the last one, 8, fills only the upper half of byte
    // 7.
    EXPECT_EQ(QOf(mcn), Hex("02 12 34 56 78 90 12 80 00 00 00 00"));
    // Five characters of 6 bits come first, then seven BCD digits. A is 0x11 and B 0x12, so the
    // bits 010001 010010 begin the bytes 45 20. The lower-case b is stored as a capital.
    EXPECT_EQ(QOf(isrc), Hex("03 45 20 42 0C 98 76 54 30 00 00 00"));
    EXPECT_EQ(mcn.GetMCN(), "1234567890128");
    // A reference is held across a call on another frame, so the text must not live in a buffer
    // the two share.
    const auto& held = isrc.GetISRC();
    EXPECT_EQ(other.GetISRC(), "000000000000");
    EXPECT_EQ(held, "AB1239876543");
    EXPECT_TRUE(mcn.IsValid() && isrc.IsValid());
    // The A in 1A is no decimal digit, and FC begins with the character code 63.
    EXPECT_FALSE(CPQSubChannel16(Hex("02 1A")).IsValid());
    EXPECT_FALSE(CPQSubChannel16(Hex("03 FC")).IsValid());
}

TEST(SubChannel, RWSymbolsLeavePAndQAlone) {
    std::array<uint8_t, 96> frame;
    frame.fill(0xFF);
    std::array<uint8_t, 72> data, back;
    StoreBytes(data, 0, Noise(72));
    // These 24 bits split into the 6-bit symbols 1, 2, 3 and 4. With P and Q left on, the frame
    // reads C1 C2 C3 C4.
    StoreBytes(data, 0, Hex("04 20 C4"));
    ClearRWSymbols(frame);
    PackRWSymbols(frame, data);
    EXPECT_EQ(ByteView(frame).Be32(0), 0xC1C2C3C4);
    UnpackRWSymbols(frame, back);
    EXPECT_EQ(back, data);
}

TEST(QRecords, LeadOutAndLeadInFramesAreSealed) {
    // A0 names track 1 and A1 track 3, in the pointer bytes 7 to 9.
    const QTable table{4, {{0x41, 0, 0xA0, 0, 0, 0, 0, 1}, {0x41, 0, 0xA1, 0, 0, 0, 0, 3}}};
    // The lead-out's relative time starts at 00:00:00; the absolute time counts the 2 seconds before
    // LBA 0; the CRC is inverted, as on the disc.
    EXPECT_TRUE(SameBytes(MakeQFrameForLba(table, 4350, 0), Hex("41 AA 01 000000 00 010000 6595 000000 80")));
    EXPECT_TRUE(
        SameBytes(MakeQFrameForLba(table, 4500, 150), Hex("41 AA 01 000200 00 010200 88B7 000000 80")));
    // P is on for the first 2 seconds, then at 2 Hz.
    std::vector<int32_t> edges;
    for (int32_t relative = 0, on = 1; relative < 300; ++relative) {
        const int p = MakeQFrameForLba(table, 4350 + relative, relative).back() != 0 ? 1 : 0;
        if (std::exchange(on, p) != p)
            edges.push_back(relative);
    }
    // The first on phase joins the 2 seconds, 150 + 19 = 169, and P then changes every 19 blocks.
    EXPECT_EQ(edges, (std::vector{169, 188, 207, 226, 245, 264, 283}));
    // In the lead-in the running time takes bytes 3 to 5, from 00:00:00 at its first block, and each
    // record serves three blocks.
    EXPECT_TRUE(SameBytes(MakeQFrameFromTable(table, 5), Hex("41 00 A1 000005 00 030000 599D 000000 00")));
    // Block 382 is 5 seconds and 7 frames, written as 00 05 07.
    const QRecord later = MakeQFrameFromTable(table, 5 * 75 + 7);
    EXPECT_TRUE(SameBytes(std::span(later).first(6), Hex("41 00 A0 000507")));
}

} // namespace
} // namespace tessaly::test
