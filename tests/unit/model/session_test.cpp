/*
 * Checks a session as a whole: where layout places its tracks, how reading runs through gaps and
 * tracks, and what it keeps of catalogue number, CD-Text and Q table. FakeSession supplies the
 * session with tracks over in-memory sources, so a test can add tracks, change settings and then
 * look at the bytes or addresses that result. Settings such as pregaps, block size and first track
 * number are made before Layout or Open, whose results depend on them.
 */
#include "model/session/track_manager.h"

#include "cdformat/q_table.h"
#include "cdformat/user_data.h"
#include "fake_source.h"
#include "model/cdtext/session_text.h"

namespace tessaly::test {
namespace {

struct Session : testing::Test, FakeSession {};

TEST(SessionLayout, GivesPregapsByKindPlaceAndSettings) {
    // Each track has 10 blocks. Audio after audio gets the pregap length: 150 + 10 + 150 = 310.
    // Data after audio gets 225, so 160 becomes 385. Audio after data gets 225 + 150 = 375, so 160
    // becomes 535. Data after data gets none.
    constexpr uint32_t kAudio = BLOCKTYPE_AUDIO, kData = BLOCKTYPE_MODE1;
    const struct {
        std::vector<uint32_t> types;
        std::vector<uint32_t> starts;
        int32_t gaps = 150;
        uint16_t pregapLength = 150;
        uint32_t sessionNumber = 1;
        uint32_t lastOwnPregap = 0;
    } cases[] = {
        {.types = {kAudio, kAudio, kAudio}, .starts = {150, 310, 470}},
        {.types = {kAudio, kAudio, kAudio}, .starts = {0, 10, 27}, .gaps = 0, .lastOwnPregap = 7},
        {.types = {kAudio, kAudio}, .starts = {150, 160}, .pregapLength = 0},
        {.types = {kAudio, kAudio}, .starts = {150, 180}, .pregapLength = 20, .lastOwnPregap = 0xFFFFFFFF},
        {.types = {kData, kData}, .starts = {150, 160}, .pregapLength = 0},
        {.types = {kData}, .starts = {150}, .sessionNumber = 2},
        {.types = {kData, kAudio, kAudio}, .starts = {150, 535, 695}},
        {.types = {kAudio, kData, kData}, .starts = {150, 385, 395}},
    };
    for (const auto& row : cases) {
        FakeSession fake;
        std::vector<CXTrack*> tracks;
        for (const uint32_t type : row.types)
            tracks.push_back(&fake.Add(type, 10));
        tracks.back()->SetPregap(row.lastOwnPregap);
        fake.session->SetPregapLength(row.pregapLength);
        fake.session->SetSessionNumber(row.sessionNumber);
        ASSERT_EQ(fake.session->Layout(0, row.gaps), S_OK);
        std::vector<uint32_t> starts;
        for (CXTrack* track : tracks)
            starts.push_back(track->GetStartAddress());
        EXPECT_EQ(starts, row.starts);
    }
    EXPECT_EQ(FakeSession().session->Layout(0, 150), E_INVALID_STATE);
}

TEST_F(Session, ReadsGapsAndTracksInOrderFromAnyBlock) {
    Add(BLOCKTYPE_MODE1, 2).SetPregap(2);
    Add(BLOCKTYPE_AUDIO, 0);
    Add(BLOCKTYPE_AUDIO, 3);
    Add(BLOCKTYPE_AUDIO, 1).SetPregap(1);
    // The nine blocks are 2 of gap, 2 of mode 1 data, none for the empty track, 3 of audio, 1 of
    // gap and 1 of audio. The gap before the data track consists of mode 1 sectors with zero data
    // and addresses -2 and -1, while the audio gap is plain silence.
    Bytes expected(9 * 2352);
    PlaceUserData(sources[0]->content, ByteSpan(expected).subspan(2 * 2352), 2, BLOCKTYPE_MODE1);
    for (int32_t i = 0; i < 4; ++i)
        BuildMode1Sector(i - 2, SectorSpan(&expected[i * 2352], 2352));
    StoreBytes(expected, 4 * 2352, sources[2]->content);
    StoreBytes(expected, 8 * 2352, sources[3]->content);

    // GetBlockCount adds to the value passed in, so a caller has to start from zero to get the
    // session's own count.
    uint64_t total = 100;
    session->GetBlockCount(&total);
    EXPECT_EQ(total, 109u);
    ASSERT_EQ(session->Open(), S_OK);
    // Ten blocks are asked for where nine exist. The read reports E_FAIL but still hands over the
    // nine.
    const Blocks all = ReadFrom(*session, -2, 10);
    EXPECT_EQ(all.result, E_FAIL);
    EXPECT_TRUE(SameBytes(all.bytes, expected));

    // Seeks from each block to each other one, because leaving a gap or a track part-way must not
    // leave behind a position that spoils the next read.
    for (uint32_t from = 0; from < 9; ++from) {
        for (uint32_t to = 0; to < 9; ++to) {
            ASSERT_EQ(session->Seek(0, from), S_OK);
            ASSERT_EQ(session->Seek(0, to), S_OK);
            const Blocks rest = ReadFrom(*session, to - 2, 9 - to);
            ASSERT_EQ(rest.result, S_OK);
            ASSERT_TRUE(SameBytes(rest.bytes, ConstByteSpan(expected).subspan(to * 2352)))
                << from << " " << to;
        }
    }
    EXPECT_EQ(session->Seek(0, 9), E_FAIL);
    // Leaves the session in the middle of the third track, so that dropping it has an open source
    // to close.
    session->Seek(0, 5);
    session = {};
    EXPECT_TRUE(std::ranges::none_of(sources, [](const auto& source) { return source->open; }));
}

TEST_F(Session, GapBlocksHaveTheSizeOfAllOthers) {
    Add(BLOCKTYPE_MODE2_FORM1, 1).SetPregap(2);
    session->SetBlockSize(2048);
    session->Open();
    Bytes expected(3 * 2048);
    StoreBytes(expected, 2 * 2048, sources[0]->content);
    EXPECT_TRUE(SameBytes(ReadFrom(*session, 0, 3, 2).bytes, expected));

    session->SetBlockSize(2352);
    // The block size takes effect with the next Open. A cooked block with raw sub-channel has 2352
    // + 96 = 2448 bytes, with the Form 1 data at offset 24 and zeros around it.
    session->Open();
    expected = Bytes(3 * 2448);
    StoreBytes(expected, 2 * 2448 + 24, sources[0]->content);
    EXPECT_TRUE(SameBytes(ReadFrom(*session, 0, 3, READFORM_COOKED, SUBCHANNEL_RAW).bytes, expected));
}

TEST_F(Session, AFailureInALaterTrackIsTheResult) {
    Add(BLOCKTYPE_AUDIO, 2);
    Add(BLOCKTYPE_AUDIO, 2);
    // The second source breaks after its first block, so three good blocks come before the
    // failure. The source's own error must not turn into a plain short read.
    sources[1]->breaksAt = 2352;
    sources[1]->resultAtBreak = E_READ_FAILED;
    session->Open();
    EXPECT_EQ(ReadFrom(*session, 0, 4).result, E_READ_FAILED);
}

TEST_F(Session, ABadCatalogueNumberLeavesNone) {
    char digits[14] = {};
    EXPECT_EQ(session->SetMCN("1234567890128"), S_OK);
    EXPECT_EQ(session->GetMCN(digits), S_OK);
    EXPECT_STREQ(digits, "1234567890128");
    EXPECT_EQ(session->SetMCN("123456789012X"), E_FAIL);
    // The failed call has also removed the valid number set before it.
    EXPECT_EQ(session->GetMCN(digits), E_INVALIDARG);
}

TEST_F(Session, CDTextKeepsItsWidthAndNeverOverrunsABuffer) {
    CXTrack& track = Add(BLOCKTYPE_AUDIO, 1);
    EXPECT_EQ(session->SetCDTextItem(2, TITLE, 0, "x"), E_INVALIDARG);
    EXPECT_EQ(session->SetCDTextItem(1, TITLE, 8, "x"), E_INVALIDARG);
    // 512 wide characters take 1024 bytes before the terminator, which puts the text over the
    // limit. Above, track 2 does not exist and block 8 is past the last block, 7.
    EXPECT_EQ(session->SetCDTextItemW(1, TITLE, 0, std::wstring(512, L'x').c_str()), E_INVALIDARG);
    ASSERT_EQ(session->SetCDTextItem(1, TITLE, 0, "One"), S_OK);
    ASSERT_EQ(session->SetCDTextItemW(0, TITLE, 1, L"Al\x3042um"), S_OK);
    // The setters take track, type and block, but the getters below take track, block and type.
    EXPECT_TRUE(track.HasItem(0) && session->HasCDTextItem(1) && !session->HasCDTextItem(0));

    Bytes narrow(5, 0xEE);
    // "One" needs 4 bytes with its terminator. With 3 the call fails and clears the 3 bytes it was
    // given, and the 0xEE behind them shows that it went no further.
    int32_t length = 3;
    EXPECT_EQ(session->GetCDTextItemRaw(1, 0, TITLE, narrow.data(), &length), E_INVALIDARG);
    EXPECT_EQ(narrow, Hex("00 00 00 EE EE"));
    length = 5;
    EXPECT_EQ(session->GetCDTextItemRaw(0, 1, TITLE, narrow.data(), &length), E_CDTEXT_DOUBLE_BYTE);
    EXPECT_EQ(session->GetCDTextItemRaw(1, 0, TITLE, narrow.data(), &length), S_OK);
    EXPECT_EQ(std::tie(narrow, length), std::tuple(Hex("4F 6E 65 00 00"), 4));

    wchar_t wide[8];
    // The length goes in as bytes, here 16, but comes back as characters with the terminator: 6
    // for five characters.
    length = sizeof wide;
    EXPECT_EQ(session->GetCDTextItemW(1, 0, TITLE, wide, &length), E_CDTEXT_DOUBLE_BYTE);
    EXPECT_EQ(session->GetCDTextItemW(0, 1, TITLE, wide, &length), S_OK);
    EXPECT_STREQ(wide, L"Al\x3042um");
    EXPECT_EQ(length, 6);

    session->SetCDTextLanguage(0, kLanguageEnglish);
    CXCDTextPackBuilder builder(CDTextOf(*session));
    builder.Build();
    EXPECT_EQ(builder.GetPacks().size(), 1u);

    session->RemoveCDTextItem(1, TITLE, 0);
    // An item that is gone reads as an empty text with length 0, not as an error.
    EXPECT_EQ(session->GetCDTextItemRaw(1, 0, TITLE, narrow.data(), &length), S_OK);
    EXPECT_EQ(length, 0);
}

TEST_F(Session, TheQTableListsTheLeadIn) {
    Add(BLOCKTYPE_MODE2_MIXED, 75);
    Add(BLOCKTYPE_AUDIO, 20);
    session->SetSessionFormat(SESSIONFORMAT_XA);
    session->SetFirstTrackNumber(5);
    session->Layout(-150, 150);
    QTable table;
    ASSERT_EQ(BuildQTable(*session, table), S_OK);
    Bytes records;
    for (const QRecord& record : table.records)
        records.insert(records.end(), record.begin(), record.begin() + 10);
    // Times are BCD and include the 150-block offset. Track 5 starts at block 0, or 00:02:00.
    // Track 6 follows 75 blocks and a gap of 375 later, at 450, or 00:08:00, and the lead-out at
    // 470 is 00:08:20. The 20 in the A0 record comes from the XA session format.
    EXPECT_EQ(records,
              Hex("61 00 A0 00000000 05 20 00  21 00 A1 00000000 06 00 00  21 00 A2 00000000 00 08 20"
                  "61 00 05 00000000 00 02 00  21 00 06 00000000 00 08 00"));
}

} // namespace
} // namespace tessaly::test
