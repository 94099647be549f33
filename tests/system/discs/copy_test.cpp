/*
 * Copies simulated discs between simulated drives and compares what arrives with what went in, by
 * whole disc, by sector range or by single properties. A test typically builds a medium, puts it
 * into a source Rig and a blank into a target Rig, opens the source through a Manager and then
 * calls CopyTo, WriteImage or CopyTracksToFiles. Faults are planted as unreadable blocks or
 * through FailOpcode, SetHook and SetTamper, and the drives' command counts show what was really
 * sent. The Library comes first in each test because Rigs, Managers and created objects are made
 * from it.
 */
#include "support/callbacks.h"
#include "support/wav_file.h"
#include "system/discs/source_discs.h"

namespace tessaly::test {
namespace {

using sim::Opcode;

// Knows two kinds of blank: a CD of whatever kind gets a CD-R, and everything else a DVD-R. A test
// with another target, such as the dual layer one, has to make its blank itself.
sim::Medium BlankLike(const sim::Medium& disc) {
    return sim::BlankDisc(disc.IsCd() ? MediumKind::CdR : MediumKind::DvdR);
}

/// Pauses that are no whole number of seconds.
sim::Medium OddPausesCd() {
    // A CD second has 75 blocks, so the pauses are 1 second and 5 blocks (80), 2 seconds and 5
    // blocks (155), and 2 seconds and 74 blocks (224). A copy that rounded a pause to seconds
    // would move the tracks behind it.
    return sim::MakeCd(
        {.tracks = {Track(SectorFormat::Audio, 310), Track(SectorFormat::Audio, 300, 80),
                    Track(SectorFormat::Audio, 300, 155), Track(SectorFormat::Audio, 300, 224)}});
}

// One kind of disc for RoundTrip. The name becomes part of the test's name, where googletest
// accepts no spaces or punctuation. The disc is kept as a function, so it is built when a test
// runs and not while the suite is registered.
struct Original {
    const char* name;
    sim::Medium (*make)();
};

// Runs each kind of disc with each transfer size of the source drive. Members are initialised in
// the order of their declaration, and source is built from the three before it, so it has to stay
// last; it is then also destroyed before the library.
class RoundTrip : public testing::TestWithParam<std::tuple<Original, uint32_t>> {
protected:
    Library library;
    const sim::Medium original = std::get<Original>(GetParam()).make();
    const sim::RecorderOptions options = WithTransferSize(std::get<uint32_t>(GetParam()));
    const Rig source{library, original, options};
};

// Copies from drive to drive with no file between them, and checks the state both drives are left
// in: the target idle with its tray open, the source unlocked again.
TEST_P(RoundTrip, OnTheFly) {
    const Rig target(library, BlankLike(original));
    const Manager manager(library, source);
    // The hook sees each command sent from here on; the reads made while the Manager opened the
    // disc came earlier and are not checked. The condition reads as "if this is a sector read, the
    // tray is locked". Returning nullopt leaves the command to the simulated drive.
    source.drive->SetHook([&](const host::Command& command) {
        const auto opcode = static_cast<Opcode>(command.cdb[0]);
        EXPECT_TRUE((opcode != Opcode::ReadCd && opcode != Opcode::Read10) || source.drive->IsLocked());
        return std::nullopt;
    });
    ASSERT_EQ(manager.CopyTo(target), S_OK) << target.drive->Refusals();
    EXPECT_TRUE(SameDisc(target.drive->Disc(), original));
    EXPECT_TRUE(target.IsIdle());
    EXPECT_TRUE(target.drive->IsTrayOpen());
    EXPECT_FALSE(source.drive->IsLocked());
}

// Goes the long way: the source disc into an image file, the image opened by a second Manager that
// has no drive, and from there to the target. The track lists are compared in between, so a loss
// in the image shows up before the burn.
TEST_P(RoundTrip, ThroughAnImage) {
    const TempFolder folder;
    const std::string path = folder.Path("disc.ixb");
    const Manager disc(library, source);
    ASSERT_EQ(disc.WriteImage(path), S_OK) << source.drive->Refusals();

    const Manager image(library);
    ASSERT_EQ(image.Get<IQVDiscManager3>()->OpenImageFile(path.c_str(), 0, 0), S_OK);
    EXPECT_EQ(image.Tracks(), disc.Tracks());
    // Here the target drive has the parameter's transfer size too, unlike in OnTheFly, where it
    // keeps the default.
    const Rig target(library, BlankLike(original), options);
    ASSERT_EQ(image.CopyTo(target), S_OK) << target.drive->Refusals();
    EXPECT_TRUE(SameDisc(target.drive->Disc(), original));
}

// Six discs with two transfer sizes make 12 instances of each test. With 32 KiB a transfer holds
// 16 blocks of 2048 bytes, with 256 KiB it holds 128, so the same disc is cut into requests at
// different places.
INSTANTIATE_TEST_SUITE_P(
    Discs, RoundTrip,
    testing::Combine(testing::Values(Original{"Audio", AudioCd}, Original{"Mixed", MixedCd},
                                     Original{"Xa", XaCd}, Original{"TwoSessions", TwoSessionCd},
                                     Original{"OddPauses", OddPausesCd}, Original{"Dvd", Dvd}),
                     testing::Values(32u * 1024, 256u * 1024)),
    [](const auto& row) {
        // Gives names such as Audio32 or OddPauses256. The names must differ from one another, so
        // both the disc and the size are needed.
        return std::get<Original>(row.param).name + std::to_string(std::get<uint32_t>(row.param) / 1024);
    });

class Copy : public testing::Test {
protected:
    Library library;
    // Receives what ReadToEnd delivers in the tests that read a track themselves.
    Bytes bytes;
};

// Follows two files through the whole chain: burnt to a CD-R, read into an image, burnt from the
// image to a CD-RW, and saved as files again. Both sources are whole numbers of sectors (311 of
// 2048 bytes, 322 of 2352), so no padding of a last sector blurs the comparison.
TEST_F(Copy, FilesComeBackFromTheCopyOfTheirImage) {
    const TempFolder folder;
    const Bytes data = Noise(2048 * 311, 1);
    const Bytes wav = MakeWav(Noise(2352 * 322, 2));
    const auto sessions = library.Create<XOVIBurnDataMgr>(CLSID_OVXBurnCom);
    IQVTrackMgr* session = nullptr;
    IQVTrack* track = nullptr;
    Require(sessions->CreateBurnData(&session));
    Require(session->CreateTrack(&track));
    Require(track->SetSourceFile(folder.Write("in.iso", data).c_str(), BLOCKTYPE_MODE1, SUBCHANNEL_NONE));
    Require(session->CreateTrack(&track));
    Require(track->SetSourceFile(folder.Write("in.wav", wav).c_str(), BLOCKTYPE_AUDIO, SUBCHANNEL_NONE));
    track->SetPregap(150);
    Require(session->SetCDTextLanguage(0, 9));
    Require(session->SetCDTextLanguage(1, 0x69));
    Require(session->SetCDTextItem(2, kTitle, 0, "Song"));
    // The same title of track 2 goes into text block 1 as wide characters, beside the narrow
    // "Song" in block 0. Both have to survive the image, which the comparison of the raw packs and
    // the two lookups at the end check separately.
    Require(As<IQVTrackMgrEx2>(session)->SetCDTextItemW(2, kTitle, 1, L"\x89CC\x3000"));
    As<IQVSessionParameter>(session)->SetWriteMethod(WRITEMETHOD_DAO);

    const Rig first(library, sim::BlankDisc(MediumKind::CdR));
    const Rig second(library, sim::BlankDisc(MediumKind::CdRw));
    const std::string image = folder.Path("disc.ixb");
    // The disc must stay in the drive, since the next step reads it back; without the flag a
    // finished burn opens the tray, as OnTheFly expects.
    Require(As<XOVIBurnFactory>(sessions)->Burn(session, first.agent, nullptr,
                                                BURNPARAM_DONOTEJECTAFTERBURNING, 0));
    Require(Manager(library, first).WriteImage(image));
    Require(As<XOVIBurnFactory2>(sessions)->BurnImageFile(image.c_str(), second.agent, nullptr,
                                                          BURNPARAM_DONOTEJECTAFTERBURNING, 0));
    EXPECT_TRUE(SameDisc(second.drive->Disc(), first.drive->Disc()));
    EXPECT_EQ(second.drive->Disc().cdTextPacks, first.drive->Disc().cdTextPacks);

    const Manager manager(library, second);
    ASSERT_EQ(manager.basic->CopyTracksToFiles(folder.Path("out%d").c_str(), nullptr, 0, nullptr, nullptr, 0,
                                               IMAGEOPTION_OWN_BLOCK_FORMAT),
              S_OK);
    // The data track ends with the post-gap of 2 seconds that the audio after it calls for.
    Bytes dataTrack = data;
    // The new bytes are zeros, so the expected file is the 311 blocks of the source followed by
    // 150 empty ones, 461 in all.
    dataTrack.resize(data.size() + 150 * 2048);
    EXPECT_TRUE(SameBytes(LoadFile(folder.Path("out0")), dataTrack));
    EXPECT_TRUE(SameBytes(LoadFile(folder.Path("out1")), wav));
    EXPECT_EQ(manager.Text(2), "Song");
    wchar_t wide[8] = {};
    // Goes in as the size of the buffer in bytes and comes back as 3: the two characters and the
    // terminating null. Note that the reading call takes the text block before the item, while the
    // writing call above takes them the other way round.
    int32_t size = sizeof wide;
    EXPECT_EQ(manager.Get<IQVAccess_CDText2>()->GetCDTextItemW(2, 1, kTitle, wide, &size), S_OK);
    EXPECT_STREQ(wide, L"\x89CC\x3000");
    EXPECT_EQ(size, 3);
}

// Covers three discs that a copy could easily normalise: a first track that starts later than
// usual because of a pregap of 182 blocks, a disc that can still be appended to, and one whose
// session is still open.
TEST_F(Copy, KeepsALateFirstTrackAndAnOpenDiscAsTheyAre) {
    const sim::CdTrack data = Track(SectorFormat::Mode1, 310);
    const sim::Medium originals[] = {
        sim::MakeCd({.tracks = {Track(SectorFormat::Audio, 310, 182), Track(SectorFormat::Audio, 300)}}),
        sim::MakeCd({.tracks = {data}}, MediumKind::CdR, sim::Closure::Appendable),
        sim::MakeCd({.tracks = {AtOnce(data), AtOnce(data)}}, MediumKind::CdR, sim::Closure::OpenSession),
    };
    for (const sim::Medium& original : originals) {
        const Rig source(library, original);
        const Rig target(library, BlankLike(original));
        // One hiccup must not make an open disc look closed.
        source.drive->FailOpcode(Opcode::ReadDiscInformation, 1);
        ASSERT_EQ(Manager(library, source).CopyTo(target), S_OK) << target.drive->Refusals();
        // The pointer difference prints the index of the disc, 0 to 2, when the comparison fails.
        EXPECT_TRUE(SameDisc(target.drive->Disc(), original)) << &original - originals;
    }
}

// A file system in a later session points at fixed addresses, and most such discs were written
// track-at-once, so that each session ends in a run-out that cannot be read.
TEST_F(Copy, LaterSessionsKeepTheirAddressesBehindARunOut) {
    // Three sessions of one data track each. The lengths differ (310, 325 and 301 blocks), so
    // tracks that were swapped or shifted cannot pass for one another.
    const sim::Medium original = sim::MakeCd(
        {.tracks = {AtOnce(Track(SectorFormat::Mode1, 310)), AtOnce(Track(SectorFormat::Mode1, 325, 0, 2)),
                    AtOnce(Track(SectorFormat::Mode1, 301, 0, 3))}},
        MediumKind::CdR);
    const Rig source(library, original);
    const Rig target(library, BlankLike(original));
    ASSERT_EQ(Manager(library, source).CopyTo(target), S_OK) << target.drive->Refusals();
    // Start and user data are compared for each track rather than the whole disc. Track numbers
    // begin at 1 and the vector at 0, hence the subtraction; at() throws if the copy has fewer
    // tracks, where [] would read past the end.
    for (const sim::RecordedTrack& track : original.tracks) {
        EXPECT_EQ(target.drive->Disc().tracks.at(track.number - 1).start, track.start);
        EXPECT_TRUE(SameBytes(target.drive->Disc().UserData(track.start, track.length),
                              original.TrackData(track.number)));
    }
}

// A session that was written at once has no run-out blocks, so a copy track by track would move the
// later ones.
TEST_F(Copy, ALaterSessionWrittenAtOnceIsCopiedAtOnce) {
    const sim::Medium original =
        sim::MakeCd({.tracks = {Track(SectorFormat::Audio, 330), XaTrack(350, 0, 2), XaTrack(320, 0, 2)}},
                    MediumKind::CdR);
    const Rig source(library, original);
    const Rig target(library, BlankLike(original));
    ASSERT_EQ(Manager(library, source).CopyTo(target), S_OK) << target.drive->Refusals();
    EXPECT_TRUE(SameDisc(target.drive->Disc(), original));
    // One cue sheet for each of the two sessions: the second session went out at once as well,
    // although it holds two tracks.
    EXPECT_EQ(target.drive->Count(Opcode::SendCueSheet), 2u);
}

// The disc has two tracks, one added behind the other. With the disc information refused, opening
// must end with E_TRACK_INFO; falling back to a single track would let a copy go through that is
// wrong or incomplete.
TEST_F(Copy, ADvdWhoseTracksCannotBeCountedIsNotTakenForOneTrack) {
    sim::Medium original = sim::DataDisc(MediumKind::DvdR, Noise(2048 * 32), sim::Closure::OpenSession);
    sim::AddDataTrack(original, Noise(2048 * 16), sim::Closure::Finalized);
    const Rig source(library, original);
    source.drive->FailOpcode(Opcode::ReadDiscInformation);
    EXPECT_EQ(Manager(library).basic->OpenDisc(source.agent, 0), E_TRACK_INFO);
}

TEST_F(Copy, ASelectionTakesItsTextsAlong) {
    const Rig source(library, AudioCd());
    const Rig target(library, sim::BlankDisc(MediumKind::CdR));
    // The selection holds indices that start at 0 in the order of the copy, so {2, 0} makes track
    // 3 of the source the first track and track 1 the second.
    ASSERT_EQ(Manager(library, source).CopyTo(target, BURNPARAM_KEEPDISCOPEN, {2, 0}), S_OK);
    const sim::Medium& copy = target.drive->Disc();
    ASSERT_EQ(copy.tracks.size(), 2u);
    EXPECT_TRUE(SameBytes(copy.TrackData(1), source.drive->Disc().TrackData(3)));
    EXPECT_TRUE(SameBytes(copy.TrackData(2), source.drive->Disc().TrackData(1)));
    // Text and ISRC must move with their track and not stay with the number: the title now at
    // track 2 belongs to track 1 of the source, and the ISRC at the first place to track 3.
    EXPECT_EQ(copy.CdText(2), "Low Tide");
    EXPECT_EQ(copy.tracks[0].isrc, "DEXYZ9912345");
    EXPECT_FALSE(copy.finalized);
}

TEST_F(Copy, HandsADualLayerSplitOn) {
    // The split at 400 of 640 blocks is off the middle, so a target that simply halved the data,
    // at 320, would be noticed.
    sim::Medium original = sim::DataDisc(MediumKind::DvdPlusRDl, Noise(2048 * 640));
    original.layerSplit = 400;
    original.layerSplitFixed = true;
    const Rig source(library, original);
    const Rig target(library, sim::BlankDisc(MediumKind::DvdPlusRDl));
    ASSERT_EQ(Manager(library, source).CopyTo(target), S_OK) << target.drive->Refusals();
    EXPECT_EQ(target.drive->Disc().layerSplit, 400);
    EXPECT_TRUE(SameBytes(target.drive->Disc().UserData(0, 640), original.TrackData(1)));
}

// A test write still sends the data, so the write count must be above zero while the disc stays
// equal to a fresh blank. The flag on the target's device is 0 again afterwards; a leftover would
// turn the next real burn into another test.
TEST_F(Copy, ATestLeavesTheDiscAndTheTestWriteFlagAsTheyWere) {
    for (const sim::Medium& original : {AudioCd(), TwoSessionCd()}) {
        const Rig source(library, original);
        const Rig target(library, BlankLike(original));
        EXPECT_EQ(Manager(library, source).CopyTo(target, BURNPARAM_TESTWRITE), S_OK)
            << target.drive->Refusals();
        EXPECT_GT(target.drive->Count(Opcode::Write10), 0u);
        EXPECT_EQ(target.drive->Disc(), BlankLike(original));
        EXPECT_EQ(target.Agent<IQVDeviceClient>()->GetTestWrite(), 0);
    }
}

// Goes through the reasons to refuse one after another with the same drives, and counts the writes
// once at the end. Each refusal must leave the drives usable for the next one.
TEST_F(Copy, RefusesBeforeAnythingIsWritten) {
    const Rig source(library, AudioCd());
    const Rig blank(library, sim::BlankDisc(MediumKind::CdR));
    const Rig used(library, sim::DataDisc(MediumKind::CdR, Noise(2048 * 300), sim::Closure::Appendable));
    const Manager manager(library, source);
    used.Agent<IQVDeviceAction>()->SetActionValue(BURNOPTION_FAIL_ON_FLUSH);
    EXPECT_EQ(manager.CopyTo(used, BURNPARAM_END_WHENFAILTOWRITECDTEXT), E_DISC_NOT_APPENDABLE);
    EXPECT_EQ(used.Agent<IQVDeviceAction>()->GetActionValue(), 6u);
    // Indices start at 0, so 3 asks for a fourth track, which this disc does not have. One bad
    // entry rejects the selection as a whole, although 0 is valid.
    EXPECT_EQ(manager.CopyTo(blank, 0, {0, 3}), E_INVALIDARG);
    EXPECT_EQ(manager.basic->CopyDisc(nullptr, nullptr, 0, nullptr, nullptr, 0, 0), E_DEVICE_BUSY);
    // The source cannot be its own target. The check after it makes sure that this refusal leaves
    // no lock on the tray.
    EXPECT_EQ(manager.CopyTo(source), E_DEVICE_BUSY);
    EXPECT_FALSE(source.drive->IsLocked());
    // If the tray cannot be locked the copy has to give up, since the disc could be taken out
    // between two reads. This fault stays in place, so the step has to come last.
    source.drive->FailOpcode(Opcode::PreventAllowRemoval);
    EXPECT_EQ(manager.CopyTo(blank), E_FAIL);
    EXPECT_EQ(blank.drive->Count(Opcode::Write10) + used.drive->Count(Opcode::Write10), 0u);
    EXPECT_TRUE(blank.IsIdle());
    EXPECT_TRUE(used.IsIdle());
}

// Uses CDs and a DVD, as each is read in its own way, and all three ways out: disc, image and
// files. The bad block lies 100 blocks into the last track, far from any edge where a pause or
// run-out might excuse it. Afterwards the target must be idle and the source unlocked.
TEST_F(Copy, AnUnreadableSectorFailsEveryKindOfCopy) {
    const TempFolder folder;
    for (sim::Medium original : {AudioCd(), TwoSessionCd(), Dvd()}) {
        original.unreadable = {original.tracks.back().start + 100};
        const Rig source(library, original);
        const Rig target(library, BlankLike(original));
        const Manager manager(library, source);
        EXPECT_EQ(manager.CopyTo(target), E_READ_FAILED);
        EXPECT_EQ(manager.WriteImage(folder.Path("disc.ixb")), E_READ_FAILED);
        EXPECT_EQ(
            manager.basic->CopyTracksToFiles(folder.Path("%d").c_str(), nullptr, 0, nullptr, nullptr, 0, 0),
            E_READ_FAILED);
        EXPECT_TRUE(target.IsIdle());
        EXPECT_FALSE(source.drive->IsLocked());
    }
}

// The last 150 blocks of the data track cannot be read. That is exactly the 2 seconds of a usual
// pause or post-gap, so a reader that judged by length alone would drop them silently. The track
// is tried alone, before audio, and in a later session.
TEST_F(Copy, ADamagedEndOfATrackIsNeitherPauseNorRunOut) {
    const TempFolder folder;
    const sim::CdTrack data = Track(SectorFormat::Mode1, 600);
    const std::vector<sim::CdTrack> discs[] = {
        {data},
        {data, Track(SectorFormat::Audio, 300, 150)},
        {Track(SectorFormat::Audio, 300), AtOnce(Track(SectorFormat::Mode1, 600, 0, 2))},
    };
    for (const auto& tracks : discs) {
        SCOPED_TRACE(&tracks - discs);
        sim::Medium disc = sim::MakeCd({.tracks = tracks}, MediumKind::CdR);
        // The damaged track is found by its length of 600 blocks, which occurs once in each of the
        // lists; its place differs from disc to disc.
        const auto damaged = std::ranges::find(disc.tracks, 600, &sim::RecordedTrack::length);
        for (int32_t block = 450; block < 600; ++block)
            disc.unreadable.insert(damaged->start + block);
        const Rig source(library, disc);
        const Manager manager(library, source);
        EXPECT_EQ(manager.WriteImage(folder.Path("disc.ixb")), E_READ_FAILED);
        // With the flag set the same Manager saves the same disc, which shows that the failure
        // before came from the unreadable blocks and nothing else.
        source.Agent<IKCDRDiscSourceErrorReport2>()->SetErrorReportFlag(1);
        EXPECT_EQ(manager.WriteImage(folder.Path("disc.ixb")), S_OK);
    }
}

TEST_F(Copy, UnreadableMusicIsNeverTakenForAPause) {
    // Track 2 is 605..1054, the pause of track 3 1055..1204, track 3 1205..1504.
    const auto disc = [](MediumKind kind) {
        return sim::MakeCd({.tracks = {Track(SectorFormat::Audio, 455), Track(SectorFormat::Audio, 450, 150),
                                       Track(SectorFormat::Audio, 300, 150)}},
                           kind);
    };
    // Each row makes count blocks unreadable, beginning at first. The limit lies between rows two
    // and three: 1048..1054 are the 7 blocks of a link right before the pause at 1055 and are let
    // through, while 1047..1054 are 8 and fail. Fewer blocks do not help on a pressed CD, which
    // has no links.
    const struct {
        const char* name;
        MediumKind kind;
        int32_t first;
        int32_t count;
        /// Blocks of a link hold nothing.
        bool silent;
        bool copied;
    } cases[] = {
        {"before a pause on a pressed CD", MediumKind::CdRom, 1053, 2, false, false},
        {"a link before a pause", MediumKind::CdR, 1048, 7, true, true},
        {"more than a link", MediumKind::CdR, 1047, 8, true, false},
        {"two seconds before a pause", MediumKind::CdR, 905, 150, false, false},
        {"inside a pause", MediumKind::CdR, 1100, 1, true, false},
        {"at a track's start", MediumKind::CdR, 605, 2, true, false},
        {"at the disc's end", MediumKind::CdR, 1500, 5, true, false},
        {"at the end of a pressed CD", MediumKind::CdRom, 1503, 2, true, false},
    };
    const TempFolder folder;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        sim::Medium original = disc(row.kind);
        for (int32_t block = row.first; block < row.first + row.count; ++block) {
            // Silent rows store zeros first, so that the expected content agrees with a copy that
            // fills the gap with silence. The other rows keep their sound, which a copy must never
            // replace unasked.
            if (row.silent)
                original.StoreSector(block, SectorFormat::Audio, Bytes(2352));
            original.unreadable.insert(block);
        }
        const Rig source(library, original);
        const Rig target(library, BlankLike(original));
        const Manager manager(library, source);
        const HRESULT expected = row.copied ? S_OK : E_READ_FAILED;
        EXPECT_EQ(manager.WriteImage(folder.Path("disc.ixb")), expected);
        EXPECT_EQ(
            manager.basic->CopyTracksToFiles(folder.Path("%d").c_str(), nullptr, 0, nullptr, nullptr, 0, 0),
            expected);
        // Stops the test at the first row that differs, because the checks below read tracks that
        // a failed copy would not have.
        ASSERT_EQ(manager.CopyTo(target), expected);
        if (row.copied) {
            // A link's blocks join the pause behind it; every index 1 stays where it was.
            sim::Medium whole = original;
            // Drops the read errors from the reference, so that its sectors can be compared at
            // all. The 1505 sectors are the whole disc, blocks 0 to 1504.
            whole.unreadable.clear();
            const sim::Medium& copy = target.drive->Disc();
            EXPECT_TRUE(SameBytes(copy.RawSectors(0, 1505), whole.RawSectors(0, 1505)));
            EXPECT_EQ(copy.tracks.at(2).start, original.tracks.at(2).start);
        }
        EXPECT_TRUE(target.IsIdle());
    }
}

/// Says in its capabilities page that it records nothing, as a drive that only reads.
void CannotRecord(sim::Recorder& drive) {
    constexpr uint8_t kCapabilitiesPage = 0x2A;
    constexpr size_t kHeaderSize = 8;
    constexpr size_t kWritableMedia = 3;
    drive.SetTamper([](const host::Command& command, host::Reply& reply) {
        const std::span<uint8_t> data = command.data.first(reply.transferred);
        if (Opcode{command.cdb[0]} != Opcode::ModeSense10 || data.size() < kHeaderSize)
            return;
        // The page follows the 8-byte header and the block descriptors, whose length stands in
        // bytes 6 and 7. With no descriptors the page begins at 8 and the byte to clear is 11.
        const size_t page = kHeaderSize + sim::GetNumber(data, 6, 2);
        // The page code takes the lower 6 bits of the first byte; the bit above them that says the
        // page can be saved must not spoil the comparison.
        if (page + kWritableMedia < data.size() && (data[page] & 0x3F) == kCapabilitiesPage)
            data[page + kWritableMedia] = 0;
    });
}

TEST_F(Copy, ACdRForADriveThatCannotRecordIsSparedOnlyTheLinksBeforeAPause) {
    // The drive calls the disc CD-ROM. Its links: 2 blocks of run-out, then a link block and 4 of run-in.
    sim::Medium original = sim::MakeCd(
        {.tracks = {AtOnce(Track(SectorFormat::Audio, 400)), AtOnce(Track(SectorFormat::Audio, 300, 150))}});
    const sim::RecordedTrack& second = original.tracks[1];
    // Covers 7 blocks around the start of the pause, the last 2 of the first track and the first 5
    // of the pause.
    for (int32_t block = second.start - second.pregap - 2; block < second.start - second.pregap + 5;
         ++block) {
        original.StoreSector(block, SectorFormat::Audio, Bytes(2352));
        original.unreadable.insert(block);
    }
    const TempFolder folder;
    // The same disc is read twice, and just the answer about recording differs. A recorder that
    // reports CD-ROM is believed, so the errors count as damage; a drive that only reads cannot
    // tell a CD-R from a pressed disc, so there the link is excused.
    for (const bool reader : {false, true}) {
        SCOPED_TRACE(reader ? "a drive that only reads" : "a recorder");
        const Rig source(library, original);
        if (reader)
            CannotRecord(*source.drive);
        const Rig target(library, BlankLike(original));
        const Manager manager(library, source);
        const HRESULT expected = reader ? S_OK : E_READ_FAILED;
        EXPECT_EQ(manager.WriteImage(folder.Path("disc.ixb")), expected);
        ASSERT_EQ(manager.CopyTo(target), expected);
        if (reader) {
            sim::Medium whole = original;
            whole.unreadable.clear();
            const sim::Medium& copy = target.drive->Disc();
            EXPECT_TRUE(SameBytes(copy.RawSectors(0, 850), whole.RawSectors(0, 850)));
            EXPECT_EQ(copy.tracks.at(1).start, second.start);
            // Behind the last track, what cannot be read is no link.
            source.drive->Disc().unreadable = {second.start + second.length - 1};
            // Source(1) is the second and last track. Its final block is now the one unreadable
            // block, and reading must fail even in the drive that was spared before.
            EXPECT_EQ(ReadToEnd(*manager.Source(1), bytes), E_READ_FAILED);
        }
    }
}

// What the pause between the data and the song holds: zeros as audio, zeros as data sectors, one
// block of noise, or that noise behind the unreadable blocks of a link.
enum class Pause { Silent, EmptyData, Loud, LoudBehindLink };

/// A data track, and a song behind it whose pause lies at blocks 400 to 549, or behind a link on a CD-R.
sim::Medium DataThenSong(Pause pause) {
    const sim::CdTrack data = Track(SectorFormat::Mode1, 400);
    const sim::CdTrack song = Track(SectorFormat::Audio, 300, 150);
    const bool linked = pause == Pause::LoudBehindLink;
    sim::Medium disc = linked ? sim::MakeCd({.tracks = {AtOnce(data), AtOnce(song)}}, MediumKind::CdR)
                              : sim::MakeCd({.tracks = {data, song}});
    const int32_t pauseStart = disc.tracks[1].start - disc.tracks[1].pregap;
    // Some discs keep the mode of the data track in the pause behind it.
    for (int32_t block = pauseStart; pause == Pause::EmptyData && block < disc.tracks[1].start; ++block)
        disc.StoreSector(block, SectorFormat::Mode1, Bytes(2048));
    // Block 70 of the pause, which is 470 on the pressed disc. It lies well behind the 5 link
    // blocks at the start of the pause, so it stays readable in the linked case too.
    if (pause == Pause::Loud || linked)
        disc.StoreSector(pauseStart + 70, SectorFormat::Audio, Noise(2352));
    // The data track's 2 blocks of run-out, then the link block and 4 of run-in.
    for (int32_t block = disc.tracks[0].End() - 2; linked && block < disc.tracks[0].End(); ++block)
        disc.unreadable.insert(block);
    for (int32_t block = pauseStart; linked && block < pauseStart + 5; ++block)
        disc.unreadable.insert(block);
    return disc;
}

TEST_F(Copy, APauseWithSoundBehindDataIsCopiedAsRead) {
    const TempFolder folder;
    for (const Pause pause : {Pause::Silent, Pause::EmptyData, Pause::Loud, Pause::LoudBehindLink}) {
        SCOPED_TRACE(static_cast<int>(pause));
        const sim::Medium original = DataThenSong(pause);
        const Rig source(library, original);
        const Rig target(library, BlankLike(original));
        const Manager manager(library, source);
        // Neither an image nor a track file keeps a pregap.
        const bool loud = pause == Pause::Loud || pause == Pause::LoudBehindLink;
        // A file without the pregap would lose the noise, so saving has to fail rather than drop
        // it quietly.
        const HRESULT saved = loud ? E_READ_FAILED : S_OK;
        EXPECT_EQ(manager.WriteImage(folder.Path("disc.ixb")), saved);
        EXPECT_EQ(
            manager.basic->CopyTracksToFiles(folder.Path("%d").c_str(), nullptr, 0, nullptr, nullptr, 0, 0),
            saved);
        // What lies behind a link cannot be told from damage.
        const HRESULT copied = pause == Pause::LoudBehindLink ? E_READ_FAILED : S_OK;
        ASSERT_EQ(manager.CopyTo(target), copied) << target.drive->Refusals();
        // Here the comparison is limited to the place and content of the song, since the pause of
        // this source is stored as data sectors.
        if (pause == Pause::EmptyData) {
            EXPECT_EQ(target.drive->Disc().tracks.at(1).start, 550);
            EXPECT_TRUE(SameBytes(target.drive->Disc().TrackData(2), original.TrackData(2)));
        } else if (SUCCEEDED(copied)) {
            EXPECT_TRUE(SameDisc(target.drive->Disc(), original));
        }
        // Ties the two together: a refused copy has written nothing, and a successful one has
        // written something. The failure must therefore be found before the burn begins.
        EXPECT_EQ(target.drive->Count(Opcode::Write10) == 0, FAILED(copied));
        // A host that reads the track itself gets it from its index 1, as always; on the CD-R, with the
        // run-out behind it.
        EXPECT_EQ(ReadToEnd(*manager.Source(1), bytes), S_OK);
        // Cuts off a run-out behind the song. Taking the smaller size matters: resizing to the
        // expected one would pad a short read with zeros.
        bytes.resize(std::min(bytes.size(), original.TrackData(2).size()));
        EXPECT_TRUE(SameBytes(bytes, original.TrackData(2)));
    }
}

/// Refuses the cue sheets that carry a catalogue number, which only disc-at-once sends.
bool HasNoCatalogueNumber(sim::ByteSpan sheet) {
    constexpr uint8_t kAdrCatalogueNumber = 2;
    // A cue sheet is a row of 8-byte entries, and the lower half of the first byte tells what an
    // entry carries. A first byte of 0x02 gives 2 and refuses the sheet; 0x01 or 0x41 gives 1 and
    // the search goes on.
    for (size_t entry = 0; entry + 8 <= sheet.size(); entry += 8) {
        if ((sheet[entry] & 0x0F) == kAdrCatalogueNumber)
            return false;
    }
    return true;
}

// Lets the target drive refuse more and more cue sheets, so that the copy is pushed from
// disc-at-once to session-at-once to track-at-once. The first two can carry the noise in the
// pause; the last cannot and must refuse.
TEST_F(Copy, APauseWithSoundIsRecordedOnlyWhereTheHostSendsThePregap) {
    struct Row {
        const char* name;
        std::function<bool(sim::ByteSpan)> acceptsCueSheet;
        HRESULT result;
    };
    const Row rows[] = {
        {"disc at once", nullptr, S_OK},
        {"session at once", HasNoCatalogueNumber, S_OK},
        // There the drive makes the pregaps.
        {"track at once", [](sim::ByteSpan) { return false; }, E_NOTIMPL},
    };
    sim::Medium original = DataThenSong(Pause::Loud);
    // Needed for the second row: without a catalogue number in the source, HasNoCatalogueNumber
    // would accept the first sheet and session-at-once would never be reached.
    original.mcn = "4006381333931";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        sim::RecorderOptions options;
        options.acceptsCueSheet = row.acceptsCueSheet;
        const Rig source(library, original);
        const Rig target(library, BlankLike(original), options);
        SinkRecord log;
        const auto mechanism = library.Create<IQVLogMechanism>(CLSID_IQVShareLog);
        Require(mechanism->AttachSink(&log, 0));
        const HRESULT copied = Manager(library, source).CopyTo(target);
        // Detached before the assertion, because a failed ASSERT_EQ leaves the function and
        // destroys log while the mechanism would still point to it.
        mechanism->AttachSink(nullptr, 0);
        ASSERT_EQ(copied, row.result);
        const sim::Medium& copy = target.drive->Disc();
        if (SUCCEEDED(copied)) {
            EXPECT_TRUE(SameBytes(copy.RawSectors(0, 850), original.RawSectors(0, 850)));
            EXPECT_EQ(copy.tracks.at(1).start, 550);
            // The number survives just where the drive accepts any sheet. In the second row it is
            // given up so that the sound can be kept.
            EXPECT_EQ(copy.mcn.empty(), row.acceptsCueSheet != nullptr);
        } else {
            EXPECT_EQ(target.drive->Count(Opcode::Write10), 0u);
            EXPECT_THAT(log.Text(), testing::HasSubstr("its pregap holds sound"));
        }
        EXPECT_TRUE(target.IsIdle());
    }

    // Several drives at once are written only with DVDs, and each CD target says so.
    const Rig source(library, original);
    const Rig first(library, BlankLike(original));
    const Rig second(library, BlankLike(original));
    IQVDeviceBase* targets[] = {first.agent, second.agent};
    uint32_t results[] = {0, 0};
    // The call as a whole succeeds although both targets fail; what happened to each drive is told
    // in results alone.
    EXPECT_EQ(Manager(library, source)
                  .Get<IQVDiscDup>()
                  ->CopyToDiscs(2, targets, nullptr, 0, nullptr, nullptr, results, 0, 0),
              S_OK);
    EXPECT_THAT(results, testing::Each(static_cast<uint32_t>(E_NOTIMPL)));
    EXPECT_EQ(first.drive->Count(Opcode::Write10) + second.drive->Count(Opcode::Write10), 0u);
}

// The song is copied without the data track before it. On the source the pause is 400..479 and the
// song 480..779; on the copy index 1 moves to block 0, so the pause has to end up at -80..-1,
// inside the pregap that begins the session.
TEST_F(Copy, ASongCopiedAloneKeepsTheSoundOfItsPauseBeforeItsIndex1) {
    // A pause shorter than the 2 seconds of pregap that begin a session.
    sim::Medium original =
        sim::MakeCd({.tracks = {Track(SectorFormat::Mode1, 400), Track(SectorFormat::Audio, 300, 80)}});
    original.StoreSector(440, SectorFormat::Audio, Noise(2352));
    const Rig source(library, original);
    const Rig target(library, BlankLike(original));
    // Bytes{1} is a list with the single index 1, the second track, and not a buffer of one byte.
    ASSERT_EQ(Manager(library, source).CopyTo(target, 0, Bytes{1}), S_OK) << target.drive->Refusals();
    const sim::Medium& copy = target.drive->Disc();
    ASSERT_EQ(copy.tracks.size(), 1u);
    EXPECT_EQ(copy.tracks[0].start, 0);
    // The pregap has 150 blocks and the pause fills 80 of them, so 70 blocks of silence come
    // first. Then follow the 80 blocks of pause and 300 of song, 450 in all from -150 on; the
    // noise from block 440 lands at -40.
    Bytes expected(70 * 2352);
    std::ranges::copy(original.RawSectors(400, 380), std::back_inserter(expected));
    EXPECT_TRUE(SameBytes(copy.RawSectors(-150, 450), expected));
}

TEST_F(Copy, AnUnreadableBlockInAPauseWithSoundFailsTheCopyOrBecomesALoggedZero) {
    sim::Medium original = DataThenSong(Pause::Loud);
    // This is the very block that DataThenSong fills with noise (400 + 70), so the expected disc
    // with zeros in its place has a silent pause.
    original.unreadable.insert(470);
    sim::Medium zeroed = original;
    zeroed.unreadable.clear();
    zeroed.StoreSector(470, SectorFormat::Audio, Bytes(2352));
    for (const bool zeros : {false, true}) {
        SCOPED_TRACE(zeros ? "zeros asked for" : "no zeros");
        const Rig source(library, original);
        const Rig target(library, BlankLike(original));
        // The copy may replace a block with zeros only when asked to, and must then name it in the
        // log; otherwise the user would not learn that the copy differs.
        source.Agent<IKCDRDiscSourceErrorReport2>()->SetErrorReportFlag(zeros);
        SinkRecord log;
        const auto mechanism = library.Create<IQVLogMechanism>(CLSID_IQVShareLog);
        Require(mechanism->AttachSink(&log, 0));
        const HRESULT copied = Manager(library, source).CopyTo(target);
        mechanism->AttachSink(nullptr, 0);
        ASSERT_EQ(copied, zeros ? S_OK : E_READ_FAILED);
        if (zeros) {
            EXPECT_TRUE(SameDisc(target.drive->Disc(), zeroed));
            EXPECT_THAT(log.Text(), testing::HasSubstr("Ignore read error: LBA=470,"));
        }
    }
}

// Gives one source three targets, of which one breaks down while writing. The good drives must
// finish, with the source read a single time for all of them.
TEST_F(Copy, ReadsADvdOnceForSeveralDrivesAndTellsTheOutcomeOfEach) {
    const Rig source(library, Dvd(), WithTransferSize(32 * 1024));
    const Rig minus(library, sim::BlankDisc(MediumKind::DvdR));
    const Rig broken(library, sim::BlankDisc(MediumKind::DvdR));
    const Rig plus(library, sim::BlankDisc(MediumKind::DvdPlusR), WithTransferSize(256 * 1024));
    broken.drive->FailOpcode(Opcode::Write10, sim::kForGood, sim::sense::kWriteError, 3);
    const auto duplicator = Manager(library, source).Get<IQVDiscDup>();
    // Forgets the commands sent while the disc was opened, so that the count at the end covers the
    // copy alone.
    source.drive->ClearLog();

    IQVDeviceBase* targets[] = {minus.agent, broken.agent, plus.agent};
    // Starts with 1, which is neither success nor a failure code, so an entry that was never
    // filled in is noticed.
    uint32_t results[] = {1, 1, 1};
    EXPECT_EQ(duplicator->CopyToDiscs(0, targets, nullptr, 0, nullptr, nullptr, results, 0, 0), E_INVALIDARG);
    ASSERT_EQ(duplicator->CopyToDiscs(3, targets, nullptr, 0, nullptr, nullptr, results, 0, 0), S_OK);
    // A failed HRESULT has its top bit set, hence the bound of 0x80000000. The order is that of
    // targets, with the broken drive in the middle.
    EXPECT_THAT(results, testing::ElementsAre(0u, testing::Ge(0x80000000u), 0u));
    EXPECT_TRUE(SameDisc(minus.drive->Disc(), Dvd()));
    EXPECT_TRUE(SameBytes(plus.drive->Disc().UserData(0, 528), Dvd().TrackData(1)));
    // The source reads 32 KiB at a time, which is 16 blocks, so 528 blocks take 33 reads. Reading
    // separately for each target would multiply that number, and the larger transfers of the DVD+R
    // drive must not change it.
    EXPECT_EQ(source.drive->Count(Opcode::Read10), 528u / 16);
}

TEST_F(Copy, ADriveThatFailsBeforeWritingLetsTheOthersBegin) {
    // The DVD+R is ready to write long before the BD-RE's format fails, and waits for it until then.
    const Rig source(library, Dvd());
    const Rig failing(library, sim::BlankDisc(MediumKind::BdRe));
    // Holds the format for one and a half seconds and then fails it, so that the other drive is
    // already waiting when the bad news comes. Other commands go through untouched.
    failing.drive->SetHook([](const host::Command& command) -> std::optional<host::Reply> {
        if (static_cast<Opcode>(command.cdb[0]) != Opcode::FormatUnit)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        return sim::CheckCondition(sim::sense::kInternalFailure);
    });
    const Rig plus(library, sim::BlankDisc(MediumKind::DvdPlusR));
    const auto duplicator = Manager(library, source).Get<IQVDiscDup>();

    IQVDeviceBase* targets[] = {failing.agent, plus.agent};
    uint32_t results[] = {1, 1};
    // The time limit turns a drive that waits forever for its failed partner into a failed test
    // instead of a hanging one; 60 seconds is far above the delay of 1.5.
    EXPECT_EQ(EndsWithin(std::chrono::seconds(60), "the copy",
                         [&] {
                             return duplicator->CopyToDiscs(2, targets, nullptr, 0, nullptr, nullptr, results,
                                                            0, 0);
                         }),
              S_OK);
    EXPECT_THAT(results, testing::ElementsAre(testing::Ge(0x80000000u), 0u));
    EXPECT_TRUE(failing.drive->Disc().IsBlank());
    EXPECT_TRUE(SameBytes(plus.drive->Disc().UserData(0, 528), Dvd().TrackData(1)));
}

} // namespace
} // namespace tessaly::test
