#include "support/callbacks.h"
#include "system/discs/source_discs.h"

namespace tessaly::test {
namespace {

using sim::Opcode;
using testing::ElementsAre;
using testing::HasSubstr;

constexpr SectorFormat kAudio = SectorFormat::Audio;
constexpr SectorFormat kMode1 = SectorFormat::Mode1;

const std::vector<TrackRow> kAudioTracks = {{0, 400, 0, 0, 1}, {625, 351, 225, 0, 1}, {976, 333, 0, 0, 1}};
const std::vector<TrackRow> kTwoSessionTracks = {
    {0, 330, 0, 0, 1}, {480, 315, 150, 0, 1}, {12195, 350, 0, 6, 2}, {12697, 320, 152, 6, 2}};

/// Refuses the commands for which `refuse` answers true.
void Refuse(const Rig& rig, std::function<bool(Opcode opcode, sim::ByteSpan cdb)> refuse) {
    rig.drive->SetHook([=](const host::Command& command) -> std::optional<host::Reply> {
        if (!refuse(Opcode{command.cdb[0]}, command.cdb))
            return std::nullopt;
        return host::Reply{.status = host::Status::CheckCondition,
                           .sense = {0x70, 0, 0x05, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x24}};
    });
}

class Parse : public testing::Test {
protected:
    std::vector<TrackRow> TracksOf(const sim::Medium& disc, const sim::RecorderOptions& options = {}) {
        const Rig rig(library, disc, options);
        return Manager(library, rig).Tracks();
    }

    Library library;
};

TEST_F(Parse, FindsTracksPausesCodesAndTexts) {
    {
        const Rig rig(library, AudioCd(), WithTransferSize(16 * 1024));
        {
            const Manager manager(library, rig);
            EXPECT_EQ(manager.Tracks(), kAudioTracks);
            EXPECT_EQ(manager.Kind(), DISCSOURCE_TRACKS);
            EXPECT_EQ(manager.Isrc(0) + manager.Isrc(1) + manager.Isrc(2), "USABC2400001DEXYZ9912345");
            EXPECT_EQ(manager.Text(0), "Songs from the Flats");
            EXPECT_EQ(manager.Text(3), "A Rather Longer Title");
            EXPECT_EQ(manager.Text(0, kPerformer), "The Waders");
            EXPECT_TRUE(rig.agent->IsOpen());
            EXPECT_EQ(Manager(library).basic->OpenDisc(rig.agent, 0), E_DEVICE_BUSY);
            EXPECT_TRUE(rig.agent->IsOpen());

            const auto text = manager.Get<IQVAccess_CDText3>();
            wchar_t wide[8];
            char small[8];
            int32_t size = sizeof small;
            uint32_t code = 9;
            EXPECT_EQ(text->GetCDTextItem(0, 0, kTitle, small, &size), E_INVALIDARG);
            EXPECT_EQ(text->GetCDTextItemW(1, 0, kTitle, wide, &size), E_CDTEXT_DOUBLE_BYTE);
            EXPECT_EQ(text->GetCDTextItem(4, 0, kTitle, nullptr, nullptr), E_INVALIDARG);
            EXPECT_EQ(text->GetCDTextItemInfo(0, 8, kTitle, &code), E_INVALIDARG);
            EXPECT_EQ(text->GetCDTextItem(1, 1, kTitle, small, &size), S_OK);
            EXPECT_EQ(size, 0);
            EXPECT_EQ(text->GetCDTextItemInfo(1, 0, kTitle, &code), S_OK);
            EXPECT_EQ(code, 0u);
        }
        EXPECT_TRUE(rig.IsIdle());
    }
    // Neither the manager nor the agent leaves anything behind.
    EXPECT_EQ(library.CanUnloadNow(), S_OK);
}

TEST_F(Parse, CorrectsTheLengthsOfTheTableOfContents) {
    sim::CdTrack blankEnd = Track(kMode1, 300, 0, 2);
    blankEnd.length = 350;
    const struct {
        const char* name;
        std::vector<sim::CdTrack> tracks;
        std::vector<TrackRow> expected;
        MediumKind kind = MediumKind::CdRom;
    } cases[] = {
        {"a pause is kept as measured",
         {Track(kAudio, 400), Track(kAudio, 300, 80), Track(kAudio, 300, 155), Track(kAudio, 300, 224)},
         {{0, 400, 0, 0, 1}, {480, 300, 80, 0, 1}, {935, 300, 155, 0, 1}, {1459, 300, 224, 0, 1}}},
        {"also behind data",
         {Track(kMode1, 400), Track(kAudio, 300, 152)},
         {{0, 400, 0, 2, 1}, {552, 300, 152, 0, 1}}},
        {"a track keeps four seconds",
         {Track(kAudio, 250), Track(kAudio, 300, 150)},
         {{0, 300, 0, 0, 1}, {400, 300, 100, 0, 1}}},
        {"the last track loses just its run-out",
         {AtOnce(Track(kMode1, 400))},
         {{0, 400, 0, 2, 1}},
         MediumKind::CdR},
        {"which a pressed CD cannot have", {AtOnce(Track(kMode1, 400))}, {{0, 402, 0, 2, 1}}},
        {"a later session loses two empty blocks",
         {Track(kAudio, 300), blankEnd},
         {{0, 300, 0, 0, 1}, {11700, 348, 0, 2, 2}}},
        {"but none with content",
         {Track(kAudio, 300), Track(kMode1, 350, 0, 2)},
         {{0, 300, 0, 0, 1}, {11700, 350, 0, 2, 2}}},
        {"XA without a descriptor keeps its form",
         {Track(SectorFormat::XaForm1, 300), Track(SectorFormat::XaForm2, 300, 150)},
         {{0, 300, 0, 4, 1}, {450, 300, 150, 5, 1}}},
    };
    for (const auto& row : cases)
        EXPECT_EQ(TracksOf(sim::MakeCd({.tracks = row.tracks}, row.kind)), row.expected) << row.name;
    EXPECT_EQ(TracksOf(TwoSessionCd()), kTwoSessionTracks);

    for (const SectorFormat first : {kAudio, kMode1}) {
        sim::Medium loud = sim::MakeCd({.tracks = {Track(first, 400), Track(kAudio, 300, 150)}});
        loud.StoreSector(470, kAudio, Noise(2352));
        const std::vector<TrackRow> expected =
            first == kAudio ? std::vector<TrackRow>{{0, 550, 0, 0, 1}, {550, 300, 0, 0, 1}}
                            : std::vector<TrackRow>{{0, 400, 0, 2, 1}, {550, 300, 150, 0, 1}};
        EXPECT_EQ(TracksOf(loud), expected) << "a pause with sound stays in an audio track, and only there";
    }
}

TEST_F(Parse, ADataTrackStaysDataWhenItsProbeSectorIsUnreadable) {
    sim::Medium disc = XaCd();
    disc.unreadable = {3};
    EXPECT_THAT(TracksOf(disc), ElementsAre(TrackRow(0, 310, 0, 6, 1), TrackRow(460, 340, 150, 6, 1)));
}

TEST_F(Parse, UsesWhateverTheDriveOffers) {
    sim::RecorderOptions options;
    options.readsRawSubChannel = false;
    EXPECT_EQ(TracksOf(AudioCd(), options), kAudioTracks);

    const Rig bare(library, AudioCd());
    Refuse(bare, [](Opcode opcode, sim::ByteSpan cdb) {
        return opcode == Opcode::ReadCd && cdb[9] != 0 && cdb[10] != 0;
    });
    EXPECT_EQ(Manager(library, bare).Tracks(), kAudioTracks);

    for (const auto& [disc, tracks] :
         {std::pair(AudioCd(), kAudioTracks), {TwoSessionCd(), kTwoSessionTracks}}) {
        const Rig rig(library, disc);
        Refuse(rig,
               [](Opcode opcode, sim::ByteSpan cdb) { return opcode == Opcode::ReadToc && cdb[2] == 2; });
        EXPECT_EQ(Manager(library, rig).Tracks(), tracks) << "without the full TOC";
    }

    options.readsFormattedQ = false;
    const Rig blind(library, AudioCd(), options);
    EXPECT_EQ(Manager(library).basic->OpenDisc(blind.agent, 0), E_READ_FAILED);
}

TEST_F(Parse, AsksOnlyForTracksThatACdCanHave) {
    SinkRecord log;
    const auto mechanism = library.Create<IQVLogMechanism>(CLSID_IQVShareLog);
    Require(mechanism->AttachSink(&log, 0));
    const Rig rig(library, AudioCd());
    rig.drive->FailOpcode(Opcode::ReadToc, sim::kForGood, sim::sense::kInvalidFieldInCdb);
    rig.drive->SetTamper([](const host::Command& command, host::Reply& reply) {
        // The last track's number, in the low and the high byte.
        if (Opcode{command.cdb[0]} == Opcode::ReadDiscInformation && reply.transferred > 11)
            command.data[6] = command.data[11] = 0xFF;
    });
    EXPECT_EQ(Manager(library, rig).Tracks(), kAudioTracks);
    EXPECT_LT(rig.drive->Count(Opcode::ReadTrackInformation), 300u);
    mechanism->AttachSink(nullptr, 0);
    EXPECT_THAT(log.Text(), HasSubstr("The drive claims 65535 tracks, of which a CD can have 99"));
}

TEST_F(Parse, KeepsNoCDTextThatTheDriveCannotSendWhole) {
    // 2003 packs: more than a drive that moves 32 KiB at once can send, less than 64 KiB.
    std::map<uint8_t, std::vector<std::string>> texts;
    for (uint8_t type = kTitle; type < kTitle + 6; ++type)
        texts[type] = std::vector<std::string>(4, std::string(999, static_cast<char>('A' + type - kTitle)));
    sim::Medium disc = AudioCd();
    disc.cdTextPacks = sim::MakeCdText(texts);
    const std::string last(999, 'F');

    EXPECT_EQ(Manager(library, Rig(library, disc, WithTransferSize(64 << 10))).Text(3, kTitle + 5), last);
    const Rig rig(library, disc, WithTransferSize(32 << 10));
    char text[CDTEXT_ITEM_SIZE] = {};
    int32_t size = sizeof text;
    EXPECT_EQ(Manager(library, rig).Get<IQVAccess_CDText>()->GetCDTextItem(0, 0, kTitle, text, &size),
              E_NO_CDTEXT);
    EXPECT_EQ(Manager(library).Get<IQVDiscManager3>()->OpenDisc(rig.agent, OPENOPTION_REQUIRE_CDTEXT, 0),
              E_CDTEXT_READ);
}

TEST_F(Parse, ThePlainTableOfContentsIsTheLastResort) {
    const auto onlyPlainToc = [](Opcode opcode, sim::ByteSpan cdb) {
        const bool asTime = (cdb[1] & 0x02) != 0;
        return opcode == Opcode::ReadTrackInformation || (opcode == Opcode::ReadToc && asTime);
    };
    for (const sim::Medium& disc : {MixedCd(), XaCd()}) {
        const Rig rig(library, disc);
        Refuse(rig, onlyPlainToc);
        EXPECT_EQ(Manager(library, rig).Tracks(), TracksOf(disc));
    }

    // It knows no sessions, so what lies between two seems to be part of a track.
    const TempFolder folder;
    const Rig rig(library, TwoSessionCd());
    Refuse(rig, onlyPlainToc);
    EXPECT_EQ(Manager(library, rig).WriteImage(folder.Path("disc.ixb")), E_READ_FAILED);
}

TEST_F(Parse, AFilterLeavesTheOtherTracksTheirLengthsAndTexts) {
    const Rig rig(library, MixedCd());
    EXPECT_THAT(Manager(library, rig, 0, PARSE_DATA_ONLY).Tracks(), ElementsAre(TrackRow(0, 320, 0, 2, 1)));
    {
        const Manager audio(library, rig, 0, PARSE_AUDIO_ONLY);
        EXPECT_THAT(audio.Tracks(), ElementsAre(TrackRow(470, 385, 150, 0, 1), TrackRow(855, 305, 0, 0, 1)));
        EXPECT_EQ(audio.Text(1), "Theme");
    }
    const Manager plain(library, CLSID_OVXAudioCDManager);
    ASSERT_EQ(plain.Get<IQVDiscManager3>()->OpenDisc(rig.agent, 0, PARSE_AUDIO_ONLY), S_OK);
    EXPECT_EQ(plain.basic->GetTrackCount(), 3);
    void* missing = nullptr;
    EXPECT_EQ(plain.basic->QueryInterface(IID_IQVDiscDup, &missing), E_NOINTERFACE);
}

TEST_F(Parse, ReadsNoCodesWhenTheHostOrTheQuirkTableSaysSo) {
    const Rig rig(library, AudioCd());
    const Manager manager(library, rig, OPENOPTION_NO_ISRC | OPENOPTION_NO_MCN);
    EXPECT_EQ(rig.drive->Count(Opcode::ReadSubChannel), 0u);

    const Installation folder{"quirkbook.dll"};
    folder.Write("OCDCfg.dat", "TESSALY|SIM RECORDER|1.00|4=Yes\n");
    const Library withTable(folder.ModulePath());
    const Rig listed(withTable, AudioCd());
    EXPECT_EQ(Manager(withTable, listed).Tracks(), kAudioTracks);
    EXPECT_EQ(listed.drive->Count(Opcode::ReadSubChannel), 0u);
}

TEST_F(Parse, ADvdEndsWithItsVolume) {
    Bytes content = Noise(2048 * 64);
    std::ranges::copy(std::string_view("\1CD001\1"), &content[2048 * 16]);
    for (const auto& [volumeSize, length] : {std::pair(50, 50u), {200, 64u}, {0, 64u}}) {
        std::ranges::copy(Bytes{static_cast<uint8_t>(volumeSize), 0, 0, 0}, &content[2048 * 16 + 80]);
        EXPECT_THAT(TracksOf(sim::DataDisc(MediumKind::DvdRom, content)),
                    ElementsAre(TrackRow(0, length, 0, 2, 1)));
    }
}

TEST_F(Parse, EveryKindOfRecordedDvdGivesItsContent) {
    const Bytes content = Noise(2048 * 96);
    for (const MediumKind kind : {MediumKind::DvdR, MediumKind::DvdPlusR, MediumKind::DvdRwRestricted,
                                  MediumKind::BdRom, MediumKind::BdR, MediumKind::HdDvdR}) {
        const bool writeOnce = kind != MediumKind::DvdRwRestricted && kind != MediumKind::BdRom;
        for (const auto closure :
             {sim::Closure::Finalized, sim::Closure::Appendable, sim::Closure::OpenSession}) {
            if (!writeOnce && closure != sim::Closure::Finalized)
                continue;
            SCOPED_TRACE(testing::Message() << static_cast<int>(kind) << ", " << static_cast<int>(closure));
            const Rig rig(library, sim::DataDisc(kind, content, closure));
            const Manager manager(library, rig);
            Bytes bytes;
            ASSERT_EQ(manager.basic->GetTrackCount(), 1);
            ASSERT_EQ(ReadToEnd(*manager.Source(0), bytes), S_OK);
            EXPECT_TRUE(SameBytes(bytes, content));
        }
    }
}

TEST_F(Parse, ADvdRamWithoutTrackInformationIsOneTrackThatCanBeRead) {
    sim::Medium disc = sim::BlankDisc(MediumKind::DvdRam, 1024);
    disc.StoreBlocks(0, Noise(2048 * 1024));
    disc.tracks = sim::DataDisc(MediumKind::DvdRam, Noise(2048 * 1024)).tracks;
    const Rig rig(library, disc);
    Refuse(rig, [](Opcode opcode, sim::ByteSpan) { return opcode == Opcode::ReadTrackInformation; });
    Bytes bytes;
    ASSERT_EQ(ReadToEnd(*Manager(library, rig).Source(0), bytes), S_OK);
    EXPECT_TRUE(SameBytes(bytes, Noise(2048 * 1024)));
}

TEST_F(Parse, AFailedOpenLeavesAnEmptySourceAndAFreeDrive) {
    const struct {
        sim::Medium disc;
        uint32_t options;
        uint32_t parseFlags;
        HRESULT result;
    } cases[] = {
        {sim::BlankDisc(MediumKind::CdR), 0, 0, E_DISC_EMPTY},
        {Dvd(), 0, PARSE_AUDIO_ONLY, E_WRONG_MEDIA},
        {XaCd(), OPENOPTION_REQUIRE_CDTEXT, 0, E_CDTEXT_READ},
    };
    for (const auto& row : cases) {
        const Rig rig(library, row.disc);
        const Manager manager(library);
        EXPECT_EQ(manager.basic->GetTrackCount(), E_INVALID_STATE);
        EXPECT_EQ(manager.Get<IQVDiscManager3>()->OpenDisc(rig.agent, row.options, row.parseFlags),
                  row.result);
        EXPECT_TRUE(rig.IsIdle());
        EXPECT_EQ(manager.basic->GetTrackCount(), 0);
        EXPECT_EQ(manager.Get<IQVAccess_CDText>()->GetCDTextItem(0, 0, kTitle, nullptr, nullptr),
                  E_NO_CDTEXT);
        EXPECT_EQ(manager.basic->OpenDisc(rig.agent, 0), E_INVALID_STATE);
    }
    EXPECT_EQ(Manager(library).basic->OpenDisc(nullptr, 0), E_INVALIDARG);
}

TEST_F(Parse, EstimatesTheTracksWithTheirPausesAndAFurtherSession) {
    const Rig rig(library, AudioCd());
    const auto estimator = Manager(library, rig).Get<IQVDiscManager4>();
    for (const auto& [kind, overhead] :
         {std::pair(MediumKind::CdR, 6904u), {MediumKind::DvdPlusR, 2048u}, {MediumKind::DvdR, 28672u}}) {
        const Rig target(library, sim::BlankDisc(kind, 100'000));
        uint32_t capacity = 0;
        uint32_t needed = 0;
        EXPECT_EQ(estimator->EstimateCopySize(target.agent, &capacity, &needed, 0), S_OK);
        EXPECT_THAT(std::pair(capacity, needed), testing::Pair(100'000u, 1309u));
        EXPECT_EQ(estimator->EstimateCopySize(target.agent, nullptr, &needed, BURNPARAM_KEEPDISCOPEN), S_OK);
        EXPECT_EQ(needed, 1309 + overhead);
        EXPECT_TRUE(target.IsIdle());
    }
}

TEST(ParseLog, ListsTheTracksOnceTheUserHasSwitchedItOn) {
    const Installation folder;
    {
        const Library library(folder.ModulePath());
        folder.Write("DMGRLOG.TXT", "");
        const Rig rig(library, MixedCd());
        const Manager manager(library, rig);
    }
    EXPECT_THAT(LoadText(folder.Path("DMGRLOG.TXT")),
                HasSubstr("Track_02: [Audio Track] [AUDIO] Session[1] StartAddr[00:08:20(470)] "
                          "TotalSize[00:05:10(385)] EndAddr[00:13:29(854)] Track_Mode[0], \t\t\t\t\t\t\t"
                          "Ori_DataMode[AUDIO(0)] [2 channels] [Not pre-emphasized] [Theme]"));
}

} // namespace
} // namespace tessaly::test
