/*
 * Runs a device object against a simulated recorder and checks the bytes it sends, the errors it
 * keeps and when it waits, repeats or refuses a command. Tests plant faults, altered replies or
 * busy polls in the recorder, call the device, then read the device's sense data or the recorder's
 * log. Device commands answer 1 for success, and the details of a failure stay in the device until
 * asked for. Ex_SetFakeMediaRemoval and Ex_ResetFakeMediaRemoval bracket a job, during which the
 * device remembers a reset.
 */
#include "tessaly/host/device_object.h"

#include "sim/recorder/recorder.h"
#include "support/library.h"
#include "tessaly/host/pass_through.h"

#include <gmock/gmock.h>

namespace tessaly::test {
namespace {

using sim::MediumKind;
using sim::Opcode;

class DeviceObject : public testing::Test {
protected:
    const std::shared_ptr<sim::Recorder> drive =
        std::make_shared<sim::Recorder>(sim::FormattedDisc(MediumKind::DvdPlusRw));
    // Built from drive, so the two members must keep this order.
    const ComPtr<IQVDeviceBase> device = host::CreateDeviceObject(drive, "R:");
    Bytes buffer = Noise(4096);
};

TEST_F(DeviceObject, BuildsTheCommandBlocksOfMmc) {
    uint8_t* const data = buffer.data();
    // Numbers land as big-endian fields: block -150 becomes FF FF FF 6A and speed 706 becomes 02
    // C2, while the speed 0xFFFFFFFF is cut to FF FF. Some arguments share a byte, as page control
    // 1 and page 2Ah make 40h | 2Ah = 6Ah.
    const std::pair<std::function<void()>, const char*> cases[] = {
        {[&] { device->ModeSense(data, 1024, 1, 0x2A); }, "5A 00 6A 00 00 00 00 04 00 00"},
        {[&] { device->ReadTrackInformation(data, 48, 1, 0xFF); }, "52 01 00 00 00 FF 00 00 30 00"},
        {[&] { device->ReadTocPmaAtip(data, 804, TRUE, 2, 1); }, "43 02 02 00 00 00 01 03 24 00"},
        {[&] { device->ReadDiscStructure(data, 32, 0x01020304, 1, 0x20); },
         "AD 00 01 02 03 04 01 20 00 20 00 00"},
        {[&] { device->GetPerformance(data, 520, 3, 0x14, 32); }, "AC 14 00 00 00 00 00 00 00 20 03 00"},
        {[&] { device->SetCDSpeed(0xFFFFFFFF, 706); }, "BB 00 FF FF 02 C2 00 00 00 00 00 00"},
        {[&] { device->Write(data, 4096, -150, 2); }, "2A 00 FF FF FF 6A 00 00 02 00"},
        {[&] { device->ReadCD(data, 2368, 1, 16, 1, 0xF8, 2); }, "BE 04 00 00 00 10 00 00 01 F8 02 00"},
        {[&] { device->SendCueSheet(data, 40); }, "5D 00 00 00 00 00 00 00 28 00"},
        {[&] { device->CloseTrack(TRUE, 0x102); }, "5B 01 01 00 01 02 00 00 00 00"},
        {[&] { device->ReserveTrack(0x12345); }, "53 00 00 00 00 00 01 23 45 00"},
        {[&] { device->Blank(TRUE, 1, 0); }, "A1 11 00 00 00 00 00 00 00 00 00 00"},
        {[&] { device->InsertEject(TRUE); }, "1B 00 00 00 02 00"},
        {[&] { device->StartStopUnit(FALSE); }, "1B 00 00 00 01 00"},
    };
    for (const auto& [call, cdb] : cases) {
        call();
        EXPECT_EQ(drive->Log().back().cdb, Hex(cdb)) << cdb;
    }
    // Nothing here called Open, and sending commands must not leave the drive open.
    EXPECT_FALSE(drive->IsOpen());
}

TEST_F(DeviceObject, EveryFailureLeavesSenseDataAndANegativeError) {
    // Checks one failed call and then clears the planted fault, so each case has to set up its
    // own.
    const auto expectFailure = [&](BOOL answer, int key, HRESULT error) {
        EXPECT_NE(answer, 1);
        EXPECT_NE(device->GetCommandStatus(), 1u);
        EXPECT_EQ(device->GetSenseKey(), key);
        EXPECT_EQ(device->GetLastError(), error);
        drive->ClearFaults();
    };
    drive->FailCommand(0, 1, sim::sense::kWriteError);
    expectFailure(device->Write(buffer.data(), 4096, 0, 2), 3, E_WRITE_FAILED);
    EXPECT_EQ(device->GetAsc(), 0x0C);

    // The reply is left as it was except that 2048 of 4096 bytes are missing. The device must turn
    // that into a failure itself, with sense key 0Bh.
    const auto comeUpShort = [](const host::Command&, host::Reply& reply) { reply.transferred -= 2048; };
    drive->SetTamper(comeUpShort);
    expectFailure(device->Write(buffer.data(), 4096, 0, 2), 0x0B, E_WRITE_FAILED);
    drive->SetTamper(comeUpShort);
    expectFailure(device->Read(buffer.data(), 4096, 0, 2), 0x0B, E_READ_FAILED);

    // A drive that cannot be opened answers no command, yet the caller still finds a sense key and
    // an error.
    drive->RefuseOpen();
    EXPECT_EQ(device->Open(), E_DEVICE_BUSY);
    expectFailure(device->TestUnitReady(), 0x0B, E_DEVICE_BUSY);
}

TEST_F(DeviceObject, OnlyItsOwnRecoveredErrorLetsACommandSucceed) {
    // Response codes 70h and 71h keep the key in byte 2, 72h in byte 1. Read by the fixed layout,
    // the last row would give 11h & 0Fh = 1, a recovered error, and a medium error would pass as
    // success. A deferred error belongs to an earlier command, so its key 1 does not excuse this
    // one.
    const struct {
        const char* sense;
        int key;
        bool succeeds;
    } cases[] = {
        {"70 00 01", 1, true},
        {"71 00 01", 1, false},    // deferred
        {"72 01 18 00", 1, true},  // descriptor format
        {"72 03 11 00", 3, false}, // 11h stands where the fixed format has its key
    };
    for (const auto& row : cases) {
        drive->SetTamper([&row](const host::Command&, host::Reply& reply) {
            reply.status = host::Status::CheckCondition;
            std::ranges::copy(Hex(row.sense), reply.sense.begin());
        });
        EXPECT_EQ(device->FlushCache(FALSE) == 1, row.succeeds) << row.sense;
        EXPECT_EQ(device->GetSenseKey(), row.key) << row.sense;
    }
}

TEST_F(DeviceObject, SendsAgainAfterALongWriteAndOnceAfterAUnitAttention) {
    // Five refusals in a row are waited out, and S_OK afterwards shows that they leave no error
    // behind.
    drive->FailCommand(0, 5, sim::sense::kLongWriteInProgress);
    ASSERT_EQ(device->Write(buffer.data(), 4096, 0, 2), 1);
    EXPECT_EQ(device->GetLastError(), S_OK);
    EXPECT_TRUE(SameBytes(drive->Disc().UserData(0, 2), buffer));

    // The second argument is how many commands fail: the single repeat covers one unit attention
    // but not two.
    drive->FailCommand(0, 1, sim::sense::kPowerOnOrReset);
    EXPECT_EQ(device->TestUnitReady(), 1);
    drive->FailCommand(0, 2, sim::sense::kPowerOnOrReset);
    EXPECT_NE(device->TestUnitReady(), 1);
}

TEST_F(DeviceObject, SendsNothingThatChangesTheMediumAgainAfterAUnitAttention) {
    // A 4-byte header with the immediate bit (02) and a length of 8, then one format descriptor of
    // 8 bytes.
    Bytes list = Hex("00 02 00 08  FF FF FF FF 98 00 00 00");
    const std::pair<Opcode, std::function<BOOL()>> rows[] = {
        {Opcode::Write10, [&] { return device->Write(buffer.data(), 4096, 0, 2); }},
        {Opcode::SynchronizeCache, [&] { return device->FlushCache(FALSE); }},
        {Opcode::CloseTrackSession, [&] { return device->CloseSession(FALSE, 2); }},
        {Opcode::Blank, [&] { return device->Blank(FALSE, 1, 0); }},
        {Opcode::FormatUnit, [&] { return device->FormatMedium(list.data(), 12); }},
    };
    for (const auto& [opcode, send] : rows) {
        // The log starts empty for each row, so a count of 1 means sent once and not repeated.
        // After a reset or a disc change, a repeat could meet a medium in another state than the
        // caller expects.
        drive->ClearLog();
        drive->FailCommand(0, 1, sim::sense::kPowerOnOrReset);
        EXPECT_NE(send(), 1) << static_cast<int>(opcode);
        EXPECT_EQ(device->GetSenseKey(), 0x06) << static_cast<int>(opcode);
        EXPECT_EQ(drive->Count(opcode), 1u) << static_cast<int>(opcode);
    }
}

// A command that only reads may be repeated quietly after a reset, but the device remembers the
// event until the job ends. Commands that change the medium then fail with the remembered sense
// code, without reaching the drive.
TEST_F(DeviceObject, RemembersAResetThatAnyCommandOfAJobMeets) {
    const auto extension = As<IQVDeviceExtension>(device);
    Bytes list = Hex("00 02 00 08  FF FF FF FF 98 00 00 00");
    const std::pair<Opcode, std::function<BOOL()>> changing[] = {
        {Opcode::Write10, [&] { return device->Write(buffer.data(), 4096, 0, 2); }},
        {Opcode::SynchronizeCache, [&] { return As<IQVDeviceBase2>(device)->DoFlushCache(nullptr); }},
        {Opcode::CloseTrackSession, [&] { return device->CloseSession(FALSE, 2); }},
        {Opcode::Blank, [&] { return device->Blank(FALSE, 1, 0); }},
        {Opcode::FormatUnit, [&] { return device->FormatMedium(list.data(), 12); }},
    };
    for (const sim::Sense attention : {sim::sense::kPowerOnOrReset, sim::sense::kModeParametersChanged}) {
        ASSERT_EQ(extension->Ex_SetFakeMediaRemoval(), S_OK);
        drive->FailCommand(0, 1, attention);
        EXPECT_EQ(device->ReadDiscInformation(buffer.data(), 34), 1);
        // Drops the read from the log, which must stay empty while the five calls below are
        // refused.
        drive->ClearLog();
        for (const auto& [opcode, send] : changing) {
            EXPECT_NE(send(), 1) << static_cast<int>(opcode);
            EXPECT_EQ(device->GetAsc(), attention.asc) << static_cast<int>(opcode);
            EXPECT_LT(device->GetLastError(), 0) << static_cast<int>(opcode);
        }
        EXPECT_TRUE(drive->Log().empty()) << "sent after the reset";
        // Ending the job forgets the reset, so the write goes through.
        ASSERT_EQ(extension->Ex_ResetFakeMediaRemoval(), S_OK);
        EXPECT_EQ(device->Write(buffer.data(), 4096, 0, 2), 1) << drive->Refusals();
    }

    // An idle drive keeps its one quiet repeat, and so does a job for a new disc.
    drive->FailCommand(0, 1, sim::sense::kPowerOnOrReset);
    EXPECT_EQ(device->TestUnitReady(), 1);
    extension->Ex_SetFakeMediaRemoval();
    // A medium change does not count as a reset, so the job may go on to write.
    drive->FailCommand(0, 1, sim::sense::kMediumChanged);
    EXPECT_EQ(device->TestUnitReady(), 1);
    EXPECT_EQ(device->Write(buffer.data(), 4096, 0, 2), 1) << drive->Refusals();
    extension->Ex_ResetFakeMediaRemoval();
}

TEST_F(DeviceObject, AResetWhileAJobWaitsForAnImmediateCommandFailsTheWait) {
    const auto extension = As<IQVDeviceExtension>(device);
    // The drive stays busy for three polls after an immediate command, which leaves room for a
    // reset at the second.
    drive->Options().busyPolls = 3;
    extension->Ex_SetFakeMediaRemoval();
    ASSERT_EQ(device->Write(buffer.data(), 4096, 0, 2), 1);
    // Set after the write, so that it counts only the polls of the flush. The empty optional lets
    // the drive answer each command itself.
    drive->SetHook([&, polls = 0](const host::Command& command) mutable {
        if (static_cast<Opcode>(command.cdb[0]) == Opcode::TestUnitReady && ++polls == 2)
            drive->PowerOnReset();
        return std::optional<host::Reply>();
    });
    EXPECT_NE(As<IQVDeviceBase2>(device)->DoFlushCache(nullptr), 1);
    EXPECT_EQ(device->GetAsc(), 0x29);
    extension->Ex_ResetFakeMediaRemoval();
}

TEST_F(DeviceObject, WaitsForAWorkingDriveButNotForAnEmptyOne) {
    drive->FailCommand(0, 4, sim::sense::kBecomingReady);
    EXPECT_EQ(device->SetCommandTimeout(3600), 1);
    drive->FailCommand(0, sim::kForGood, sim::sense::kBecomingReady);
    EXPECT_NE(device->SetCommandTimeout(0), 1);
    drive->ClearFaults();
    // An empty drive gives E_NO_DISC even with the long limit, because waiting would not bring a
    // disc.
    ASSERT_EQ(device->InsertEject(TRUE), 1);
    EXPECT_NE(device->SetCommandTimeout(3600), 1);
    EXPECT_EQ(device->GetLastError(), E_NO_DISC);
}

TEST_F(DeviceObject, FeedsTheTimerUntilAnImmediateCommandEnds) {
    struct Timer : host::ComObject<IQVThreadProgressTimer> {
        void SetStatus(uint32_t) override {}
        void Stop() override {}
        void OnDeviceProgress(int32_t value) override { values.push_back(value); }
        std::vector<int32_t> values;
    } timer;
    drive->Options().busyPolls = 4;
    drive->Insert(sim::DataDisc(MediumKind::CdRw, buffer));
    // The unit attention of the new disc is for a command that leaves the medium alone.
    EXPECT_EQ(device->TestUnitReady(), 1);
    // TRUE makes the blanking immediate: the call returns while the drive works, and each of the 4
    // busy polls then gives one progress value.
    ASSERT_EQ(device->Blank(TRUE, 1, 0), 1);
    EXPECT_EQ(As<IQVDeviceBase2>(device)->Ex_WaitForComplete(&timer), 1);
    ASSERT_EQ(timer.values.size(), 4u);
    EXPECT_LT(timer.values.front(), timer.values.back());

    // An error of the work behind an immediate command shows only in the polls.
    drive->FailOpcode(Opcode::TestUnitReady, 1, sim::sense::kWriteError);
    EXPECT_NE(As<IQVDeviceBase2>(device)->DoFlushCache(nullptr), 1);
}

TEST_F(DeviceObject, ACommandAfterAnImmediateFormatWaitsForIt) {
    drive->Insert(sim::BlankDisc(MediumKind::DvdPlusRw));
    // Uses up the unit attention of the new disc, since FormatMedium would fail on it and not be
    // repeated.
    EXPECT_EQ(device->TestUnitReady(), 1);
    Bytes list = Hex("00 02 00 08  FF FF FF FF 98 00 00 00");
    ASSERT_EQ(device->FormatMedium(list.data(), 12), 1) << drive->Refusals();
    // The test asks for no wait between the two calls, so the device has to sit out the format by
    // itself.
    EXPECT_EQ(device->Write(buffer.data(), 4096, 0, 2), 1) << drive->Refusals();
}

TEST_F(DeviceObject, SendsBackNoMoreOfAModePageThanItGot) {
    // Raises the high byte of the returned length, which then claims at least FF00h = 65'280
    // bytes.
    drive->SetTamper([](const host::Command& command, host::Reply&) { command.data[0] = 0xFF; });
    ASSERT_EQ(device->ModeSense(buffer.data(), 256, 0, 0x05), 1);
    drive->ClearFaults();
    EXPECT_EQ(device->ModeSelect(buffer.data()), 1) << drive->Refusals();
    // The size comes from the page itself: 8 bytes of header, 2 for page code and page length, and
    // then the length found in byte 9.
    EXPECT_EQ(drive->Log().back().bufferSize, 8u + 2 + buffer[9]);

    Bytes nothing(8);
    EXPECT_NE(device->ModeSelect(nothing.data()), 1);
}

TEST_F(DeviceObject, TheBusyMarkHoldsForAllUsersOfOneDrive) {
    // Objects on the same recorder share the mark, while the one on another recorder is
    // unaffected. The mark is not counted: even its holder is refused a second time.
    const auto first = As<IQVDeviceBase5>(device);
    auto second = As<IQVDeviceBase5>(host::CreateDeviceObject(drive, "R:"));
    const auto elsewhere =
        As<IQVDeviceBase5>(host::CreateDeviceObject(std::make_shared<sim::Recorder>(), "S:"));
    EXPECT_EQ(first->Ex_CheckAndSetDeviceBusyState(), S_OK);
    EXPECT_EQ(first->Ex_CheckAndSetDeviceBusyState(), E_DEVICE_BUSY);
    EXPECT_EQ(second->Ex_CheckAndSetDeviceBusyState(), E_DEVICE_BUSY);
    EXPECT_EQ(elsewhere->Ex_CheckAndSetDeviceBusyState(), S_OK);
    first->Ex_ClearDeviceBusyState();
    EXPECT_EQ(second->Ex_CheckAndSetDeviceBusyState(), S_OK);
    // Releasing the last reference destroys the object, which gives up the mark it still holds.
    second.Reset();
    EXPECT_EQ(first->Ex_CheckAndSetDeviceBusyState(), S_OK);
}

TEST_F(DeviceObject, NamesTheDrive) {
    EXPECT_STREQ(As<IQVDeviceControl>(device)->GetDisplayName(), "[R:] TESSALY SIM RECORDER 1.00");
}

TEST(PassThrough, AMissingDriveDoesNotOpen) {
    // Creating the objects succeeds for a missing drive; the failure shows in Open, with the same
    // code as for a drive in use.
    EXPECT_EQ(host::CreateDeviceObject(host::CreatePassThrough("Tape77"), "Tape77")->Open(), E_DEVICE_BUSY);
}

} // namespace
} // namespace tessaly::test
