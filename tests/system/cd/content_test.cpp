/*
 * Burns small sessions on a simulated recorder and compares what the disc then holds with what the
 * sources gave: user data, track positions, gaps, control bits, codes, text and sub-channels, as
 * well as the progress reported. A test builds a CdBench for one Mode, adds tracks and settings,
 * and calls Burn, whose result is checked before the disc is looked at. HoldsSession compares the
 * tracks as a whole; the checks after it use positions worked out by hand from block counts. A
 * block lasts 1/75 second, so 150 blocks are 2 seconds. Loops build a new bench for each case, so
 * cases share no disc.
 */
#include "system/cd/cd_fixture.h"

#include "host/drive_object.h"
#include "tessaly/cd_text.h"

#include <map>

namespace tessaly::test {
namespace {

// One session to record, with a track for each block type, in that order. The name becomes part of
// the test's name. The format has to suit the types: rows with Mode 2 tracks give
// SESSIONFORMAT_XA, the others keep the default.
struct Content {
    const char* name;
    std::vector<uint32_t> blockTypes;
    uint8_t sessionFormat = SESSIONFORMAT_CDROM;
};

const Content kContents[] = {
    {"Audio", {BLOCKTYPE_AUDIO, BLOCKTYPE_AUDIO, BLOCKTYPE_AUDIO}},
    {"Mode0", {BLOCKTYPE_MODE0}},
    {"Mode1", {BLOCKTYPE_MODE1, BLOCKTYPE_MODE1_RAW}},
    {"Formless", {BLOCKTYPE_MODE2}, SESSIONFORMAT_XA},
    {"Xa",
     {BLOCKTYPE_MODE2_FORM1, BLOCKTYPE_MODE2_FORM2, BLOCKTYPE_MODE2_MIXED, BLOCKTYPE_MODE2_RAW},
     SESSIONFORMAT_XA},
    {"Mixed", {BLOCKTYPE_MODE1, BLOCKTYPE_AUDIO, BLOCKTYPE_AUDIO, BLOCKTYPE_MODE1}},
    {"XaAndAudio",
     {BLOCKTYPE_MODE2_FORM1, BLOCKTYPE_AUDIO, BLOCKTYPE_MODE2_RAW, BLOCKTYPE_AUDIO},
     SESSIONFORMAT_XA},
};

class CdContent : public testing::TestWithParam<std::tuple<Content, Mode>> {};

// Lengths rise by one from 323. Twelve writes of 27 blocks make 324, so the last writes of tracks
// of 323, 324 and 325 blocks hold 26, 27 and 1.
TEST_P(CdContent, ReadsBackByteForByte) {
    const auto& [content, mode] = GetParam();
    CdBench bench(mode);
    bench.parameters->SetSessionFormat(content.sessionFormat);
    // The check that the disc is finalized depends on this setting.
    bench.parameters->SetMultiSessionMode(MS_FINAL);
    // With 27 blocks to a write, one track ends on a full write and the others just beside one.
    for (uint32_t blocks = 323; const uint32_t blockType : content.blockTypes)
        bench.AddFile(blockType, blocks++);

    ASSERT_EQ(bench.Burn(), S_OK) << bench.Drive().Refusals();

    // The four session-at-once modes share one write type. It is compared with the parameters in
    // force after the burn, so a silent fallback to another type fails here even if the data reads
    // back correctly.
    const WriteType expected = mode == Mode::Tao   ? WriteType::TrackAtOnce
                               : mode == Mode::Raw ? WriteType::Raw
                                                   : WriteType::SessionAtOnce;
    EXPECT_EQ(bench.Drive().CurrentWriteParameters().writeType, expected) << bench.Drive().Refusals();
    EXPECT_TRUE(bench.HoldsSession());
    EXPECT_EQ(bench.Disc().tracks.size(), content.blockTypes.size());
    EXPECT_EQ(bench.Disc().tracks.at(0).start, 0);
    EXPECT_EQ(bench.Disc().sessions.at(0).format, content.sessionFormat);
    EXPECT_TRUE(bench.Disc().finalized);
    EXPECT_TRUE(bench.Drive().IsTrayOpen());
    EXPECT_TRUE(bench.IsHandedBack());
    // A percentage may repeat but must not fall.
    EXPECT_TRUE(std::ranges::is_sorted(bench.progress.Percents()));
    EXPECT_EQ(bench.progress.Percents().back(), 100u);
}

// Seven contents in six modes make 42 tests.
INSTANTIATE_TEST_SUITE_P(, CdContent,
                         testing::Combine(testing::ValuesIn(kContents),
                                          testing::Values(Mode::Tao, Mode::Sao, Mode::SaoWithGapData,
                                                          Mode::Dao, Mode::DaoWholeSectors, Mode::Raw)),
                         [](const auto& row) {
                             // GoogleTest accepts only letters, digits and underscores in a name
                             // and needs each to be unique, so the two parts are joined without a
                             // separator.
                             return std::string(std::get<0>(row.param).name) + NameOf(std::get<1>(row.param));
                         });

TEST(CdLayout, CarriesCodesTextControlBitsAndPregaps) {
    for (const Mode mode : {Mode::Dao, Mode::Raw}) {
        SCOPED_TRACE(NameOf(mode));
        CdBench bench(mode);
        bench.AddFile(BLOCKTYPE_AUDIO, 300).SetISRC("USABC2400001");
        bench.AddFile(BLOCKTYPE_AUDIO, 301).SetPreEmphasis(TRUE);
        bench.AddFile(BLOCKTYPE_AUDIO, 302).SetISRC("DE1X99912345");
        // The pregap follows 300 + 301 blocks, so it takes 601 to 640 and the track starts at 641.
        // Track() counts from 0, while the CD-Text items below count tracks from 1 and use 0 for
        // the disc.
        bench.Track(2).SetPregap(40);
        bench.Track(2).SetCopyPermitted(FALSE);
        bench.session->SetMCN("4006381333931");
        bench.AddTitles({"The album", "One", "A title that spans several packs", "Three"});
        bench.session->SetCDTextItem(0, UPC_EAN, 0, "0123456789012");
        bench.session->SetCDTextItem(2, ISRC, 0, "USABC2400002");

        ASSERT_EQ(bench.Burn(), S_OK) << bench.Drive().Refusals();

        const Medium& disc = bench.Disc();
        ASSERT_TRUE(bench.HoldsSession());
        using Row = std::tuple<int32_t, int32_t, int, std::string, std::string>;
        std::vector<Row> rows;
        for (const sim::RecordedTrack& track : disc.tracks)
            rows.emplace_back(track.start, track.pregap, track.control, track.isrc,
                              disc.CdText(track.number));
        // In the control field, bit 1 permits copying and bit 0 marks pre-emphasis. The default is
        // therefore 2, pre-emphasis makes it 3, and the track whose copying is not permitted has
        // 0.
        EXPECT_THAT(rows, ElementsAre(Row(0, 150, 2, "USABC2400001", "One"),
                                      Row(300, 0, 3, "", "A title that spans several packs"),
                                      Row(641, 40, 0, "DE1X99912345", "Three")));
        EXPECT_TRUE(SameBytes(disc.UserData(601, 40), Bytes(40 * 2352)));
        EXPECT_EQ(disc.mcn, "4006381333931");
        EXPECT_EQ(disc.CdText(0), "The album");
        // A track without an ISRC of its own has none, where it would take the disc's title.
        std::vector<std::string> codes;
        // The disc's UPC and a track's ISRC are both read back as UPC_EAN. Track 1 has an ISRC
        // from SetISRC and still no code here: only SetCDTextItem puts one into the text.
        for (uint32_t track = 0; track <= 3; ++track)
            codes.push_back(disc.CdText(track, UPC_EAN));
        EXPECT_THAT(codes, ElementsAre("0123456789012", "", "USABC2400002", ""));
    }
}

/// A second way to a rig's drive, which notes the P flag of every block sent with a P-W sub-channel.
class PFlagTap final : public host::DriveObject {
public:
    // Registers itself as a device of its own, so a burn given `agent` sends its writes through
    // the override below and on to the same simulated drive. The tap owns that agent and releases
    // it in its destructor.
    PFlagTap(const ComPtr<XOVIBurnFactory>& burner, const Rig& rig) : DriveObject(rig.drive, "R:") {
        Require(As<XOVIDeviceMgr>(burner)->CreateDeviceAgent(this, &agent));
    }
    ~PFlagTap() override { agent->Release(); }

    // Only writes of 2448 bytes a block are noted: 2352 of main data, then 96 of sub-channel, with
    // P in the top bit of each byte. The first of the 96 stands for the whole block. Whatever the
    // length, the write is passed on unchanged.
    BOOL Write(const uint8_t* buffer, uint32_t length, int32_t lba, uint32_t blocks) override {
        constexpr uint32_t kBlockSize = 2352 + 96;
        for (uint32_t index = 0; length == blocks * kBlockSize && index < blocks; ++index)
            pFlags[lba + static_cast<int32_t>(index)] = (buffer[index * kBlockSize + 2352] & 0x80) != 0;
        return DriveObject::Write(buffer, length, lba, blocks);
    }

    IQVDeviceBase* agent = nullptr;
    // Sorted by LBA, negative ones included, which lets the search for edges walk the disc in
    // order whatever order the writes came in.
    std::map<int32_t, bool> pFlags;
};

TEST(CdLayout, RawWritingRaisesPForThe2SecondsBeforeEachTrack) {
    CdBench bench(Mode::Raw);
    for (const uint32_t blocks : {377, 375, 300})
        bench.AddSource(BLOCKTYPE_AUDIO, blocks);
    PFlagTap tap(bench.factory, bench.rig);
    // The burn goes to the factory directly, because bench.Burn() has no parameter for the tap's
    // agent.
    ASSERT_EQ(bench.factory->Burn(bench.session, tap.agent, nullptr, 0, 0), S_OK) << bench.Drive().Refusals();
    ASSERT_TRUE(bench.HoldsSession());

    // The Red Book has P on in a pause and for at least 2 seconds before a track, and off from its first
    // block. The program runs from the pregap at -150 to the lead-out at 1052.
    std::vector<int32_t> edges;
    // `on` starts false, so a P flag already raised at -150 counts as an edge. The range is tested
    // first, and blocks outside it leave `on` untouched, so lead-in and lead-out cannot add edges.
    for (bool on = false; const auto& [lba, p] : tap.pFlags) {
        if (lba >= -150 && lba < 1052 && std::exchange(on, p) != p)
            edges.push_back(lba);
    }
    // The tracks start at 0, 377 and 752, and the lead-out at 1052. P rises 150 blocks before
    // each, at -150, 227, 602 and 902, and falls at each track's first block.
    EXPECT_THAT(edges, ElementsAre(-150, 0, 227, 377, 602, 752, 902));
}

TEST(CdLayout, GapsSeparateTracksOfTwoKinds) {
    // ECMA-130 ends a data track that a track of another kind follows with a post-gap of at least 2
    // seconds, of zero user data in its own mode, and gives a data track that follows one a pregap of
    // at least 3, whose first second is coded as the track before. The cue sheets are those of MMC,
    // with times that count the 2 seconds before LBA 0.
    const struct {
        std::vector<uint32_t> blockTypes;
        // Includes the post-gap: 400 blocks of data and 150 of gap make 550, while an audio track
        // stays at 400.
        int32_t firstLength;
        // The first track's length and a pregap of 225: 550 + 225 = 775, or 400 + 225 = 625.
        int32_t secondStart;
        // How many blocks at the beginning of the second track's pregap are coded as the first
        // track is.
        int32_t earlierKind;
        // Eight bytes an entry, the last three being minute, second and frame in plain binary. In
        // the first sheet 00 09 19 is second 9, frame 25, which makes 700 blocks, or LBA 550 after
        // taking off 150: the start of the second track's pregap.
        const char* cueSheet;
    } sessions[] = {
        {{BLOCKTYPE_MODE1, BLOCKTYPE_AUDIO},
         550,
         775,
         0,
         "41 00 00 14 00 000000  41 01 00 10 00 000000  41 01 01 10 00 000200"
         "21 02 00 00 00 000919  21 02 01 00 00 000C19  01 AA 01 01 00 001019"},
        {{BLOCKTYPE_AUDIO, BLOCKTYPE_MODE1},
         400,
         625,
         75,
         "01 00 00 01 00 000000  21 01 00 00 00 000000  21 01 01 00 00 000200  21 02 00 00 00 000719"
         "41 02 00 10 00 000819  41 02 01 10 00 000A19  41 AA 01 14 00 000E19"},
    };
    for (const auto& [blockTypes, firstLength, secondStart, earlierKind, cueSheet] : sessions) {
        for (const Mode mode : {Mode::Tao, Mode::Sao, Mode::Dao, Mode::Raw}) {
            SCOPED_TRACE(testing::Message() << NameOf(mode) << " " << blockTypes[0]);
            CdBench bench(mode);
            bench.parameters->SetMultiSessionMode(MS_FINAL);
            bench.AddSource(blockTypes[0], 400);
            bench.AddSource(blockTypes[1], 300);
            ASSERT_EQ(bench.Burn(), S_OK) << bench.Drive().Refusals();
            ASSERT_TRUE(bench.HoldsSession());
            const sim::RecordedTrack& first = bench.Disc().tracks.at(0);
            EXPECT_EQ(first.length, firstLength);
            // Runs over the post-gap only. An audio track ends at 400, so for it the loop has no
            // rounds.
            for (int32_t at = 400; at < first.length; ++at)
                ASSERT_EQ(bench.Disc().TypeOfSector(at, bench.Disc().SectorAt(at)),
                          sim::cd::SectorType::Mode1)
                    << at;
            // The positions below are those of a session laid out as one piece, so a track-at-once
            // disc is checked for its post-gap alone.
            if (mode == Mode::Tao)
                continue;
            const sim::RecordedTrack& second = bench.Disc().tracks.at(1);
            EXPECT_EQ(std::tuple(second.start, second.pregap, second.pregapOfEarlierKind),
                      std::tuple(secondStart, 225, earlierKind));
            const sim::Medium& disc = bench.Disc();
            for (int32_t at = second.start - 225; at < second.start; ++at) {
                // With audio first, blocks 400 to 474 are `earlier` and must be audio, and 475 to
                // 624 must be Mode 1. With data first, earlierKind is 0, so `earlier` stays false
                // and the comparison of false with false asks for audio in all 225.
                const bool earlier = at < second.start - 225 + earlierKind;
                ASSERT_EQ(disc.TypeOfSector(at, disc.SectorAt(at)),
                          earlier == (blockTypes[0] == BLOCKTYPE_AUDIO) ? sim::cd::SectorType::Audio
                                                                        : sim::cd::SectorType::Mode1)
                    << at;
            }
            if (mode == Mode::Dao) {
                EXPECT_TRUE(
                    SameBytes(bench.Drive().Log(Opcode::SendCueSheet).back().parameters, Hex(cueSheet)));
            }
        }
    }
}

// The pregap asked for is kept at 200, not raised to 225, so the second track starts at 300 + 200
// = 500. Reading 2048 zero bytes from each gap block shows that the gap is data from its first
// block, with no second of audio in front.
TEST(CdLayout, SessionAtOnceSendsPregapsOfTheirOwnLengthAndKind) {
    for (const Mode mode : {Mode::Sao, Mode::SaoWithGapData}) {
        SCOPED_TRACE(NameOf(mode));
        CdBench bench(mode);
        bench.AddFile(BLOCKTYPE_AUDIO, 300);
        bench.AddFile(BLOCKTYPE_MODE1, 300).SetPregap(200);
        ASSERT_EQ(bench.Burn(), S_OK) << bench.Drive().Refusals();
        ASSERT_TRUE(bench.HoldsSession());
        EXPECT_EQ(bench.Disc().tracks[1].start, 500);
        EXPECT_TRUE(SameBytes(bench.Disc().UserData(300, 200), Bytes(200 * 2048)));
    }
}

TEST(CdLayout, TheLayoutOfABurnLeavesTheHostsPregapsAsTheyWere) {
    for (const Mode mode : {Mode::Tao, Mode::Sao, Mode::SaoWithGapData, Mode::Dao, Mode::Raw}) {
        for (const bool fails : {false, true}) {
            SCOPED_TRACE(testing::Message() << NameOf(mode) << (fails ? ", failing" : ""));
            CdBench bench(mode);
            for (int track = 0; track < 3; ++track)
                bench.AddSource(BLOCKTYPE_AUDIO, 300);
            bench.Track(1).SetPregap(40);
            // Two writes pass and the third is refused, so the burn breaks off with its layout
            // already made. The pregaps have to be restored on this path too.
            if (fails)
                bench.Drive().FailOpcode(Opcode::Write10, 1, sim::sense::kWriteError, 2);
            EXPECT_EQ(SUCCEEDED(bench.Burn()), !fails) << bench.Drive().Refusals();
            EXPECT_THAT((std::vector{bench.Track(0).GetPregap(), bench.Track(1).GetPregap(),
                                     bench.Track(2).GetPregap()}),
                        ElementsAre(0u, 40u, 0u));

            // The same session, burned again, is laid out as the first time.
            bench.Drive().Insert(sim::BlankDisc(CdR));
            // Removes any limit on cue sheets that the mode had set, so that the second burn can
            // be disc-at-once in every round.
            bench.Drive().Options().acceptsCueSheet = nullptr;
            bench.parameters->SetWriteMethod(WRITEMETHOD_DAO);
            ASSERT_EQ(bench.Burn(), S_OK) << bench.Drive().Refusals();
            std::vector<int32_t> starts;
            std::ranges::transform(bench.Disc().tracks, std::back_inserter(starts),
                                   &sim::RecordedTrack::start);
            // 300 + 40 = 340, and 340 + 300 = 640. A pregap left over from the first burn would
            // move these starts.
            EXPECT_THAT(starts, ElementsAre(0, 340, 640));
        }
    }
}

// The quirk is read from a configuration file beside the module, so the bench loads the library
// from this installation and not from the usual folder.
TEST(CdLayout, ADriveWithTheQuirkGetsAnIndexZeroInEveryXaTrack) {
    const Installation installation({"quirkbook.dll"});
    installation.Write("OCDCfg.dat", "TESSALY|SIM RECORDER|1.00|3=yes\n");
    for (const uint32_t flags : {0u, BURNPARAM_WITHTOCREADY}) {
        CdBench bench(Mode::Dao, sim::BlankDisc(CdR), {}, installation.ModulePath());
        bench.AddSource(BLOCKTYPE_MODE2_FORM1, 400);
        bench.AddSource(BLOCKTYPE_MODE2_FORM2, 300);
        ASSERT_EQ(bench.Burn(flags), S_OK) << bench.Drive().Refusals();
        const sim::RecordedTrack& second = bench.Disc().tracks.at(1);
        EXPECT_EQ(second.start, 400);
        // The second track starts at 400 either way, so its 150 blocks of pregap are not inserted:
        // index 0 moves back to 250, over the first track's last blocks. The next check shows that
        // those still hold the first track's data.
        EXPECT_EQ(second.pregap, flags == 0 ? 150 : 0);
        EXPECT_TRUE(SameBytes(bench.Disc().UserData(0, 400), Noise(400 * 2048, 1)));
    }
}

TEST(CdLayout, SubChannelDataIsRecordedOrTheBurnRefusedBeforeAnythingIsWritten) {
    const struct {
        Mode mode;
        uint32_t blockType;
        uint32_t subChannelType;
        HRESULT result;
        // Stays empty in raw mode, since Attempts() names only TAO, SAO and DAO.
        std::vector<std::string> attempts;
    } rows[] = {
        {Mode::Dao, BLOCKTYPE_AUDIO, SUBCHANNEL_PACKED, S_OK, {"DAO"}},
        {Mode::Dao, BLOCKTYPE_MODE1, SUBCHANNEL_RAW, S_OK, {"DAO"}},
        {Mode::Raw, BLOCKTYPE_AUDIO, SUBCHANNEL_RAW, S_OK, {}},
        {Mode::Raw, BLOCKTYPE_AUDIO, SUBCHANNEL_PACKED, E_NOTIMPL, {}},
        {Mode::Tao, BLOCKTYPE_AUDIO, SUBCHANNEL_RAW, E_NOTIMPL, {"TAO"}},
        // The fallbacks would drop the data, so none is tried.
        {Mode::Sao, BLOCKTYPE_MODE1, SUBCHANNEL_RAW, E_WRITE_PARAMETERS_REFUSED, {"DAO"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(NameOf(row.mode));
        CdBench bench(row.mode);
        // The reference stays valid when the next source is added, because a deque does not move
        // its elements when it grows at the end.
        const MemorySource& source = bench.AddSource(row.blockType, 300, row.subChannelType);
        bench.AddSource(row.blockType, 300);
        bench.parameters->SetSessionValue2(SUBCHANNEL_RAW);
        ASSERT_EQ(bench.Burn(), row.result) << bench.Drive().Refusals();
        EXPECT_EQ(bench.Attempts(), row.attempts);
        EXPECT_TRUE(bench.IsHandedBack());
        if (FAILED(row.result)) {
            EXPECT_EQ(bench.Drive().Count(Opcode::Write10), 0u);
            EXPECT_TRUE(bench.Disc().IsBlank());
            continue;
        }
        EXPECT_TRUE(bench.HoldsSession());
        // Only the first track brings sub-channel data, so there are 300 entries for 600 blocks,
        // and the last is number 299.
        ASSERT_EQ(bench.Disc().rwSymbols.size(), 300u);
        Bytes last(source.content.end() - 96, source.content.end());
        // The drive keeps R to W, the low six bits of each byte. P and Q, the top two, are masked
        // out of the source's bytes before the comparison.
        for (uint8_t& symbol : last)
            symbol &= 0x3F;
        EXPECT_TRUE(bench.Disc().rwSymbols.at(299) == last);
    }
}

TEST(CdLayout, HowTheHostReadsTheSessionDoesNotChangeTheDisc) {
    for (const Mode mode : {Mode::Tao, Mode::Dao, Mode::DaoWholeSectors, Mode::Raw}) {
        SCOPED_TRACE(NameOf(mode));
        // 26 * 2400 is 62,400 bytes, enough for 26 blocks of 2352 bytes but only 25 of 2448, so
        // the number of blocks in a write depends on the block size in use.
        CdBench bench(mode, sim::BlankDisc(CdRw),
                      {.unit = {.maxTransfer = mode == Mode::Tao ? 200'000u : 26 * 2400u}});
        bench.AddFile(BLOCKTYPE_MODE1, 300);
        bench.parameters->SetSessionValue1(READFORM_COOKED);
        As<IQVReadBlock2>(&bench.Track(0))->SetBlockSize(2048);
        ASSERT_EQ(bench.Burn(), S_OK) << bench.Drive().Refusals();
        EXPECT_TRUE(bench.HoldsSession());
    }
}

// The lists must match exactly, so a stage that is missing, repeated or out of order fails. In Tao
// the pair 5933, 5952 comes once for each of the two tracks. Sao opens with 5931 twice, as a
// refused disc-at-once attempt comes first. A test write replaces each of the four codes of the
// Dao row.
TEST(CdStages, FollowTheModeAndTheTestFlag) {
    const struct {
        Mode mode;
        uint32_t flags;
        std::vector<uint32_t> stages;
    } rows[] = {
        {Mode::Tao, 0, {5931, 5933, 5952, 5933, 5952, 5935}},
        {Mode::Tao, BURNPARAM_OPENSESSION, {5931, 5933, 5952, 5933, 5952, 5940}},
        {Mode::Dao, 0, {5931, 5950, 5933, 5935}},
        {Mode::Dao, BURNPARAM_TESTWRITE, {5930, 5951, 5932, 5934}},
        {Mode::Sao, 0, {5931, 5931, 5933, 5935}},
        {Mode::Raw, 0, {5931, 5933, 5935}},
    };
    for (const auto& row : rows) {
        CdBench bench(row.mode);
        bench.AddSource(BLOCKTYPE_AUDIO, 10);
        bench.AddSource(BLOCKTYPE_AUDIO, 10);
        bench.AddTitles({"Disc"});
        EXPECT_EQ(bench.Burn(row.flags), S_OK) << bench.Drive().Refusals();
        EXPECT_EQ(bench.progress.Stages(), row.stages) << NameOf(row.mode);
    }
}

} // namespace
} // namespace tessaly::test
