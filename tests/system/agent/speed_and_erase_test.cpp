/*
 * Checks how the agent chooses and sets speeds and how it erases discs. The speed tests compare
 * the bytes sent to the drive with the speed that the agent reports afterwards. The erase tests go
 * through a fixture whose Run also checks that rig and drive are left idle and unlocked, whatever
 * the result. One test runs the erase on a thread of its own, because its progress sink blocks
 * until it is released.
 */
#include "agent_fixture.h"

#include <future>

namespace tessaly::test {
namespace {

using Speeds = AgentTest;

TEST_F(Speeds, TheFastestOfferedOneWithinTheRequestIsAskedFor) {
    const Rig cd(m_library, BlankDisc(MediumKind::CdR));
    EXPECT_EQ(cd.Agent<IQVDeviceAction2>()->SetReadWriteSpeed(SPEED_MAXIMUM, 3000), S_OK);
    // The drive is asked for 0x0B06, or 2822, the fastest offered speed that does not exceed the
    // requested 3000. The read speed FFFF asks for the maximum.
    EXPECT_EQ(Last(cd, Opcode::SetCdSpeed).cdb, Hex("BB 00 FFFF 0B06 000000000000"));
    EXPECT_EQ(cd.Agent<IQVDeviceInfo>()->GetActualWriteSpeed(), 2822u);

    const Rig dvd(m_library, BlankDisc(MediumKind::DvdPlusR));
    EXPECT_EQ(dvd.Agent<IQVDeviceAction3>()->SetSpeed(TRUE, SPEED_MAXIMUM, 6000), S_OK);
    // The parameters are seven four-byte fields that end with read size, read time, write size and
    // write time. 0x15A4 is 5540 kilobytes in 0x3E8, or 1000, milliseconds, chosen for a request
    // of 6000.
    EXPECT_EQ(Last(dvd, Opcode::SetStreaming).parameters,
              Hex("00000000 00000000 00000000 FFFFFFFF 000003E8 000015A4 000003E8"));
    EXPECT_EQ(dvd.Agent<IQVDeviceInfo>()->GetActualWriteSpeed(), 5540u);
    EXPECT_EQ(dvd.drive->Count(Opcode::SetCdSpeed), 0u);
}

TEST_F(Speeds, RefusalsRunThroughTheFallbacksAndDoNotFail) {
    const Rig rig(m_library, BlankDisc(MediumKind::DvdR));
    rig.drive->FailOpcode(Opcode::SetStreaming);
    rig.drive->FailOpcode(Opcode::SetCdSpeed);
    EXPECT_EQ(rig.Agent<IQVDeviceAction3>()->SetSpeed(TRUE, 0x2000, 0x1000), S_OK);
    const auto streaming = rig.drive->Log(Opcode::SetStreaming);
    const auto cdSpeed = rig.drive->Log(Opcode::SetCdSpeed);
    ASSERT_EQ(streaming.size(), 3u);
    ASSERT_EQ(cdSpeed.size(), 2u);
    // After the refused request the agent tries a descriptor that holds nothing but its first
    // byte. SET CD SPEED comes with the requested values and then with FFFF for both, and the last
    // command of all repeats the descriptor.
    EXPECT_EQ(streaming[1].parameters, Hex("04000000 00000000 00000000 00000000 00000000 00000000 00000000"));
    EXPECT_EQ(cdSpeed[0].cdb, Hex("BB 00 2000 1000 000000000000"));
    EXPECT_EQ(cdSpeed[1].cdb, Hex("BB 00 FFFF FFFF 000000000000"));
    EXPECT_EQ(rig.drive->Log().back().parameters, streaming[1].parameters);
}

class Erase : public AgentTest {
protected:
    static sim::Medium Recorded(MediumKind kind) {
        return sim::DataDisc(kind, Noise(2048), sim::Closure::Finalized, 400);
    }

    // By default the tray stays shut, so a test that finds it open after a plain Run knows that
    // the erase chose to eject.
    HRESULT Run(const Rig& rig, uint32_t flags = BURNPARAM_DONOTEJECTAFTERBURNING) {
        const HRESULT result = rig.Agent<IQVDeviceAction2>()->EraseMedia(0, 0, 0, 1, 0, &m_progress, flags);
        EXPECT_TRUE(rig.IsIdle());
        EXPECT_FALSE(rig.drive->IsLocked());
        return result;
    }

    ProgressRecord m_progress;
};

TEST_F(Erase, BlanksACdEvenAfterATestWrite) {
    const Rig rig(m_library, Recorded(MediumKind::CdRw));
    rig.Agent<IQVDeviceClient>()->SetTestWrite(1);
    Require(rig.Agent<IQVDeviceAction>()->PrepareSessionWriteParameters(As<IQVSessionParameter>(NewSession()),
                                                                        FALSE, 0, FALSE));
    // Makes sure that the drive really is in test mode before the erase, or the later check that
    // the mode is off would prove nothing.
    ASSERT_TRUE(rig.drive->CurrentWriteParameters().testWrite);

    EXPECT_EQ(Run(rig), S_OK) << rig.drive->Refusals();
    EXPECT_TRUE(rig.drive->Disc().IsBlank());
    EXPECT_FALSE(rig.drive->CurrentWriteParameters().testWrite);
    EXPECT_FALSE(rig.drive->IsTrayOpen());
    EXPECT_THAT(m_progress.Stages(), ElementsAre(PROGRESS_ERASING));
    EXPECT_EQ(m_progress.Percents().back(), 100u);
}

TEST_F(Erase, WaitsInTheCommandWhenTheDriveRefusesToReturnEarly) {
    const Rig rig(m_library, Recorded(MediumKind::DvdRwSequential));
    // Just the first BLANK is refused. The second has 0x01 in byte 1, without the 0x10 bit that
    // lets the command return early, so it comes back when the disc is blank.
    rig.drive->FailOpcode(Opcode::Blank, 1);
    EXPECT_EQ(Run(rig, 0), S_OK) << rig.drive->Refusals();
    EXPECT_EQ(Last(rig, Opcode::Blank).cdb[1], 0x01);
    EXPECT_TRUE(rig.drive->Disc().IsBlank());
    EXPECT_TRUE(rig.drive->IsTrayOpen());
}

TEST_F(Erase, FailsAndEjectsAWriteOnceDisc) {
    const Rig rig(m_library, Recorded(MediumKind::CdR));
    EXPECT_EQ(Run(rig), E_ERASE_FAILED);
    // The disc comes out although Run asked for the tray to stay shut: a failed erase overrides
    // that flag.
    EXPECT_TRUE(rig.drive->IsTrayOpen());
}

TEST_F(Erase, StopsAtADriveThatCannotBeOpened) {
    const Rig rig(m_library, Recorded(MediumKind::CdRw));
    // The drive refuses after the rig is complete, so it is the erase itself that fails, before it
    // reports a stage.
    rig.drive->RefuseOpen();
    EXPECT_LT(Run(rig), 0);
    EXPECT_TRUE(m_progress.Stages().empty());
}

TEST_F(Erase, IsNotHeldUpByASinkThatWaitsForItsThread) {
    // As a sink that sends a message to the window of the erasing thread would, it answers the
    // timer's own thread only once the erase has returned.
    struct WaitingSink : ProgressRecord {
        HRESULT SetProgress(uint32_t percent, uint32_t* cancel) override {
            // Calls on the erasing thread pass straight through. Calls from another thread wait
            // here, so an erase that waited for them would not come to its end.
            while (GetCurrentThreadId() != caller && !returned)
                Sleep(10);
            return ProgressRecord::SetProgress(percent, cancel);
        }
        // Both values are written by one thread and read by another, hence the atomics. `caller`
        // has to be set before EraseMedia, or the sink would hold up the erasing thread as well.
        std::atomic<DWORD> caller = 0;
        std::atomic<bool> returned = false;
    } sink;
    {
        const Rig rig(m_library, Recorded(MediumKind::CdRw));
        auto erased = std::async(std::launch::async, [&] {
            sink.caller = GetCurrentThreadId();
            return rig.Agent<IQVDeviceAction2>()->EraseMedia(0, 0, 0, 1, 0, &sink, 0);
        });
        // The limit of 60 seconds turns a deadlock into a failed test. Without it the call to
        // get() below would wait for good.
        const bool returnsAlone = erased.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
        // Frees an erase that waits for the sink all the same.
        sink.returned = !returnsAlone;
        EXPECT_TRUE(returnsAlone) << "the erase waits for the sink that waits for it";
        EXPECT_EQ(erased.get(), S_OK);
        EXPECT_TRUE(rig.drive->Disc().IsBlank());
    }
    // Gives up the fixture's own hold on the module, so that the thread still inside the sink is
    // what keeps it loaded.
    m_sessions.Reset();
    m_library.FreeIfUnused();
    // The timer's thread is still in the sink, and keeps the module loaded until it has left.
    EXPECT_NE(GetModuleHandleA("Tessaly.dll"), nullptr);
    sink.returned = true;
    // Waits up to five seconds, 500 times 10 milliseconds, for the released thread to leave and
    // the module to go.
    for (int tries = 0; tries < 500 && GetModuleHandleA("Tessaly.dll"); ++tries)
        Sleep(10);
    EXPECT_EQ(GetModuleHandleA("Tessaly.dll"), nullptr);
}

TEST_F(Erase, CanBeLeftToTheDeviceObject) {
    const Rig rig(m_library, Recorded(MediumKind::CdRw));
    // This call takes no progress sink, so its result and the state of the disc are all there is
    // to check.
    EXPECT_EQ(rig.Agent<IQVDeviceAction>()->EraseCDRWDisc(1, 0), S_OK);
    EXPECT_TRUE(rig.drive->Disc().IsBlank());
}

} // namespace
} // namespace tessaly::test
