/*
 * Burns disc images onto simulated blank discs and compares what the recorder then holds with the
 * bytes, starts and texts that went in. An image comes either from the fixture's session, filled
 * by AddTrack and written to path by WriteSession, or from a helper that builds the file directly.
 * Burn sends it to a Rig, whose drive shows the recorded disc through Disc() and the reasons for a
 * failure through Refusals(). The session has to be written before path can be burnt, and a burn
 * that succeeds leaves its disc recorded, so the next one takes a fresh Rig.
 */
#include "image_test.h"
#include "sim/recorder/discs.h"
#include "support/rig.h"

namespace tessaly::test {
namespace {

using sim::MediumKind;

class ImageBurn : public ImageTest {
protected:
    // Reports to the fixture's progress. The idle check runs whatever the result is, so a burn
    // that fails must leave the drive idle too.
    HRESULT Burn(const std::string& image, const Rig& rig) {
        const HRESULT result =
            As<XOVIBurnFactory2>(factory)->BurnImageFile(image.c_str(), rig.agent, &progress, 0, 0);
        EXPECT_TRUE(rig.IsIdle());
        return result;
    }
};

TEST_F(ImageBurn, ASessionImageGivesTheSessionsDisc) {
    const Bytes data = Noise(300 * 2048);
    const Bytes audio = Noise(310 * 2352, 2);
    AddTrack(BLOCKTYPE_MODE1, data);
    IQVTrack& song = AddTrack(BLOCKTYPE_AUDIO, audio);
    song.SetISRC("USABC2400001");
    // The pregap counts towards the song's start: 300 data blocks, 150 of post-gap and these 200
    // give the 650 checked below.
    song.SetPregap(200);
    session->SetMCN("4006381333931");
    session->SetCDTextLanguage(0, 9);
    session->SetCDTextItem(0, 0x80, 0, "Album");
    session->SetCDTextItem(2, 0x80, 0, "Song");
    As<IQVSessionParameter>(session)->SetMultiSessionMode(MS_FINAL);
    ASSERT_EQ(WriteSession(), S_OK);

    const Rig rig(library, sim::BlankDisc(MediumKind::CdR));
    ASSERT_EQ(Burn(path, rig), S_OK) << rig.drive->Refusals();
    const sim::Medium& disc = rig.drive->Disc();
    // The data track reads back 150 zero blocks longer than its source, because its post-gap
    // belongs to it.
    EXPECT_TRUE(SameBytes(disc.TrackData(1), Joined({data, Bytes(150 * 2048)})));
    EXPECT_TRUE(SameBytes(disc.TrackData(2), audio));
    // Behind the data track's post-gap.
    EXPECT_EQ(disc.tracks[1].start, 650);
    // One comparison covers both numbers, the track's ISRC first and the disc's catalogue number
    // behind it.
    EXPECT_EQ(disc.tracks[1].isrc + disc.mcn, "USABC24000014006381333931");
    EXPECT_EQ(disc.CdText(0) + disc.CdText(2), "AlbumSong");
    EXPECT_TRUE(disc.finalized);
}

TEST_F(ImageBurn, AnImageIsLaidOutAsTheBurnOfItsSession) {
    session->SetMCN("4006381333931");
    AddTrack(BLOCKTYPE_MODE1, Noise(300 * 2048));
    AddTrack(BLOCKTYPE_AUDIO, Noise(310 * 2352, 2));
    AddTrack(BLOCKTYPE_MODE1, Noise(320 * 2048, 3));
    As<IQVSessionParameter>(session)->SetMultiSessionMode(MS_FINAL);
    // An image is burnt at once, so a burn track by track, which ends each track in run-out blocks, is
    // no match for it.
    for (const uint8_t method : {WRITEMETHOD_DAO, WRITEMETHOD_RAW}) {
        As<IQVSessionParameter>(session)->SetWriteMethod(method);
        ASSERT_EQ(WriteSession(), S_OK);
        // As after a burn, the host's tracks keep the pregaps that it gave them.
        for (int32_t index = 0; index < 3; ++index) {
            IQVTrack* track = nullptr;
            Require(session->GetTrack(index, &track));
            EXPECT_EQ(track->GetPregap(), 0u) << int{method} << " track " << index + 1;
        }
        // The session burnt directly is the reference. The image of the same session goes on a
        // second blank.
        const Rig original(library, sim::BlankDisc(MediumKind::CdR));
        ASSERT_EQ(As<XOVIBurnFactory>(factory)->Burn(session, original.agent, nullptr, 0, 0), S_OK)
            << int{method} << original.drive->Refusals();
        const Rig copied(library, sim::BlankDisc(MediumKind::CdR));
        ASSERT_EQ(Burn(path, copied), S_OK) << int{method} << copied.drive->Refusals();

        const sim::Medium& expected = original.drive->Disc();
        const sim::Medium& disc = copied.drive->Disc();
        ASSERT_EQ(disc.tracks.size(), 3) << int{method};
        for (size_t index = 0; index < 3; ++index) {
            const sim::RecordedTrack& track = disc.tracks[index];
            const sim::RecordedTrack& burnt = expected.tracks[index];
            // The two discs may divide a track differently into content, padding and run-out, so
            // the sum of the three is compared.
            EXPECT_EQ(std::tuple(track.start, track.pregap, track.length + track.padding + track.runOut),
                      std::tuple(burnt.start, burnt.pregap, burnt.length + burnt.padding + burnt.runOut))
                << int{method} << " track " << index + 1;
            // In the first track the last 150 blocks of the burnt length stay out of this
            // comparison. The later tracks are compared over their whole length.
            EXPECT_TRUE(SameBytes(disc.RawSectors(track.start, burnt.length - 150 * (index == 0)),
                                  expected.RawSectors(track.start, burnt.length - 150 * (index == 0))))
                << int{method} << " track " << index + 1;
        }
        EXPECT_EQ(disc.sessions, expected.sessions) << int{method};
    }
}

TEST_F(ImageBurn, EveryKindOfCookedTrackSurvivesItsImage) {
    session->SetMCN("4006381333931");
    const Bytes form1 = Noise(300 * 2048);
    const Bytes form2 = Noise(300 * 2324, 2);
    // Both tracks are data, so no post-gap comes between them, and each reads back as exactly the
    // 2048 or 2324 bytes a sector that went in.
    AddTrack(BLOCKTYPE_MODE2_FORM1, form1);
    AddTrack(BLOCKTYPE_MODE2_FORM2, form2);
    ASSERT_EQ(WriteSession(), S_OK);

    const Rig rig(library, sim::BlankDisc(MediumKind::CdR));
    ASSERT_EQ(Burn(path, rig), S_OK) << rig.drive->Refusals();
    EXPECT_TRUE(SameBytes(rig.drive->Disc().TrackData(1), form1));
    EXPECT_TRUE(SameBytes(rig.drive->Disc().TrackData(2), form2));
}

TEST_F(ImageBurn, AnIxaImageKeepsEverySectorsFormAndPlace) {
    const sim::Medium form1 =
        sim::MakeCd({{{.format = sim::SectorFormat::XaForm1, .content = Noise(600 * 2048)}}});
    const sim::Medium form2 =
        sim::MakeCd({{{.format = sim::SectorFormat::XaForm2, .content = Noise(600 * 2324)}}});
    // The form changes at block 250 but the second track starts at 300, so track 1 holds sectors
    // of both forms. The second piece is read from block 250 of its own disc, which keeps the
    // addresses in the raw sector headers running on.
    const Bytes sectors = Joined({form1.RawSectors(0, 250), form2.RawSectors(250, 350)});

    const Rig rig(library, sim::BlankDisc(MediumKind::CdR));
    ASSERT_EQ(Burn(folder.Write("a.ixa", MakeIxa("02 00000200 00000600 00000A00", sectors)), rig), S_OK)
        << rig.drive->Refusals();
    const sim::Medium& disc = rig.drive->Disc();
    ASSERT_EQ(disc.tracks.size(), 2);
    EXPECT_EQ(disc.tracks[1].start, 300);
    EXPECT_TRUE(SameBytes(disc.RawSectors(0, 600), sectors));
}

TEST_F(ImageBurn, ASplitIsoImageGoesOnADvdOrACd) {
    const Bytes iso = Noise(400 * 2048);
    // The parts add up to 819200 bytes, which is 400 blocks of 2048, but the cuts do not fall on
    // block ends: byte 300000 lies inside block 146, so that block is put together from two files.
    const std::string image = WriteSet(folder, "a.iso", iso, {300000, 300000, 219200});
    for (const MediumKind kind : {MediumKind::DvdPlusR, MediumKind::DvdR, MediumKind::CdR}) {
        const Rig rig(library, sim::BlankDisc(kind));
        ASSERT_EQ(Burn(image, rig), S_OK) << rig.drive->Refusals();
        EXPECT_TRUE(SameBytes(rig.drive->Disc().UserData(0, 400), iso));
    }
}

TEST_F(ImageBurn, ASessionImageOfDataAlsoGoesOnADvd) {
    const Bytes data = Noise(64 * 2048);
    AddTrack(BLOCKTYPE_MODE1, data);
    // WriteSession fails for a session without a catalogue number unless the header is left out.
    session->SetMCN("4006381333931");
    ASSERT_EQ(WriteSession(), S_OK);
    const Rig rig(library, sim::BlankDisc(MediumKind::DvdPlusR));
    ASSERT_EQ(Burn(path, rig), S_OK) << rig.drive->Refusals();
    EXPECT_TRUE(SameBytes(rig.drive->Disc().UserData(0, 64), data));
}

TEST_F(ImageBurn, ADamagedImageLeavesTheDiscBlank) {
    // One rig serves both failures, so the blank check at the end covers them together.
    const Rig rig(library, sim::BlankDisc(MediumKind::CdR));
    // One byte less than the 300 sectors that the track table promises.
    const IxbFile cutShort = {.tracks = {{.length = 300}}, .data = Noise(300 * 2352 - 1)};
    EXPECT_EQ(Burn(folder.Write("short.ixb", cutShort.Build()), rig), E_IMAGE_INVALID);
    EXPECT_EQ(Burn(folder.Path("missing.ixb"), rig), E_FILE_OPEN);
    EXPECT_TRUE(rig.drive->Disc().IsBlank());
}

TEST_F(ImageBurn, BurnExWritesWhereTheHostSays) {
    AddTrack(BLOCKTYPE_MODE1, Noise(300 * 2048));
    for (const uint8_t address : {7, 0}) {
        const Rig rig(library, sim::BlankDisc(MediumKind::CdR));
        const HRESULT result =
            As<XOVIBurnFactory2>(factory)->BurnEx(session, rig.agent, nullptr, 0, 0, address);
        EXPECT_EQ(SUCCEEDED(result), address == 0) << "a blank disc can be written only from its start";
        // The address must reach the drive even in the burn that fails. The call at(0) throws if
        // no write was sent, and byte 5 of a WRITE(10) command is the lowest byte of its block
        // address.
        EXPECT_EQ(rig.drive->Log(sim::Opcode::Write10).at(0).cdb[5], address);
    }
}

} // namespace
} // namespace tessaly::test
