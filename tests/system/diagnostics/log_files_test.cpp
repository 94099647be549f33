/*
 * Burns and copies on simulated drives and reads the text logs that the library writes beside its
 * module. A log is written when its file is already there, so tests create empty files before they
 * start a job. The capability log needs the index file too, which records the models already
 * described. Other tests hold a drive busy through a second device object, or make it refuse to
 * open, to show that a dump then keeps away and is made up for later.
 */
#include "support/rig.h"
#include "tessaly/disc_manager.h"

#include <gmock/gmock.h>

namespace tessaly::test {
namespace {

using sim::MediumKind;
using testing::HasSubstr;

// Moves on by one character after a match, so overlapping matches count: "aa" is found twice in
// "aaa".
size_t Occurrences(const std::string& text, std::string_view piece) {
    size_t count = 0;
    for (size_t at = text.find(piece); at != text.npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}

/// Burns a CD and a DVD and copies the CD, on three drives of two models.
void BurnAndCopy(const Installation& folder) {
    const Bytes content = Noise(320 * 2048);
    const TempFolder images;
    const std::string image = images.Write("content.iso", content);
    const Library library(folder.ModulePath());
    Rig cd(library, sim::BlankDisc(MediumKind::CdR));
    Rig copy(library, sim::BlankDisc(MediumKind::CdR));
    Rig dvd(library, sim::BlankDisc(MediumKind::DvdPlusR),
            sim::RecorderOptions{.unit = {.vendor = "[A]", .product = "B=%n%s"}});

    const auto burner = library.Create<XOVIBurnFactory2>(CLSID_OVXBurnCom);
    for (const Rig* rig : {&cd, &dvd})
        ASSERT_EQ(
            burner->BurnImageFile(image.c_str(), rig->agent, nullptr, BURNPARAM_DONOTEJECTAFTERBURNING, 0),
            S_OK);
    {
        // The inner block releases the source manager before the drives are checked for being
        // idle.
        const auto source = library.Create<IQVAudioCDManager>(CLSID_OVXDiscManager);
        ASSERT_EQ(source->OpenDisc(cd.agent, 0), S_OK);
        ASSERT_EQ(source->CopyDisc(copy.agent, nullptr, 0, nullptr, nullptr, 0, 0), S_OK);
    }
    for (const Rig* rig : {&cd, &dvd, &copy}) {
        EXPECT_TRUE(SameBytes(rig->drive->Disc().UserData(0, 320), content));
        EXPECT_TRUE(rig->IsIdle());
    }
}

TEST(LogFiles, DescribeEveryTargetAndEachModelOnce) {
    const Installation folder;
    for (const char* name : {"DMGRLOG.TXT", "DCAPLOG.TXT", "DDevIDX.TXT"})
        folder.Write(name, "");
    BurnAndCopy(folder);
    // The second run finds both models in the index and must not describe them again, while the
    // job log grows with each run.
    BurnAndCopy(folder);

    const std::string capabilities = LoadText(folder.Path("DCAPLOG.TXT"));
    for (const char* model : {"[TESSALY] - [SIM RECORDER] - [1.00]", "[[A]] - [B=%n%s] - [1.00]"}) {
        EXPECT_EQ(Occurrences(capabilities, std::string("]    ") + model), 1u) << model;
        EXPECT_EQ(Occurrences(capabilities, std::string("End of ") + model), 1u) << model;
    }
    // Twelve sections are two models with six each, although three drives were used twice.
    EXPECT_EQ(Occurrences(capabilities, "===== Begin of "), 2u * 6);
    EXPECT_THAT(capabilities, HasSubstr("Device [[A]  B=%n%s  1.00] information flag"));
    // The vendor names the section, and the key is vendor, product and revision joined without a
    // separator.
    EXPECT_THAT(LoadText(folder.Path("DDevIDX.TXT")),
                HasSubstr("[TESSALY]\r\nTESSALYSIM RECORDER1.00=TESSALYSIM RECORDER1.00\r\n"));

    const std::string jobs = LoadText(folder.Path("DMGRLOG.TXT"));
    // Each run has three targets: two image burns, which make 2 * 2 = 4 disc dumps, and one copy,
    // which makes 2 disc/device dumps. Two of the three are CDs, hence 4 ATIP parts, and all six
    // targets start empty.
    EXPECT_EQ(Occurrences(jobs, "==== End Show Target disc information ===="), 4u);
    EXPECT_EQ(Occurrences(jobs, "===== ATIP information ====="), 4u);
    EXPECT_EQ(Occurrences(jobs, "==== End Show Target disc/device information ===="), 2u);
    EXPECT_EQ(Occurrences(jobs, "Empty Disc"), 6u);
}

TEST(LogFiles, TheTargetDumpLeavesAnotherJobsDriveAlone) {
    const Installation folder;
    folder.Write("DMGRLOG.TXT", "");
    const TempFolder images;
    const std::string image = images.Write("content.iso", Noise(320 * 2048));
    const Library library(folder.ModulePath());
    const auto burner = library.Create<XOVIBurnFactory2>(CLSID_OVXBurnCom);
    for (const MediumKind kind : {MediumKind::CdR, MediumKind::DvdR}) {
        const Rig rig(library, sim::BlankDisc(kind));
        // A second device object on the same drive plays the other job. It takes the busy state
        // before the burn starts, so the burn has to stop before it changes the drive's mode
        // pages.
        const auto otherJob = As<IQVDeviceBase5>(host::CreateDeviceObject(rig.drive, "R:"));
        Require(otherJob->Ex_CheckAndSetDeviceBusyState());
        EXPECT_EQ(burner->BurnImageFile(image.c_str(), rig.agent, nullptr, 0, 0), E_DEVICE_BUSY);
        EXPECT_EQ(rig.drive->Count(sim::Opcode::ModeSelect10), 0u);
    }
}

TEST(LogFiles, TheCapabilityLogWaitsForADriveThatIsBusy) {
    const Installation folder;
    folder.Write("DCAPLOG.TXT", "");
    const std::string index = folder.Write("DDevIDX.TXT", "");
    const Library library(folder.ModulePath());
    const auto drive = std::make_shared<sim::Recorder>(sim::BlankDisc(MediumKind::CdR));
    const auto otherJob = As<IQVDeviceBase5>(host::CreateDeviceObject(drive, "R:"));
    // Creating an agent is what sets off the capability dump. Each call uses a new device object,
    // so nothing is carried over in one between the two attempts.
    const auto createAgent = [&] {
        ComPtr<IQVDeviceBase> agent;
        return library.Create<XOVIDeviceMgr>(CLSID_OVXBurnCom)
            ->CreateDeviceAgent(host::CreateDeviceObject(drive, "R:").Get(), agent.GetAddressOf());
    };

    Require(otherJob->Ex_CheckAndSetDeviceBusyState());
    // A dump that has to be left out does not fail the creation of the agent. The index stays
    // empty too, or the model would be passed over the next time.
    EXPECT_EQ(createAgent(), S_OK);
    EXPECT_EQ(drive->Count(sim::Opcode::ModeSelect10), 0u);
    EXPECT_EQ(LoadText(folder.Path("DCAPLOG.TXT")), "");
    EXPECT_EQ(LoadText(index), "");

    otherJob->Ex_ClearDeviceBusyState();
    EXPECT_EQ(createAgent(), S_OK);
    EXPECT_GT(drive->Count(sim::Opcode::ModeSelect10), 0u);
    EXPECT_THAT(LoadText(index), HasSubstr("[TESSALY]"));
    // The dump gave the drive back to other jobs.
    EXPECT_EQ(otherJob->Ex_CheckAndSetDeviceBusyState(), S_OK);
    otherJob->Ex_ClearDeviceBusyState();
}

TEST(LogFiles, NoneAppearsUnaskedAndTheCapabilityLogNeedsBoth) {
    for (const std::string present : {"DCAPLOG.TXT", "DDevIDX.TXT"}) {
        const Installation folder;
        folder.Write(present, "");
        BurnAndCopy(folder);
        EXPECT_EQ(LoadText(folder.Path(present)), "");
        // The two entries are the file written above and the one that Installation brought along,
        // so the jobs have added no log.
        EXPECT_EQ(std::ranges::distance(std::filesystem::directory_iterator(folder.Path())), 2);
    }
}

TEST(LogFiles, AModelStaysUnmarkedWhenItsDumpFails) {
    const Installation folder;
    folder.Write("DCAPLOG.TXT", "");
    const std::string index = folder.Write("DDevIDX.TXT", "");
    const Library library(folder.ModulePath());
    const auto drive = std::make_shared<sim::Recorder>();
    const auto device = host::CreateDeviceObject(drive, "R:");
    const auto createAgent = [&] {
        ComPtr<IQVDeviceBase> agent;
        return library.Create<XOVIDeviceMgr>(CLSID_OVXBurnCom)
            ->CreateDeviceAgent(device.Get(), agent.GetAddressOf());
    };

    // The drive answers the INQUIRY that identifies it, and then cannot be opened any more.
    char vendor[DEVICE_TEXT_SIZE];
    // Asked before the tamper is set, so that the device has its identification. From then on the
    // first command of any kind shuts the drive.
    ASSERT_EQ(device->GetVendor(vendor), S_OK);
    drive->SetTamper([&](const host::Command&, host::Reply&) { drive->RefuseOpen(); });
    EXPECT_EQ(createAgent(), S_OK);
    EXPECT_THAT(LoadText(folder.Path("DCAPLOG.TXT")), HasSubstr("Can not open drive"));
    EXPECT_EQ(LoadText(index), "");

    // The tamper has to go as well as the refusal, because the next command would set the refusal
    // again.
    drive->ClearFaults();
    drive->RefuseOpen(false);
    EXPECT_EQ(createAgent(), S_OK);
    EXPECT_THAT(LoadText(index), HasSubstr("[TESSALY]"));
}

} // namespace
} // namespace tessaly::test
