/*
 * Feeds hand-built drive replies to the decoders for tables of contents, sub-channel codes,
 * CD-Text and Q frames, and made-up tracks to the pause search. Reply and PackReply put a header
 * with a length field before a body, and tests then falsify that length or cut the buffer to see
 * what is still accepted. PauseOf turns a string of letters into a block reader, runs
 * FindPauseStart over it and passes the result through CredibleLength.
 */
#include "model/discs/cdtext_reply.h"
#include "model/discs/pause_search.h"
#include "model/discs/toc.h"
#include "support/test_data.h"

#include <gmock/gmock.h>

namespace tessaly::test {
namespace {

using testing::ElementsAre;
using testing::FieldsAre;
using namespace std::string_literals;

Bytes Reply(const Bytes& body) {
    Bytes reply(4 + body.size());
    // The length field leaves out its own two bytes but counts the two after it, so a body of 88
    // bytes gives 90.
    StoreBe16(reply, 0, static_cast<uint32_t>(body.size() + 2));
    StoreBytes(reply, 4, body);
    return reply;
}

// Two audio tracks and a lead-out at 00:40:00; then an XA track from 03:12:00 to 95:00:00.
const Bytes kTwoSessions = Reply(Hex("01 10 00 A0 000000 00 010000  01 10 00 A2 000000 00 002800"
                                     "01 10 00 01 000000 00 000200  01 11 00 02 000000 00 001400"
                                     "01 50 00 C0 000000 00 611A42  02 14 00 A0 000000 00 032000"
                                     "02 14 00 A2 000000 00 5F0000  02 14 00 03 000000 00 030C00"));

TEST(FullToc, EndsEachSessionAtItsOwnLeadOut) {
    const auto toc = DecodeFullToc(kTwoSessions, true);
    ASSERT_TRUE(toc);
    std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> tracks;
    for (const TrackRecord& track : toc->tracks)
        tracks.emplace_back(track.start, track.length, track.kind);
    // Times are binary and 150 frames ahead of the block address: track 2 at 00:20:00 is 1500 -
    // 150 = 1350. It ends at its own session's lead-out, 2850, not at the start of track 3.
    EXPECT_THAT(tracks,
                ElementsAre(FieldsAre(0, 1350, 0), FieldsAre(1350, 1500, 0), FieldsAre(14250, 413100, 5)));
    EXPECT_THAT(toc->sessions, ElementsAre(FieldsAre(2850, 1, 2), FieldsAre(427350, 3, 3)));
    // The lead-in time 97:26:66 is 438516 frames; less 150, and less the 450000 of 100 minutes,
    // that is -11634. The lead-out at 95:00:00 is not wrapped in this way.
    EXPECT_EQ(toc->firstLeadIn, -11634);
}

TEST(FullToc, BelievesNeitherALongLengthNorATrackWithoutAnEnd) {
    Bytes reply = kTwoSessions;
    StoreBe16(reply, 0, 0xFFFF);
    EXPECT_EQ(DecodeFullToc(reply, false)->tracks.size(), 3u);
    // Covers the last two bytes of the header and four entries of eleven bytes, two of which are
    // tracks.
    StoreBe16(reply, 0, 2 + 4 * 11);
    EXPECT_EQ(DecodeFullToc(reply, false)->tracks.size(), 2u);
    StoreBe16(reply, 0, 0);
    EXPECT_FALSE(DecodeFullToc(reply, false));

    EXPECT_FALSE(DecodeFullToc(Reply(Hex("07 10 00 01 000000 00 000200")), false));
    // The lead-out at 0x400 lies before the track's start at 0x500.
    EXPECT_FALSE(DecodeToc(Reply(Hex("00 10 01 00 00000500  00 10 AA 00 00000400")), false, false));
}

TEST(SubChannelCode, NeedsTheRightTrackTheValidBitAndEveryCharacter) {
    Bytes reply = Hex("0015 0014 03 30 02 00 80 555341424332343030303031 000000");
    EXPECT_EQ(DecodeSubChannelCode(reply, SubChannelFormat::Isrc, 2), "USABC2400001");
    EXPECT_EQ(DecodeSubChannelCode(reply, SubChannelFormat::Isrc, 3), "");
    EXPECT_EQ(DecodeSubChannelCode(reply, SubChannelFormat::Mcn, 0), "");
    // The twelve characters fill bytes 9 to 20, so a cut to 20 bytes loses the last one.
    EXPECT_EQ(DecodeSubChannelCode(ByteView(reply).Sub(0, 20), SubChannelFormat::Isrc, 2), "");
    reply[8] = 0;
    EXPECT_EQ(DecodeSubChannelCode(reply, SubChannelFormat::Isrc, 2), "");
}

struct Pack {
    uint8_t type;
    uint8_t track;
    // A literal with zeros inside needs the s suffix, since a plain one would end at the first
    // zero.
    std::string text;
    uint8_t flags = 0;
};

Bytes PackReply(const std::vector<Pack>& packs) {
    Bytes body;
    for (const Pack& pack : packs) {
        Bytes bytes = {pack.type, pack.track, 0, pack.flags};
        bytes.insert(bytes.end(), pack.text.begin(), pack.text.end());
        // Pads short texts with zeros, which also end them, and leaves the last two bytes, a
        // pack's checksum, at zero.
        bytes.resize(18);
        body.insert(body.end(), bytes.begin(), bytes.end());
    }
    return Reply(body);
}

TEST(CDTextReply, JoinsTextsAcrossPacksAndSplitsThemAtTerminators) {
    DiscCDText text;
    // The second pack ends the disc title, holds the title of track 1 and an empty one for track
    // 2, and begins track 3 with its T. That last title has no terminator, so it gives no entry.
    ASSERT_EQ(DecodeCDText(PackReply({{TITLE, 0, "A long disc "},
                                      {TITLE, 0, "title\0One\0\0T"s},
                                      {TITLE, 3, "hree, cut of"},
                                      {PERFORMER, 0, "Disc only"},
                                      {GENRE, 0, "\0\x17Rock"s},
                                      {TOC_INFO1, 0, "\1\3\0\5\6"s},
                                      {TITLE, 0, "\0\x30\x41\0\0\0\x42\x30\x43\x30\0\0"s, 0x90},
                                      {SIZE_INFO, 2, "....\x09\x69"}}),
                           text),
              S_OK);
    // In the flags 0x90 the top bit marks double-byte text and the next three bits give block 1.
    // Such text ends at a zero pair on an even offset: in 00 30 41 00 00 00 the zero at 3 belongs
    // to 41 00, and the terminator is at 4.
    EXPECT_THAT(text.entries,
                ElementsAre(FieldsAre(0, CDTextItem::Text(TITLE, 0, "A long disc title")),
                            FieldsAre(1, CDTextItem::Text(TITLE, 0, "One")),
                            FieldsAre(2, CDTextItem::Text(TITLE, 0, "")),
                            FieldsAre(0, CDTextItem::Text(PERFORMER, 0, "Disc only")),
                            FieldsAre(0, CDTextItem::Genre(0, 0, 0x17, "Rock")),
                            FieldsAre(0, CDTextItem::DoubleByte(TITLE, 1, Hex("0030 4100 0000"))),
                            FieldsAre(1, CDTextItem::DoubleByte(TITLE, 1, Hex("4230 4330 0000")))));
    ASSERT_EQ(text.sizeInfo.size(), 1u);
    EXPECT_EQ(text.sizeInfo[0].text[5], 0x69);
}

TEST(CDTextReply, RefusesATextWithoutEndAndStopsWhereTheBufferDoes) {
    DiscCDText text;
    EXPECT_EQ(DecodeCDText(PackReply(std::vector<Pack>(200, {TITLE, 0, "never ending"})), text),
              E_CDTEXT_READ);
    EXPECT_EQ(DecodeCDText(PackReply({}), text), E_CDTEXT_READ);

    Bytes reply = PackReply({{TITLE, 0, "Whole"}, {PERFORMER, 0, "Cut"}});
    StoreBe16(reply, 0, 0xFFFF);
    // Leaves 17 of 18 bytes, so the second pack is dropped although its text is complete.
    reply.pop_back();
    ASSERT_EQ(DecodeCDText(reply, text), S_OK);
    EXPECT_THAT(text.entries, ElementsAre(FieldsAre(0, CDTextItem::Text(TITLE, 0, "Whole"))));
}

TEST(QFrame, IsAPauseOnlyAtIndexZeroOfAPosition) {
    const auto position = DecodeQSubChannel(Hex("01 12 00 000174 00 102030 0000"));
    ASSERT_TRUE(position);
    // BCD 00:01:74 is 149 frames and 10:20:30 is 620 * 75 + 30 = 46530; the track number stays in
    // BCD.
    EXPECT_THAT(*position, FieldsAre(149, 46530, true, 0x12));
    EXPECT_FALSE(DecodeQSubChannel(Hex("01 12 02 000174 00 102030 0000"))->pause);
    EXPECT_FALSE(DecodeQSubChannel(Hex("02 00 00 000000 00 000030 0000")));
    EXPECT_FALSE(DecodeQSubChannel(Hex("03 00 00 000000 00 000030 0000")));
}

/// A track of one letter a block: m music, p pause, c a code in place of a position, x unreadable.
uint32_t PauseOf(const std::string& blocks, Links links = Links::Possible, bool trackFollows = true) {
    constexpr int32_t kStart = 1000;
    size_t reads = 0;
    const auto read = [&](int32_t lba, QBlock& block) {
        // Throws for a block outside the string, so a search that strays beyond the track fails.
        const char kind = blocks.at(static_cast<size_t>(lba - kStart));
        block = {.readable = kind != 'x', .position = {}};
        if (kind == 'm' || kind == 'p')
            block.position = {.absoluteTime = lba + 150, .pause = kind == 'p'};
        // The S_OK expected below thus also holds the search to 400 reads, even on a track of 900
        // blocks.
        return ++reads <= 400 ? S_OK : E_ABORT;
    };
    Pause pause;
    EXPECT_EQ(FindPauseStart(read, kStart, kStart + static_cast<int32_t>(blocks.size()) - 1, pause), S_OK);
    return CredibleLength(pause, links, trackFollows);
}

std::string Blocks(size_t count, char kind) {
    return std::string(count, kind);
}

TEST(PauseSearch, FindsEveryLengthExactlyUpToItsWindow) {
    for (uint32_t pause = 0; pause < 400; ++pause)
        ASSERT_EQ(PauseOf(Blocks(500, 'm') + Blocks(pause, 'p')), std::min(pause, 376u));
    EXPECT_EQ(PauseOf(""), 0u);
    EXPECT_EQ(PauseOf("ppp"), 3u);
    EXPECT_EQ(PauseOf(Blocks(500, 'm') + Blocks(150, 'p') + "mm"), 150u) << "a drive whose frames run ahead";
    EXPECT_EQ(PauseOf(Blocks(500, 'm') + "xx" + Blocks(150, 'p')), 152u);
    EXPECT_EQ(PauseOf(Blocks(500, 'm') + "cxx", Links::Possible, false), 2u);
    EXPECT_EQ(PauseOf(Blocks(900, 'x')), 0u);
    EXPECT_EQ(PauseOf(Blocks(900, 'c')), 0u);
}

TEST(PauseSearch, TakesUnreadableBlocksOnlyForALinkOrARunOut) {
    using enum Links;
    // A row is 500 blocks of music, then the unreadable ones, then the pause. Seven unreadable
    // blocks are added to the pause, 7 + 300 = 307, while with eight only the readable 150 count.
    const struct {
        size_t unreadable;
        size_t pause;
        Links links;
        bool trackFollows;
        uint32_t expected;
    } cases[] = {
        // Before a pause that can be read: the run-out, link and run-in of track-at-once.
        {7, 300, Possible, true, 307},
        {5, 150, Signed, true, 155},
        {2, 150, None, true, 150},
        {8, 150, Possible, true, 150},
        {40, 110, Possible, true, 110},
        {150, 150, Possible, true, 150},
        // With no pause behind them: only the run-out that ends a session on a recordable CD.
        {2, 0, Possible, false, 2},
        {3, 0, Possible, false, 0},
        {7, 0, Possible, false, 0},
        {2, 0, Signed, false, 0},
        {2, 0, None, false, 0},
        {2, 0, Possible, true, 0},
        {152, 0, Possible, true, 0},
        {227, 0, Signed, true, 0},
    };
    for (const auto& row : cases) {
        const std::string blocks = Blocks(500, 'm') + Blocks(row.unreadable, 'x') + Blocks(row.pause, 'p');
        // The row must be a reference into the array for this subtraction to give its index.
        EXPECT_EQ(PauseOf(blocks, row.links, row.trackFollows), row.expected) << "row " << &row - cases;
    }
}

TEST(PauseSearch, NeverTakesMusicForPauseWhereverACodeOrAScratchLies) {
    for (const char kind : {'c', 'x'}) {
        for (size_t at = 0; at < 650; ++at) {
            std::string blocks = Blocks(500, 'm') + Blocks(150, 'p');
            blocks[at] = kind;
            // A code on the first block of the pause costs that block, and a scratch on the last
            // block of music is counted as pause. In any other place the result stays 150.
            const uint32_t expected = kind == 'c' && at == 500 ? 149 : kind == 'x' && at == 499 ? 151 : 150;
            ASSERT_EQ(PauseOf(blocks), expected) << kind << " at " << at;
        }
    }
    EXPECT_EQ(PauseOf(Blocks(500, 'm') + "xm"), 0u);
}

} // namespace
} // namespace tessaly::test
