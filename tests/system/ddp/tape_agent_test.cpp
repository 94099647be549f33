/*
 * Drives a simulated tape unit through two interfaces of one agent and compares the raw command
 * blocks, return values and sense reports that come out. The fixture binds the drive and both
 * interfaces to one rig, so what a test does to the drive shows in the next call on the agent.
 * Tests inject faults or rewrite replies first, then call, then read the drive's log. The last
 * test turns round and hands the agent to disc jobs, which must refuse it before a command reaches
 * the drive.
 */
#include "system/ddp/ddp_test.h"
#include "tessaly/direct_cd.h"
#include "tessaly/disc_manager.h"

namespace tessaly::test {
namespace {

using sim::Opcode;
using sim::SenseKey;

class TapeAgent : public testing::Test {
protected:
    // Unit 1 makes the unit number visible in the command blocks: it sits in the top three bits of
    // byte 1, so 1 << 5 puts 0x20 there. With unit 0 a forgotten unit number would go unnoticed.
    static sim::UnitOptions UnitOne() {
        sim::UnitOptions options = sim::TapeUnitOptions();
        options.address.unit = 1;
        return options;
    }

    // Needs at least one logged command, as back() on an empty log is undefined.
    Bytes LastCommand() const { return drive.Log().back().cdb; }

    // The order of these members matters: the rig is built from the library, and the references
    // below are bound to what the rig holds.
    Library library;
    TapeRig rig{library, UnitOne()};
    sim::TapeDrive& drive = *rig.drive;
    IQVDevice_SeqAccess& tape = *rig.Agent<IQVDevice_SeqAccess>();
    IQVDevice_SeqAccess2& tape2 = *rig.Agent<IQVDevice_SeqAccess2>();
    Bytes buffer = Noise(1024);
};

TEST_F(TapeAgent, IsAnAgentThatOnlyATapeDriveGets) {
    void* found = nullptr;
    EXPECT_EQ(As<IQVDeviceBase>(&tape), rig.agent);
    EXPECT_EQ(tape.QueryInterface(IID_IKdvdProgress, &found), E_NOTIMPL);
    EXPECT_EQ(Rig(library).agent->QueryInterface(IID_IQVDevice_SeqAccess, &found), E_NOTIMPL);
    // Both interfaces share one reference count: an AddRef through each gives 2, and a Release
    // through the first brings it to 1.
    tape.AddRef();
    EXPECT_EQ(tape2.AddRef(), 2u);
    EXPECT_EQ(tape.Release(), 1u);
}

TEST_F(TapeAgent, BuildsItsCommandBlocks) {
    // Lengths and positions are big-endian. A variable write of 1024 bytes carries 00 04 00, while
    // a fixed one carries the number of blocks and sets bit 0 of byte 1. Locate puts its position
    // in bytes 3 to 6, so 291 becomes 00 00 01 23. PreventAllowRemoval takes TRUE for allow, hence
    // the 1 in byte 4 for FALSE.
    const std::pair<std::function<BOOL()>, const char*> cases[] = {
        {[&] { return tape.PreventAllowRemoval(FALSE); }, "1E 20 00 00 01 00"},
        {[&] { return tape.PreventAllowRemoval(TRUE); }, "1E 20 00 00 00 00"},
        {[&] { return tape.Rewind(TRUE); }, "01 21 00 00 00 00"},
        {[&] { return tape.Write(buffer.data(), 1024, 1024, FALSE); }, "0A 20 00 04 00 00"},
        {[&] { return tape.Write(buffer.data(), 1024, 2, TRUE); }, "0A 21 00 00 02 00"},
        {[&] { return tape.Read(buffer.data(), 1024, 0x010203, 1, FALSE); }, "08 22 01 02 03 00"},
        {[&] { return tape.Read(buffer.data(), 1024, 2, 0, TRUE); }, "08 21 00 00 02 00"},
        {[&] { return tape.WriteFilemarks(FALSE, TRUE, 2); }, "10 21 00 00 02 00"},
        {[&] { return tape.WriteFilemarks(TRUE, FALSE, 1); }, "10 22 00 00 01 00"},
        {[&] { return tape.Locate(TRUE, FALSE, TRUE, 291); }, "2B 25 00 00 00 01 23 00 00 00"},
        {[&] { return tape.Locate(FALSE, TRUE, FALSE, 0x01020304); }, "2B 22 00 01 02 03 04 00 00 00"},
    };
    for (const auto& [send, block] : cases) {
        const BOOL answer = send();
        EXPECT_EQ(LastCommand(), Hex(block));
        // Some of these commands may fail on this drive. What counts is that the method returns 1
        // exactly when the drive reported Good.
        EXPECT_EQ(answer == 1, drive.Log().back().status == host::Status::Good) << block;
    }
}

TEST_F(TapeAgent, TellsWhatAReadMet) {
    drive.Load({.blocks = {Noise(80), Noise(100), {}}});
    ASSERT_EQ(tape.Locate(FALSE, FALSE, FALSE, 1), 1);
    // From block 1 the same 80-byte read meets the 100-byte block, then the empty block that
    // serves as a filemark, then the end of what was loaded. A read of the wrong length still
    // moves the tape on, or the second status would not be a filemark.
    for (const uint32_t status : {TAPESTATUS_NO_SENSE, TAPESTATUS_FILEMARK, 0u}) {
        EXPECT_NE(tape.Read(buffer.data(), 80, 80, 0, FALSE), 1);
        EXPECT_EQ(tape.GetTapeStatus(), status);
    }
    // The qualifier picks the status bit, for instance 4 gives 16. The unmapped 6 comes last,
    // straight after 32, so a status kept from the command before would show.
    for (const auto& [qualifier, status] :
         {std::pair<uint8_t, uint32_t>{2, 2}, {3, 8}, {4, 16}, {5, 32}, {6, 0}}) {
        drive.FailCommand(0, 1, {SenseKey::NoSense, 0, qualifier});
        tape.Rewind(FALSE);
        EXPECT_EQ(tape.GetTapeStatus(), status);
    }
}

TEST_F(TapeAgent, PassesOnTheDrivesOwnSenseValue) {
    drive.SetTamper([](const host::Command& command, host::Reply& reply) {
        // The four bytes are a signed big-endian number: 0xFFFFFF38 is -200. Widened to 64 bits
        // without its sign it would be 4294967096.
        std::ranges::copy(Hex("FFFFFF38"), &command.data[25]);
        reply.transferred = 32;
    });
    int64_t value = 0;
    uint32_t blockSize = 0;
    EXPECT_EQ(tape.RequestSense(&value, &blockSize), 1);
    EXPECT_EQ(LastCommand(), Hex("03 20 00 00 20 00"));
    EXPECT_EQ(value, -200);
    EXPECT_EQ(blockSize, 4096u);
}

TEST_F(TapeAgent, ReadsWriteProtectionAndSwitchesCompression) {
    // One failed MODE SENSE is made good by a second try. When both fail, the tape counts as not
    // writable.
    drive.FailOpcode(Opcode::ModeSense10, 1);
    EXPECT_EQ(tape.IsWritable(), 1);
    drive.FailOpcode(Opcode::ModeSense10, 2);
    EXPECT_EQ(tape.IsWritable(), 0);
    drive.Tape().writeProtected = true;
    EXPECT_EQ(tape.IsWritable(), 0);

    // Starts as the opposite of the drive's setting, so the check below proves that the call wrote
    // it.
    BOOL previous = TRUE;
    EXPECT_EQ(tape2.SetCompression(TRUE, &previous), S_OK);
    EXPECT_TRUE(drive.Compresses() && !previous);
    EXPECT_EQ(tape2.SetCompression(FALSE, &previous), S_OK);
    EXPECT_TRUE(!drive.Compresses() && previous);

    drive.FailOpcode(Opcode::ModeSense10, 1);
    EXPECT_TRUE(FAILED(tape2.SetCompression(TRUE, nullptr)));
    // Bytes 6 and 7 of the MODE SENSE(10) header hold the length of the block descriptors, and the
    // page follows them. With 0xFF in the high byte the page would start at offset 8 + 65280 or
    // later.
    drive.SetTamper([](const host::Command& command, host::Reply&) { command.data[6] = 0xFF; });
    EXPECT_TRUE(FAILED(tape2.SetCompression(TRUE, nullptr))) << "the page would lie beyond the reply";
}

TEST_F(TapeAgent, WaitsForTheDriveByAskingAgain) {
    drive.FailOpcode(Opcode::TestUnitReady, 2);
    EXPECT_EQ(tape2.WaitUntilReady(60'000), S_OK);

    drive.FailOpcode(Opcode::TestUnitReady);
    drive.ClearLog();
    // The simulated drive answers at once, so a loop without pauses would ask far more than ten
    // times in 30 ms.
    EXPECT_TRUE(FAILED(tape2.WaitUntilReady(30)));
    EXPECT_LT(drive.Log().size(), 10u) << "it pauses between its questions";

    // A cartridge that is being loaded is waited for, within the time given.
    for (const sim::Sense settling : {sim::sense::kBecomingReady, sim::sense::kOperationInProgress}) {
        drive.ClearFaults();
        drive.FailOpcode(Opcode::TestUnitReady, 3, settling);
        EXPECT_EQ(tape2.WaitUntilReady(60'000), S_OK);
        drive.FailOpcode(Opcode::TestUnitReady, sim::kForGood, settling);
        // It gives up only once the time is over, however few questions a busy machine lets it ask. Its
        // clock may tick in steps of 16 ms.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(tape2.WaitUntilReady(120), E_TAPE_NOT_READY);
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(120 - 16));
    }

    // Sense values that waiting does not cure. E_TAPE_NOT_READY is also the answer when time runs
    // out, but for a format in progress it has to come at once, which the count of questions below
    // tells apart.
    const std::pair<sim::Sense, HRESULT> cases[] = {
        {sim::sense::kNoMedium, E_TAPE_NO_MEDIUM},
        {sim::sense::kFormatInProgress, E_TAPE_NOT_READY},
        {sim::sense::kWriteError, E_TAPE_WRITE},
        {sim::sense::kWriteProtected, E_TAPE_VERIFY},
        {sim::sense::kMediumChanged, E_TAPE_MEDIUM_CHANGED},
        {sim::sense::kRemovalPrevented, E_TAPE_LOAD},
        {{SenseKey::NotReady, 0x30}, E_TAPE_NO_MEDIUM},
        {sim::sense::kUnrecoveredReadError, E_TAPE_MEDIUM_ERROR},
        {{SenseKey::VolumeOverflow}, E_TAPE_OVERFLOW},
    };
    for (const auto& [sense, result] : cases) {
        drive.ClearFaults();
        drive.FailOpcode(Opcode::TestUnitReady, sim::kForGood, sense);
        drive.ClearLog();
        EXPECT_EQ(tape2.WaitUntilReady(60'000), result);
        // The device object asks once more after a unit attention.
        EXPECT_LE(drive.Count(Opcode::TestUnitReady), 2u) << "these end the wait at once";
    }
}

TEST_F(TapeAgent, IsRefusedEveryJobOfARecorder) {
    TempFolder folder;
    const std::string image = folder.Write("disc.iso", DvdVideoImage());
    const auto engine = library.Create<XOVIBurnFactory5>(CLSID_OVXBurnCom);
    IQVTrackMgr* session = nullptr;
    IQVTrack* track = nullptr;
    ASSERT_EQ(As<XOVIBurnDataMgr>(engine.Get())->CreateBurnData(&session), S_OK);
    ASSERT_EQ(session->CreateTrack(&track), S_OK);
    // The session gets a real track, so the burns are turned down because of the drive and not for
    // want of content.
    ASSERT_EQ(track->SetSourceFile(image.c_str(), BLOCKTYPE_MODE1, SUBCHANNEL_NONE), S_OK);
    IQVDeviceBase* agents[] = {rig.agent};
    uint32_t results[1] = {};

    const std::pair<std::function<HRESULT()>, const char*> jobs[] = {
        {[&] { return engine->Burn(session, rig.agent, nullptr, 0, 0, 0, 0, 0, 1); }, "a burn"},
        {[&] {
             return As<XOVIBurnFactory2>(engine.Get())
                 ->BurnImageFile(image.c_str(), rig.agent, nullptr, 0, 0);
         },
         "an image burn"},
        {[&] {
             return As<XOVIBurnFactoryEx3>(engine.Get())
                 ->BurnToMultipleDevices(session, 1, agents, nullptr, 0, 0, results);
         },
         "a burn on several drives"},
        {[&] { return library.Create<IQVAudioCDManager>(CLSID_OVXDiscManager)->OpenDisc(rig.agent, 0); },
         "reading a disc"},
        {[&] { return library.Create<IQVDirectCD_TAO>(CLSID_OVXDirectCD)->Open(rig.agent, 0, 0); },
         "writing blocks"},
    };
    for (const auto& [job, what] : jobs) {
        const size_t commands = drive.Log().size();
        const HRESULT result = job();
        // The burn on several drives can return S_OK for the call as a whole and put the drive's
        // own result in results[0], so that entry is compared after an S_OK.
        EXPECT_EQ(result == S_OK ? static_cast<HRESULT>(results[0]) : result, E_DEVICE_BUSY) << what;
        EXPECT_EQ(drive.Log().size(), commands) << what;
    }
}

} // namespace
} // namespace tessaly::test
