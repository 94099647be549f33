/*
 * Runs whole authoring jobs, from a description to an image or a burned disc, with journaled
 * components and a simulated drive. AuthoringJob adds an audio session and the burn helpers to the
 * shared fixture. Two device objects stand between agent and drive: one notes the calls it gets,
 * the other keeps the data source it was given. The tests compare the recorded disc, the journal
 * and what remains in the folders, both for jobs that succeed and for jobs that are refused or
 * fail midway.
 */
#include "authoring_test.h"
#include "host/drive_object.h"
#include "sim/recorder/discs.h"
#include "support/host_session.h"
#include "support/memory_source.h"
#include "support/rig.h"
#include "support/wav_file.h"
#include "tessaly/image_source.h"

#include <set>

namespace tessaly::test {
namespace {

using sim::MediumKind;
using testing::Contains;
using testing::ElementsAre;

// A code that the jobs have to pass on unchanged, so that a test can tell the injected failure
// from one of the library's own.
constexpr HRESULT kInjected = 0x80049999;

/// The packaged device object, with an agent of its own, noting the calls of authored burns.
class NotingDevice final : public host::DriveObject {
public:
    NotingDevice(const Library& library, const Rig& rig) : DriveObject(rig.drive, "R:") {
        Require(library.Create<XOVIDeviceMgr>(CLSID_OVXBurnCom)->CreateDeviceAgent(this, &agent));
        // A call that reports success without delivering an agent also counts as a failure.
        Require(agent ? S_OK : E_POINTER);
    }
    NotingDevice(const NotingDevice&) = delete;
    NotingDevice& operator=(const NotingDevice&) = delete;
    // The agent was created on this object, so it is released while the DriveObject base still
    // exists.
    ~NotingDevice() override { agent->Release(); }

    HRESULT SetTestWrite(BOOL on) override {
        // Each override notes its call and then forwards it, so the burn really takes place and
        // `calls` shows the order of the steps.
        Note("SetTestWrite", on);
        return DriveObject::SetTestWrite(on);
    }

    HRESULT SetBufferUnderrunFree(BOOL on) override {
        Note("SetBufferUnderrunFree", on);
        return DriveObject::SetBufferUnderrunFree(on);
    }

    HRESULT BurnImageFile(uint32_t flags, const char* path, IKCDRProgress* progress,
                          uint32_t* status) override {
        Note("BurnImageFile", flags);
        return DriveObject::BurnImageFile(flags, path, progress, status);
    }

    HRESULT BurnDataSource(uint32_t flags, IKCDRDataSource* source, IKCDRProgress* progress,
                           uint32_t* status) override {
        Note("BurnDataSource", flags);
        return DriveObject::BurnDataSource(flags, source, progress, status);
    }

    IQVDeviceBase* agent = nullptr;
    // Entries have the form "SetTestWrite(0x1)": the method and its one setting or flag word in
    // hexadecimal. Paths and pointers are left out, as they vary between runs.
    Texts calls;

private:
    void Note(const char* method, uint32_t value) {
        char call[64];
        std::snprintf(call, sizeof call, "%s(0x%x)", method, value);
        calls.emplace_back(call);
    }
};

/// Keeps the source of the last authored burn past the call, as COM allows.
class KeepingDevice final : public host::DriveObject {
public:
    KeepingDevice(const Library& library, const Rig& rig) : DriveObject(rig.drive, "R:") {
        Require(library.Create<XOVIDeviceMgr>(CLSID_OVXBurnCom)->CreateDeviceAgent(this, &agent));
        Require(agent ? S_OK : E_POINTER);
    }
    KeepingDevice(const KeepingDevice&) = delete;
    KeepingDevice& operator=(const KeepingDevice&) = delete;
    ~KeepingDevice() override { agent->Release(); }

    HRESULT BurnDataSource(uint32_t flags, IKCDRDataSource* source, IKCDRProgress* progress,
                           uint32_t* status) override {
        // The ComPtr takes a reference of its own, which keeps the source alive after the burn has
        // returned.
        kept = source;
        return DriveObject::BurnDataSource(flags, source, progress, status);
    }

    IQVDeviceBase* agent = nullptr;
    ComPtr<IKCDRDataSource> kept;
};

class AuthoringJob : public AuthoringTest {
protected:
    AuthoringJob() { Require(As<XOVIBurnDataMgr>(video)->CreateBurnData(&session)); }
    ~AuthoringJob() override {
        // `video` belongs to the base class and would outlive `sources`, which the session's
        // tracks were given by address. Both factory pointers are therefore dropped here, while
        // the sources still exist.
        audio.Reset();
        video.Reset();
    }

    IQVTrack& NewTrack() {
        IQVTrack* track = nullptr;
        Require(session->CreateTrack(&track));
        return *track;
    }

    void AddAudio(const Bytes& content) {
        // The deque keeps earlier sources in place, so the addresses handed to the tracks stay
        // good. A block of CD audio has 2352 bytes.
        Require(NewTrack().SetDataSource(&sources.emplace_back(content, BLOCKTYPE_AUDIO, 2352)));
    }

    // One pixel of three equal bytes, padded to a row of four. Scaled to any size it gives a frame
    // of nothing but 0x55, so the tests need no scaling of their own. The file goes to `output`
    // because NothingIsLeft wants the work folder empty.
    std::string GreyDot() { return output.Write("dot.bmp", MakeBmp(1, 1, Hex("55 55 55 00"))); }

    HRESULT BurnVideo(const Rig& rig, uint32_t flags = 0) {
        return video->BurnAuthoredDisc(&params, rig.agent, "Text", work.Path().c_str(), flags, 7, &progress);
    }

    HRESULT BurnAudio(const Rig& rig, uint32_t flags = 0) {
        return audio->BurnDVDAudio(session, rig.agent, "Text", work.Path().c_str(), flags, 7, &progress);
    }

    /// Fails the first call of each kind that a good run makes.
    void FailEachCall(MediumKind kind, const std::function<HRESULT(const Rig&)>& job) {
        // The good run comes first, because its journal supplies the names of the calls to fail.
        journal.Clear();
        ASSERT_EQ(job(Rig(library, sim::BlankDisc(kind))), S_OK);
        EXPECT_TRUE(NothingIsLeft());
        std::set<std::string> names;
        for (const std::string& call : Calls())
            names.insert(call.substr(0, call.find('(') + 1));
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            // Each failure gets a fresh blank disc and an empty journal, so that nothing from the
            // previous round can affect it.
            const Rig rig(library, sim::BlankDisc(kind));
            journal.Clear();
            journal.FailCalls(name, kInjected);
            // That failure is ignored, and the builder then misses the result.
            EXPECT_EQ(job(rig), name == "GetResult(" ? E_POINTER : kInjected);
            EXPECT_TRUE(NothingIsLeft());
            EXPECT_TRUE(rig.IsIdle());
        }
    }

    std::deque<MemorySource> sources;
    ComPtr<XOVIBurnFactoryEx> audio = As<XOVIBurnFactoryEx>(video);
    IQVTrackMgr* session = nullptr;
};

TEST_F(AuthoringJob, DvdVideoIsBuiltMasteredAndBurned) {
    const Bytes pixels = Noise(kPageBytes);
    // The picture already has the size of the page and should reach the disc unscaled. The ten
    // bytes between headers and pixels test that the offset in the file is used.
    AuthoringTitle& title = AddTitle({output.Write("a.BMP", MakeBmp(720, 576, pixels, 10))});
    title.countB = 3;
    items[0][0].pictureValue = 0x1234;
    params.pictureValueA = 0xA;
    params.pictureValueB = 0xB;
    params.videoStandard = 2;
    // The job has to clear this away: NothingIsLeft would find it in the work folder at the end.
    work.Write("~~TmpFdr/VIDEO_TS/AAA.VOB", "left by an interrupted job");

    for (const MediumKind kind : {MediumKind::DvdR, MediumKind::DvdPlusR}) {
        const Rig rig(library, sim::BlankDisc(kind));
        journal.Clear();
        ASSERT_EQ(BurnVideo(rig), S_OK) << rig.drive->Refusals();
        // A page of 720 * 576 * 3 = 1,244,160 bytes fills 607.5 blocks of 2048 bytes, so 608 are
        // read and the rest is cut off.
        EXPECT_TRUE(SameBytes(Slice(rig.drive->Disc().UserData(23, 608), 0, kPageBytes), pixels));
        EXPECT_TRUE(rig.drive->Disc().finalized);
        EXPECT_TRUE(rig.drive->IsTrayOpen());
        EXPECT_TRUE(rig.IsIdle());
    }
    Texts calls = Calls();
    // The journal was cleared for each disc, so these are the first 15 calls of the DVD+R job;
    // what follows them is not compared.
    calls.resize(15);
    EXPECT_EQ(
        calls,
        Texts({"AddTitle()", "SetPhotoSet()", "GetMenu()", "Menu.SetOption2(0)", "Menu.SetName(Title)",
               "SetLanguage(0x656e)", "SetVideoStandard(2)", "GetResult()", "BuildDvd(W\\~~TmpFdr\\, 1)",
               "Picture(720x576, counts 1 3, values b a 1234, flags 34 1 1)", "Initialize()",
               "SetSourceFolder(W\\~~TmpFdr\\, 0)", "BuildImage(0x8000001, 0, W\\~~audimg.iso, Text)",
               "SetBlockSize(2048)", "OpenImage(0, W\\~~audimg.iso)"}));
    EXPECT_THAT(progress.Stages(), Contains(PROGRESS_RECORDING));
    EXPECT_TRUE(NothingIsLeft());
}

TEST_F(AuthoringJob, VideoCdsAreBurnedFromTheirRawImage) {
    AddTitle({GreyDot()});
    // The frame sizes differ by kind: 352 by 288 pixels make 304,128 bytes for a VCD, and 480 by
    // 576 make 829,440 for an SVCD.
    for (const auto& [kind, bytes, call] :
         {std::tuple(AUTHOR_KIND_VCD, 352 * 288 * 3, "BuildVcd(Text, W\\~~vcdimg.ixa, 0x0, 0)"),
          std::tuple(AUTHOR_KIND_SVCD, 480 * 576 * 3, "BuildSvcd(Text, W\\~~svcdimg.ixa, 0x0, 0)")}) {
        const Rig rig(library, sim::BlankDisc(MediumKind::CdR));
        params.discKind = kind;
        ASSERT_EQ(BurnVideo(rig, BURNPARAM_DONOTEJECTAFTERBURNING), S_OK) << rig.drive->Refusals();
        const sim::Medium& disc = rig.drive->Disc();
        // Block 16 holds the ISO 9660 volume descriptor, which has the identifier "CD001" in its
        // bytes 1 to 5. The pictures follow in the second track.
        EXPECT_EQ(Slice(disc.UserData(16, 1), 1, 5), Hex("43 44 30 30 31"));
        EXPECT_TRUE(SameBytes(Slice(disc.TrackData(2), 0, bytes), Bytes(bytes, 0x55)));
        EXPECT_TRUE(disc.finalized);
        EXPECT_FALSE(rig.drive->IsTrayOpen());
        // The journal is not cleared between the two kinds, so the check looks for this call among
        // the others and not for an exact list.
        EXPECT_THAT(Calls(), Contains(call));
        EXPECT_THAT(Calls(), Contains("SetDiscRecord(1)"));
        EXPECT_TRUE(NothingIsLeft());
    }
}

TEST_F(AuthoringJob, TheModuleStaysLoadedWhileTheHostHoldsAComponentsObject) {
    AddTitle({GreyDot()});
    // A DVD is burned through BurnDataSource, the call in which the device gets hold of the
    // source.
    params.discKind = AUTHOR_KIND_DVD;
    ComPtr<IKCDRDataSource> kept;
    {
        const Rig rig(library, sim::BlankDisc(MediumKind::DvdR));
        KeepingDevice device(library, rig);
        ASSERT_EQ(
            video->BurnAuthoredDisc(&params, device.agent, "Text", work.Path().c_str(), 0, 7, &progress),
            S_OK)
            << rig.drive->Refusals();
        // Carries the reference out of the block. Rig and device are gone after it, and once both
        // factories are released below, this is the one object the test still holds.
        kept = device.kept;
    }
    audio.Reset();
    video.Reset();
    ASSERT_TRUE(kept);
    // Unloading would take the image burner, whose code the source runs, with it.
    EXPECT_EQ(library.CanUnloadNow(), S_FALSE);
    kept.Reset();
    // Dropping that last reference has to be enough for the module to agree to be unloaded.
    EXPECT_EQ(library.CanUnloadNow(), S_OK);
}

TEST_F(AuthoringJob, ATestWriteAskedForByEitherSideRunsInTestMode) {
    AddTitle({GreyDot()});
    // A DVD+R cannot simulate, so nothing at all is sent to it.
    for (const auto& [kind, medium, frameBytes] :
         {std::tuple(AUTHOR_KIND_DVD, MediumKind::DvdR, 720 * 576 * 3),
          {AUTHOR_KIND_DVD, MediumKind::DvdPlusR, 0},
          {AUTHOR_KIND_VCD, MediumKind::CdR, 352 * 288 * 3}}) {
        const std::string burn = kind == AUTHOR_KIND_DVD ? "BurnDataSource(0x0)" : "BurnImageFile(0x1)";
        for (const bool byAgent : {false, true}) {
            const Rig rig(library, sim::BlankDisc(medium));
            const NotingDevice device(library, rig);
            params.discKind = kind;
            // Test mode comes either from the agent's setting or from the job's flag, so that each
            // route is tried without the other.
            As<IQVDeviceClient>(device.agent)->SetTestWrite(byAgent);
            EXPECT_EQ(video->BurnAuthoredDisc(&params, device.agent, "Text", work.Path().c_str(),
                                              byAgent ? 0 : BURNPARAM_TESTWRITE, 7, &progress),
                      S_OK)
                << rig.drive->Refusals();
            Texts calls = {"SetBufferUnderrunFree(0x0)", "SetTestWrite(0x1)", burn};
            // If the flag asks for it, the device object is told of test mode once more, ahead of
            // the usual three calls.
            if (!byAgent)
                calls.insert(calls.begin(), "SetTestWrite(0x1)");
            EXPECT_EQ(device.calls, calls);
            // What was written and left no trace was simulated.
            EXPECT_GE(rig.drive->Statistics().bytes, static_cast<uint64_t>(frameBytes));
            // For DVD+R this demands that no byte was written, which the check above cannot do, as
            // it accepts any number from 0 up.
            EXPECT_EQ(rig.drive->Statistics().bytes == 0, frameBytes == 0);
            EXPECT_TRUE(rig.drive->Disc().IsBlank());
        }
    }
}

TEST_F(AuthoringJob, TheDeviceObjectGetsTheAgentsUnderrunSettingAndTheJobsFlags) {
    AddTitle({GreyDot()});
    // The rows show how the job's flags reach the device. In the last one, 0xC0000001 is made of
    // 0x80000000 for keeping the disc open, 0x40000000 for reformatting and the 1 that each burn
    // from an image file carries.
    for (const auto& [kind, burnFlags, underrunFree, burn] :
         {std::tuple(AUTHOR_KIND_DVD, BURNPARAM_KEEPDISCOPEN, true, "BurnDataSource(0x80000000)"),
          {AUTHOR_KIND_DVD, BURNPARAM_QUICKEJECT, false, "BurnDataSource(0x80000000)"},
          {AUTHOR_KIND_DVD, BURNPARAM_REFORMATDISC | BURNPARAM_DONOTEJECTAFTERBURNING, true,
           "BurnDataSource(0x40200000)"},
          {AUTHOR_KIND_VCD, 0, true, "BurnImageFile(0x1)"},
          {AUTHOR_KIND_SVCD, BURNPARAM_KEEPDISCOPEN | BURNPARAM_REFORMATDISC, false,
           "BurnImageFile(0xc0000001)"}}) {
        const Rig rig(library, sim::BlankDisc(kind == AUTHOR_KIND_DVD ? MediumKind::DvdR : MediumKind::CdR));
        const NotingDevice device(library, rig);
        params.discKind = kind;
        As<IQVDeviceClient>(device.agent)->SetBufferUnderrunFree(underrunFree);
        EXPECT_EQ(video->BurnAuthoredDisc(&params, device.agent, "Text", work.Path().c_str(), burnFlags, 7,
                                          &progress),
                  S_OK)
            << rig.drive->Refusals();
        // The list is exact: the underrun setting, then the test mode, then one burn. Test mode is
        // set even when it is off.
        EXPECT_THAT(device.calls,
                    ElementsAre(underrunFree ? "SetBufferUnderrunFree(0x1)" : "SetBufferUnderrunFree(0x0)",
                                "SetTestWrite(0x0)", burn));
    }
}

TEST_F(AuthoringJob, DvdAudioIsBurnedForRealAfterATestWriteAndMayStayOpen) {
    const Bytes first = Noise(2352 * 3);
    const Bytes second = Noise(2352 * 2, 2);
    AddAudio(first);
    Require(NewTrack().SetSourceFile(output.Write("b.wav", MakeWav(second)).c_str(), BLOCKTYPE_AUDIO, 0));
    const Rig rig(library, sim::BlankDisc(MediumKind::DvdR));
    // The rehearsal has to leave both the disc blank and the tray shut, as the real burn uses the
    // same disc without inserting it again.
    ASSERT_EQ(BurnAudio(rig, BURNPARAM_TESTWRITE | BURNPARAM_DONOTEJECTAFTERBURNING), S_OK);
    journal.Clear();
    ASSERT_EQ(BurnAudio(rig, BURNPARAM_KEEPDISCOPEN), S_OK) << rig.drive->Refusals();

    // Five audio blocks of 2352 bytes are 11,760 bytes and fit into the six blocks of 2048 read
    // here. They have to follow each other directly, without the header of the WAV file.
    EXPECT_TRUE(SameBytes(Slice(rig.drive->Disc().UserData(23, 6), 0, 2352 * 5), Joined({first, second})));
    // The disc stays open because of the flag given to the second burn.
    EXPECT_FALSE(rig.drive->Disc().finalized);
    EXPECT_THAT(Calls("AddItem"), ElementsAre("AddItem(3, 8, 0)", "AddItem(3, 8, 9)"));
    EXPECT_THAT(Calls("Build("), ElementsAre("Build(W\\~~TmpFdr\\, W\\~~TmpFdr\\)"));
    EXPECT_THAT(Calls("SetSourceFolder"), ElementsAre("SetSourceFolder(W\\~~TmpFdr\\, 1)"));
    EXPECT_TRUE(NothingIsLeft());
}

TEST_F(AuthoringJob, ADvdAudioJobRefusesAHostsTrackWithoutASource) {
    SourcelessTrack sourceless;
    // The host's own session hands out first no track at all and then a track without a source.
    // Both have to be refused with the same code and leave nothing behind.
    for (IQVTrack* track : {static_cast<IQVTrack*>(nullptr), static_cast<IQVTrack*>(&sourceless)}) {
        HostSession host(*session, track);
        EXPECT_EQ(audio->CreateDVDAudioImage(&host, output.Path("audio").c_str(), nullptr,
                                             work.Path().c_str(), 0, 0, &progress),
                  E_INVALIDARG);
        EXPECT_TRUE(NothingIsLeft());
    }
}

TEST_F(AuthoringJob, ADvdAudioJobWithoutAProgressSinkCreatesNothing) {
    AddAudio(Noise(2352));
    const Rig rig(library, sim::BlankDisc(MediumKind::DvdR));
    // Clears the journal so that the empty list below proves that the three refused calls reached
    // no component.
    journal.Clear();
    EXPECT_EQ(audio->BurnDVDAudio(session, rig.agent, "", work.Path().c_str(), 0, 0, nullptr), E_INVALIDARG);
    EXPECT_EQ(audio->CreateDVDAudioImage(session, output.Path("audio").c_str(), nullptr, work.Path().c_str(),
                                         0, 0, nullptr),
              E_INVALIDARG);
    EXPECT_EQ(audio->AuthorDVDAudio(session, output.Path().c_str(), nullptr, 0, 0, nullptr), E_INVALIDARG);
    EXPECT_EQ(Calls(), Texts());
    EXPECT_THAT(FilesIn(output.Path()), testing::IsEmpty());
    EXPECT_TRUE(NothingIsLeft());
    EXPECT_TRUE(rig.drive->Disc().IsBlank());
}

TEST_F(AuthoringJob, DvdAudioGroupsHold99Items) {
    const auto author = [&] {
        return audio->AuthorDVDAudio(session, output.Path().c_str(), nullptr, 0, 0, &progress);
    };
    // A session without tracks is refused. The same session is then filled and accepted.
    EXPECT_EQ(author(), E_INVALIDARG);
    // 199 items make two full groups of 99 and a third with one. The second file must thus hold 99
    // * 2352 = 232,848 bytes and the third 2352.
    for (int item = 0; item < 199; ++item)
        AddAudio(Bytes(2352));
    ASSERT_EQ(author(), S_OK);
    EXPECT_EQ(LoadFile(output.Path("AUDIO_TS/ATS_02_1.AOB")).size(), 99 * 2352);
    EXPECT_EQ(LoadFile(output.Path("AUDIO_TS/ATS_03_1.AOB")).size(), 2352);
}

TEST_F(AuthoringJob, ImageJobsLeaveOnlyTheirImage) {
    AddTitle({GreyDot()});
    AddAudio(Noise(2352));
    EXPECT_EQ(CreateImage(), S_OK);
    EXPECT_EQ(audio->CreateDVDAudioImage(session, output.Path("audio").c_str(), nullptr, work.Path().c_str(),
                                         0, 0, &progress),
              S_OK);
    params.discKind = AUTHOR_KIND_VCD;
    EXPECT_EQ(CreateImage(), S_OK);
    // The missing volume name of the audio job arrives as an empty text. The flag word ends in 0
    // here, where the burn of a DVD expects 0x8000001.
    EXPECT_THAT(Calls("BuildImage"), ElementsAre("BuildImage(0x8000000, 0, O\\image, Text)",
                                                 "BuildImage(0x8000000, 0, O\\audio, )"));
    EXPECT_THAT(Calls("BuildVcd"), ElementsAre("BuildVcd(Text, O\\image, 0x10, 7)"));
    // The bitmap is the test's own input. Both video jobs write to "image", so two names are all
    // that three jobs may add.
    EXPECT_THAT(FilesIn(output.Path()), ElementsAre("audio", "dot.bmp", "image"));
    EXPECT_TRUE(NothingIsLeft());
}

TEST_F(AuthoringJob, ATitleOrItsMenuGetsTheHostsObjectOrElseTheName) {
    params.pictureMode = 3;
    // The returned reference is used up in the same statement, before the next AddTitle can move
    // the titles.
    AddTitle({""}).hostObject = this;
    AddTitle({""}).hostObject = this;
    AddTitle({""});
    AuthoringTitle& unterminated = AddTitle({""});
    // The name fills its array without a terminator and has to come out as exactly 260 letters.
    // `countA` gets a different letter, which would show if reading ran on into it.
    std::ranges::fill(unterminated.name, 'n');
    unterminated.countA = 'x';
    ASSERT_EQ(AuthorVideo(), S_OK);
    EXPECT_THAT(Calls(), testing::IsSupersetOf(Texts{"Menu.SetSource(object)", "SetSource(object)",
                                                     "Menu.SetName(Title)",
                                                     "SetName(" + std::string(260, 'n') + ")"}));
    // No picture may be loaded in this mode, although each title has an item.
    EXPECT_EQ(Calls("Picture"), Texts());
}

TEST_F(AuthoringJob, BadDescriptionsAreRefused) {
    AddTitle({GreyDot()});
    const Rig rig(library, sim::BlankDisc(MediumKind::DvdR));
    // The lists really hold one title with one item, so a count of 100 has to be refused before
    // the entries are read. In the last row the two jobs differ: the image job calls the kind
    // invalid, the burn calls it not implemented.
    for (const auto& [titleCount, itemCount, kind, ofImage, ofBurn] :
         {std::tuple(0, 1, 0, E_INVALIDARG, E_INVALIDARG),
          {100, 1, 0, E_LIST_TOO_LONG, E_LIST_TOO_LONG},
          {1, 0, 3, E_INVALIDARG, E_INVALIDARG},
          {1, 100, 4, E_ITEM_OUT_OF_RANGE, E_ITEM_OUT_OF_RANGE},
          {1, 1, 1, E_NOTIMPL, E_NOTIMPL},
          {1, 1, 2, E_INVALIDARG, E_NOTIMPL}}) {
        params.titleCount = titleCount;
        titles[0].itemCount = itemCount;
        params.discKind = kind;
        EXPECT_EQ(CreateImage(), ofImage);
        EXPECT_EQ(BurnVideo(rig), ofBurn);
    }
    // The last row left both counts at 1, so with a valid kind the description is good again, and
    // what is refused from here on is the folder or the missing sink.
    params.discKind = AUTHOR_KIND_DVD;
    std::string deep = work.Path("x");
    // Lengthens the folder's path to 240 characters, too long for the job to accept.
    deep.resize(240, 'x');
    EXPECT_EQ(video->BurnAuthoredDisc(&params, rig.agent, "", deep.c_str(), 0, 0, &progress), E_INVALIDARG);
    EXPECT_EQ(video->BurnAuthoredDisc(&params, rig.agent, "", work.Path().c_str(), 0, 0, nullptr),
              E_INVALIDARG);
    // In this mode the job makes pictures of its own, so the empty journal also shows that it was
    // refused before it began with them.
    params.pictureMode = PICTUREMODE_MENU_PAGES;
    for (const uint32_t kind : {AUTHOR_KIND_DVD, AUTHOR_KIND_VCD}) {
        params.discKind = kind;
        journal.Clear();
        EXPECT_EQ(video->CreateAuthoredImage(&params, output.Path("image").c_str(), "", work.Path().c_str(),
                                             0, 0, nullptr),
                  E_INVALIDARG);
        EXPECT_EQ(video->BurnAuthoredDisc(&params, rig.agent, "", work.Path().c_str(), 0, 0, nullptr),
                  E_INVALIDARG);
        EXPECT_EQ(Calls(), Texts());
    }
    EXPECT_TRUE(rig.drive->Disc().IsBlank());
    EXPECT_TRUE(NothingIsLeft());
}

TEST_F(AuthoringJob, AVideoBurnWithoutAProgressSinkLeavesTheWorkFolderAlone) {
    AddTitle({GreyDot()});
    params.discKind = AUTHOR_KIND_DVD;
    const Rig rig(library, sim::BlankDisc(MediumKind::DvdR));
    // What an interrupted job left: a job that runs would remove it.
    const std::string left = work.Write("~~TmpFdr\\VIDEO_TS\\VTS_01_1.VOB", "left");
    EXPECT_EQ(video->BurnAuthoredDisc(&params, rig.agent, "", work.Path().c_str(), 0, 0, nullptr),
              E_INVALIDARG);
    EXPECT_EQ(Calls(), Texts());
    // The old file still being there shows that the job was turned down before it began to clean
    // up.
    EXPECT_TRUE(std::filesystem::exists(left));
    EXPECT_TRUE(rig.drive->Disc().IsBlank());
}

TEST_F(AuthoringJob, AFailingComponentEndsAnAudioJobCleanly) {
    AddAudio(Noise(2352));
    // Taken after the track has its source, so the count includes the session's own reference. It
    // has to be the same again after all the failed jobs.
    const ULONG references = sources[0].References();
    FailEachCall(MediumKind::DvdR, [&](const Rig& rig) { return BurnAudio(rig); });
    EXPECT_EQ(sources[0].References(), references);
}

TEST_F(AuthoringJob, AFailingComponentEndsAVideoJobCleanly) {
    // Menu pages with page numbers bring in the components that draw them, so their calls are
    // among those made to fail. The title needs no picture file.
    params.pictureMode = PICTUREMODE_MENU_PAGES;
    params.hasPageNumberStyle = 1;
    AddTitle({"One"});
    FailEachCall(MediumKind::DvdPlusR, [&](const Rig& rig) { return BurnVideo(rig); });
    // A video CD's burn removes the menu pages that its own job made.
    params.discKind = AUTHOR_KIND_SVCD;
    FailEachCall(MediumKind::CdR, [&](const Rig& rig) { return BurnVideo(rig); });
}

} // namespace
} // namespace tessaly::test
