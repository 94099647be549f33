/*
 * Tests a mastering job from set-up to finished tape or folder, with the results it gives for bad
 * parameters, bad images, parser failures, tape faults and cancelling. Most tests change `param`
 * or `image`, call `Init`, run `ToTape` or `ToFolder`, and then look at the result code and at
 * what reached the simulated drive. `FolderJob` starts from a folder of DVD files instead, where
 * the image is built during the output call, so some errors appear later there.
 */
#include "commands.h"
#include "engine.h"
#include "system/ddp/ddp_test.h"
#include "tessaly/host/pass_through.h"

namespace tessaly::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

using Job = DdpTest;

TEST_F(Job, RefusesBlocksThatCannotGiveASoundMaster) {
    // The image has 100 sectors and a split point counts 16 of them. Split 7 gives 112, past the
    // end; split 3 on an opposite path gives 48 and 52, so layer 1 is too large. 0x10000004 * 16
    // would wrap to a harmless-looking 64 in 32 bits, yet must still fail.
    const struct {
        void (*change)(DDPPARAM&);
        HRESULT result;
    } cases[] = {
        {[](DDPPARAM& p) { p.sideCount = 3; }, E_INVALIDARG},
        {[](DDPPARAM& p) { p.sideCount = -1; }, E_INVALIDARG},
        {[](DDPPARAM& p) { p.currentSide = 2; }, E_INVALIDARG},
        {[](DDPPARAM& p) { p.layerCount = 3; }, E_INVALIDARG},
        {[](DDPPARAM& p) { p.currentLayer = -1; }, E_INVALIDARG},
        {[](DDPPARAM& p) { p.layerCount = p.currentLayer = 1; }, E_INVALIDARG},
        {[](DDPPARAM& p) { p.trackPath = 2; }, E_INVALIDARG},
        {[](DDPPARAM& p) { p.startLba = 0x1000000; }, E_INVALIDARG},
        {[](DDPPARAM& p) { p.owner[14] = 'x'; }, E_INVALIDARG},
        {[](DDPPARAM& p) { p.setId[6] = 'x'; }, E_INVALIDARG},
        {[](DDPPARAM& p) { p.volumeSerial[6] = 'x'; }, E_INVALIDARG},
        {[](DDPPARAM& p) { p.dvd9SplitPoint = 7; }, E_INVALIDARG},
        {[](DDPPARAM& p) { p.trackPath = DDP_OPPOSITE_TRACK_PATH, p.dvd9SplitPoint = 3; }, E_INVALIDARG},
        {[](DDPPARAM& p) { p.dvd9SplitPoint = 130310; }, E_INVALIDARG},
        {[](DDPPARAM& p) { p.dvd9SplitPoint = 130311; }, E_FAIL},
        {[](DDPPARAM& p) { p.dvd9SplitPoint = 0x10000004; }, E_FAIL},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(&each - cases);
        SetDdpParamDefaults(param);
        UseTwoLayers(DDP_PARALLEL_TRACK_PATH, 0);
        // A good `Init` comes first, so the checks below also show that a refused one leaves no
        // earlier job to output.
        ASSERT_EQ(Init(), S_OK);
        each.change(param);
        EXPECT_EQ(Init(), each.result);
        EXPECT_EQ(output->OutputDDPID(folder.Path("DDPID").c_str()), E_INVALID_STATE);
        EXPECT_EQ(ToFolder(), E_FILE_OPEN);
        EXPECT_EQ(ToTape(), E_FAIL);
    }
    EXPECT_THAT(Drive().Tape().blocks, IsEmpty());

    // `param` still holds the last case's split point, 0x10000004.
    param.layerCount = 1;
    EXPECT_EQ(Init(), S_OK) << "the split point of a single layer does not count";
    UseTwoLayers(DDP_PARALLEL_TRACK_PATH, 1);
    // Has to follow `UseTwoLayers`, which sets the split point to 4. Layer 0 now has 48 sectors
    // and layer 1 has 52.
    param.dvd9SplitPoint = 3;
    EXPECT_EQ(Init(), S_OK) << "on a parallel track path layer 1 may be the larger";
}

// With the break at sector 64, an image of 128 sectors gives 64 and 64, which is accepted; 129
// gives 64 and 65, which is not.
TEST_F(Job, OppositeTrackPathTakesALayer1AsLargeAsLayer0AndNoLarger) {
    UseTwoLayers(DDP_OPPOSITE_TRACK_PATH, 1);
    image = DvdVideoImageOf(2 * 64);
    ASSERT_EQ(Init(), S_OK);
    EXPECT_EQ(ToTape(), S_OK);
    image = DvdVideoImageOf(2 * 64 + 1);
    EXPECT_EQ(Init(), E_INVALIDARG);
}

TEST_F(Job, RefusesWhatIsNotAWholeDvdImage) {
    EXPECT_EQ(output->Init(nullptr, &param), E_INVALIDARG);
    EXPECT_EQ(output->Init("video.iso", nullptr), E_INVALIDARG);
    EXPECT_EQ(output->Init(folder.Path("missing.iso").c_str(), &param), E_FILE_OPEN);

    Bytes noPathEntry = image;
    // The length stays right, so the refusal must come from the content.
    noPathEntry[18 * 2048 + 18] = 'X';
    // The first slice ends in the middle of a sector, the second is whole sectors but one short of
    // 100. The list is complete before the loop starts, so overwriting `image` does not affect
    // later cases.
    for (const Bytes& bad : {Slice(image, 0, 100 * 2048 - 1), Slice(image, 0, 99 * 2048), noPathEntry,
                             sim::WriteIsoImage({{"VIDEO_TS", {{"README.TXT", Noise(10)}}}})}) {
        image = bad;
        EXPECT_EQ(Init(), E_IMAGE_INVALID);
    }
}

// Records the calls of one good run, then repeats the job once for each of them with that call
// failing.
TEST_F(Job, PassesOnEachFailureOfTheParserAndLeavesTheTapeAlone) {
    CallJournal journal({"titlescope.dll"});
    UseCopyManagement();
    ASSERT_EQ(Init(), S_OK);
    EXPECT_THAT(journal.Calls(),
                ElementsAre("Open(" + folder.Path("video.iso") + ", 0x80000000)", "GetContentKind()",
                            "GetRegionCode()", "GetFileStartSector(0, 0, 1)", "GetFileStartSector(0, 0, 2)"));
    ASSERT_EQ(ToTape(0), S_OK);

    // A blank tape replaces the one just written, so the closing check covers the failing runs
    // alone.
    Drive().Load({});
    // The count is taken once, before `Clear` empties the journal. It includes calls made during
    // `ToTape`, not just those of `Init`.
    for (size_t call = 0, calls = journal.Calls().size(); call < calls; ++call) {
        journal.Clear();
        journal.FailCall(call, E_ACCESSDENIED);
        const HRESULT result = Init();
        // The failure may surface in `Init` or only while writing, so the tape is tried when
        // `Init` succeeds. Call 1, `GetContentKind`, is the exception whose error is replaced by
        // E_IMAGE_INVALID.
        EXPECT_EQ(FAILED(result) ? result : ToTape(0), call == 1 ? E_IMAGE_INVALID : E_ACCESSDENIED) << call;
        EXPECT_TRUE(journal.AllReleased());
    }
    EXPECT_THAT(Drive().Tape().blocks, IsEmpty());
}

TEST_F(Job, NeverWritesAShortOrEmptyLayer) {
    ASSERT_EQ(Init(), S_OK);
    // Shortens the file behind the job's back: `Init` saw 100 sectors and the output finds 90.
    folder.Write("video.iso", Slice(image, 0, 90 * 2048));
    EXPECT_EQ(ToTape(0), E_FILE_READ);
    EXPECT_EQ(ToFolder(), E_FILE_READ);

    UseTwoLayers(DDP_PARALLEL_TRACK_PATH, 0);
    // Split point 0 leaves layer 0, the current one, without sectors. `Init` accepts that and the
    // output calls refuse it. The `Init` below also writes the full image again.
    param.dvd9SplitPoint = 0;
    ASSERT_EQ(Init(), S_OK);
    EXPECT_EQ(ToTape(0), E_FAIL);
    EXPECT_EQ(ToFolder(), E_FAIL);
    EXPECT_THAT(Drive().Tape().blocks, IsEmpty());
}

TEST_F(Job, ReportsItsStagesAndRewindsWhenAsked) {
    ASSERT_EQ(Init(), S_OK);
    ASSERT_EQ(ToTape(kVerify | BURNPARAM_REWINDAFTERWRITE), S_OK);
    EXPECT_THAT(progress->Stages(), ElementsAre(5942, 5943, 5944, 5945, 5942, 5946, 5947, 5948, 5942));
    // The percentages may repeat but must not fall, across writing and verifying alike.
    EXPECT_THAT(progress->Percents(),
                testing::ElementsAreArray({1,  2,  2,  3,  3,  4,  4,  5,  10, 15, 21, 26, 32, 38, 43, 45,
                                           46, 47, 48, 49, 50, 53, 56, 70, 70, 74, 78, 82, 87, 91, 95, 100}));
    EXPECT_EQ(Drive().Position(), 0u);

    // Clearing the log limits the counts below to the second write, which runs without sink,
    // verification or rewind. Hence no reads, and a position behind the last block.
    Drive().ClearLog();
    EXPECT_EQ(output->OutputToDLT(rig->Agent<IQVDevice_SeqAccess>(), nullptr, 0, 0), S_OK);
    EXPECT_EQ(Drive().Count(sim::Opcode::Read6), 0u);
    EXPECT_EQ(Drive().Position(), Drive().Tape().blocks.size());
    // Bit 0 of byte 4 is the prevent bit, so the first such command must lock the medium.
    EXPECT_EQ(Drive().Log(sim::Opcode::PreventAllowRemoval).at(0).cdb[4], 1);
}

TEST_F(Job, CanBeCancelledInEitherPass) {
    ASSERT_EQ(Init(), S_OK);
    // One `Init` serves all these runs; a cancelled one does not use up the job.
    for (const uint32_t percent : {2, 21, 49, 53, 82}) {
        EXPECT_EQ(ToTape(kVerify | BURNPARAM_REWINDAFTERWRITE, percent), E_ABORT);
        const auto percents = progress->Percents();
        // A run cancelled at 21 must report 21 and then 100, with nothing between.
        EXPECT_THAT(std::vector(percents.end() - 2, percents.end()), ElementsAre(percent, 100));
        // The flags ask for a rewind, but a cancelled run does not carry it out.
        EXPECT_NE(Drive().Position(), 0u);
    }
}

TEST_F(Job, NamesWhatIsWrongWithTheTape) {
    ASSERT_EQ(Init(), S_OK);
    EXPECT_EQ(output->OutputToDLT(nullptr, nullptr, 0, 0), E_INVALIDARG);
    Drive().Unload();
    EXPECT_EQ(ToTape(0), E_TAPE_NO_MEDIUM);
    Drive().Load({.writeProtected = true});
    EXPECT_EQ(ToTape(0), E_TAPE_VERIFY);
    // The image alone is 204,800 bytes, so it cannot fit.
    Drive().Load({.capacity = 100'000});
    EXPECT_EQ(ToTape(0), E_TAPE_OVERFLOW);
    Drive().Load({.earlyWarning = 100'000});
    EXPECT_EQ(ToTape(0), E_TAPE_WRITE);

    // Without a fresh tape the early warning set above would still be in force.
    Drive().Load({});
    Drive().FailOpcode(sim::Opcode::Rewind, 1);
    EXPECT_EQ(ToTape(0), E_TAPE_REWIND);
    // After a change or a reset the tape is somewhere else, so the write must not just be sent again.
    Drive().FailOpcode(sim::Opcode::Write6, 1, sim::sense::kMediumChanged, 18);
    EXPECT_EQ(ToTape(0), E_TAPE_MEDIUM_CHANGED);
}

// Fails command 0, then 1, and so on, with and without verification. An error is an acceptable
// outcome; a reported success must leave the same data blocks as the undisturbed master.
TEST_F(Job, FailsOrGivesTheWholeMasterWhicheverCommandIsRefused) {
    UseCopyManagement();
    const auto good = Master();
    for (const uint32_t flags : {0u, kVerify}) {
        for (size_t command = 0, fired = Drive().FaultsFired();; ++command) {
            Drive().Load({});
            Drive().FailCommand(command);
            const HRESULT result = ToTape(flags);
            Drive().ClearFaults();
            // A run in which no new fault fired had fewer commands than `command`, so the loop is
            // done. While faults do fire, `fired` keeps step: 0 before the first, 1 before the
            // second.
            if (Drive().FaultsFired() == fired++)
                break;
            if (FAILED(result))
                continue;
            const auto files = ReadVolume(Drive().Tape().blocks);
            for (size_t file = 0; file < good.size(); ++file)
                EXPECT_TRUE(files.at(file).blocks == good[file].blocks) << "command " << command;
        }
    }
}

TEST_F(Job, ExampleKeepsTheImagesRegionUnlessToldAnother) {
    const std::string path = folder.Write("video.iso", image);
    // An empty region keeps the image's own value, while 0 is a real choice and must be written.
    const std::pair<std::optional<uint8_t>, uint8_t> cases[] = {{{}, kDvdVideoRegion}, {2, 2}, {0, 0}};
    for (const auto& [region, expected] : cases) {
        Drive().Load({});
        example::WriteMaster(rig->agent, path, region);
        // The region byte of VIDEO_TS.IFO and of VIDEO_TS.BUP.
        const Bytes data = ReadVolume(Drive().Tape().blocks).back().Data();
        EXPECT_EQ(data.at(22 * 2048 + 35), expected);
        EXPECT_EQ(data.at(28 * 2048 + 35), expected);
    }
}

TEST(Example, SaysWhetherADriveIsMissingOrOfAnotherKind) {
    // Gives the message of the exception, or an empty string when an agent is created.
    const auto refusal = [](std::shared_ptr<host::Transport> transport, const std::string& name) {
        try {
            example::CreateAgent(std::move(transport), name);
        } catch (const std::runtime_error& error) {
            return std::string(error.what());
        }
        return std::string();
    };
    EXPECT_EQ(refusal(host::CreatePassThrough("CdRom99"), "CdRom99"), "there is no drive CdRom99");
    // Device type 0 is a direct-access disk in SCSI. The refusal must follow from that type,
    // although a blank CD-R is loaded.
    const auto disk = std::make_shared<sim::Recorder>(sim::BlankDisc(sim::MediumKind::CdR),
                                                      sim::RecorderOptions{.unit = {.deviceType = 0}});
    EXPECT_EQ(refusal(disk, "R:"), "R: is neither an optical nor a tape drive");
}

TEST_F(Job, WritesItsLogOnlyWhenTheFileExists) {
    const Installation installation({"titlescope.dll"});
    const Library installed(installation.ModulePath());
    const auto run = [&] {
        // `output` belongs to the fixture and outlives `installed`, so each run releases it before
        // the library goes.
        output = installed.Create<IQVDLT_Output>(CLSID_OVXDLTOutput);
        EXPECT_EQ(Init(), S_OK);
        EXPECT_EQ(ToFolder(), S_OK);
        output.Reset();
    };
    // The percent signs show that the owner is logged as plain text and not used as a format. The
    // copy includes the literal's terminating null.
    std::ranges::copy("100% %s %n", param.owner);
    run();
    EXPECT_FALSE(std::filesystem::exists(installation.Path("OVDLTLog.txt")));

    const std::string log = installation.Write("OVDLTLog.txt", "");
    run();
    EXPECT_THAT(LoadText(log),
                testing::AllOf(HasSubstr("video.iso, 204800 bytes"), HasSubstr("Original region code = 64"),
                               HasSubstr("VTS_01_1.VOB;1, 36 to 75"), HasSubstr("Owner = 100% %s %n")));
}

TEST_F(Job, WithoutTheParserNamesItsFileInTheLogs) {
    const Installation installation;
    // Created empty beforehand, because the job does not create this log itself.
    const std::string log = installation.Write("OVDLTLog.txt", "");
    // The inner block ends the library's lifetime before either log is read.
    const std::string managerLog = installation.Write("DMGRLOG.TXT", "");
    {
        const Library installed(installation.ModulePath());
        output = installed.Create<IQVDLT_Output>(CLSID_OVXDLTOutput);
        EXPECT_EQ(Init(), E_NOINTERFACE);
        output.Reset();
    }
    EXPECT_THAT(LoadText(log), HasSubstr("titlescope.dll cannot be loaded"));
    EXPECT_THAT(LoadText(managerLog),
                HasSubstr("Component titlescope.dll ({1A0F0959-3DBA-4361-80C6-F1520D3832F5}) "
                          "cannot be loaded"));
}

// Lays out the DVD files as a `VIDEO_TS` folder for jobs that build their own image, with the
// temporary folder itself as work folder.
class FolderJob : public DdpTest {
protected:
    FolderJob() {
        for (const sim::IsoFile& file : DvdVideoFolder().files)
            folder.Write("VIDEO_TS/" + file.name, file.content);
        param.region = kDvdVideoRegion;
    }

    HRESULT InitEx2(const char* videoTs = "VIDEO_TS") {
        return output->InitEx2(0x25, folder.Path(videoTs).c_str(), 0, folder.Path().c_str(), &param);
    }

    const std::string workImage = folder.Path("IMAGE.Dat");
};

TEST_F(FolderJob, BuildsTheImageMastersItAndRemovesIt) {
    CallJournal journal({"vobsmith.dll"});
    EXPECT_EQ(InitEx2("missing"), E_INVALIDARG);
    // A file already under the work image's name must not end up on the tape in place of the new
    // image.
    folder.Write("IMAGE.Dat", DvdVideoImage(8));
    ASSERT_EQ(InitEx2(), S_OK);
    // `InitEx2` only prepares the job; without a built image there is nothing to describe yet.
    EXPECT_EQ(output->OutputDDPID(folder.Path("DDPID").c_str()), E_INVALID_STATE);

    ASSERT_EQ(ToTape(), S_OK);
    EXPECT_THAT(journal.Calls(),
                ElementsAre("Initialize()", "SetSourceFolder(" + folder.Path("VIDEO_TS") + ")",
                            "BuildImage(0x25, 0, " + workImage + ", )"));
    EXPECT_TRUE(journal.AllReleased());
    EXPECT_EQ(progress->Stages().at(0), PROGRESS_CREATING_UDF_IMAGE);
    // Compares the length of the image only, so whatever the tape holds behind it does not count.
    EXPECT_TRUE(SameBytes(Slice(ReadVolume(Drive().Tape().blocks).back().Data(), 0, image.size()), image));

    EXPECT_TRUE(std::filesystem::exists(workImage));
    // Releasing the job removes the work image, not the end of the output.
    output.Reset();
    EXPECT_FALSE(std::filesystem::exists(workImage));
}

// IMAGE.DAT and IMAGE.Dat are one file where names ignore case, as on Windows. The job must
// neither overwrite its source with the master nor, after a new `Init`, delete a master as if it
// were its work image.
TEST_F(FolderJob, AMasterWrittenIntoTheWorkFolderIsNotTakenForTheWorkImage) {
    ASSERT_EQ(InitEx2(), S_OK);
    ASSERT_EQ(ToTape(), S_OK);
    EXPECT_EQ(ToFolder(), E_FILE_CREATE) << "the job's own image has that name";

    ASSERT_EQ(Init(), S_OK);
    ASSERT_EQ(ToFolder(), S_OK);
    output.Reset();
    EXPECT_TRUE(SameBytes(LoadFile(folder.Path("IMAGE.DAT")), image));
}

TEST_F(FolderJob, RefusesAnImageWhoseLayer1WouldNotFitAnOppositeTrackPath) {
    UseTwoLayers(DDP_OPPOSITE_TRACK_PATH, 0);
    // 48 sectors for layer 0 leave 52 for layer 1. The size is known only after building, so
    // `ToTape` gives the error that `Init` gives for a ready image.
    param.dvd9SplitPoint = 3;
    ASSERT_EQ(InitEx2(), S_OK) << "the image is not built yet";
    EXPECT_EQ(ToTape(), E_INVALIDARG);
    EXPECT_THAT(Drive().Tape().blocks, IsEmpty());
    EXPECT_EQ(ToFolder(), E_FILE_OPEN);
}

TEST_F(FolderJob, KeepsAFinishedImageWhenAskedButNeverHalfOfOne) {
    param.keepImage = 1;
    ASSERT_EQ(InitEx2(), S_OK);
    // Cancelling at 50 percent must leave no work image, even with `keepImage` set. The same job
    // can then run again from the start.
    EXPECT_EQ(ToTape(0, 50), E_ABORT);
    EXPECT_FALSE(std::filesystem::exists(workImage));

    EXPECT_EQ(ToTape(), S_OK);
    // Clearing the flag for the next job must not remove the image that the previous job was told
    // to keep.
    param.keepImage = 0;
    EXPECT_EQ(Init(), S_OK);
    output.Reset();
    EXPECT_TRUE(SameBytes(LoadFile(workImage), image));
}

} // namespace
} // namespace tessaly::test
