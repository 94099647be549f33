/*
 * Copies one session to several simulated drives in a single call and checks each drive's own
 * result, the shared reading of the source and the common progress. Hooks on the drives delay
 * commands to force a certain order between them. They run on the threads that send the commands,
 * so what they share is atomic, locked or passed through promises, and is declared before the rigs
 * whose hooks refer to it.
 */
#include "dvd_fixture.h"

#include <future>
#include <set>

namespace tessaly::test {
namespace {

using sim::BlankDisc;
using testing::Each;
using testing::ElementsAre;
using testing::Lt;
using MultiDrive = DvdTest;

// Seven drives get a track of 5,429 blocks and three can finish it. The failing ones stand between
// the good ones in the list, so a result stored in the wrong slot would show.
TEST_F(MultiDrive, ReadsOnceAndFinishesTheOthersWhenSomeFail) {
    AddTrack(kLongTrack + 1000);
    // These three want different write parameters and padding for the same session.
    const Rig atOnce(m_library, BlankDisc(DvdR));
    const Rig restricted(m_library, BlankDisc(DvdRwRestricted));
    const Rig late(m_library, BlankDisc(BdRe));
    const Rig breaking(m_library, BlankDisc(DvdPlusR));
    // Three writes pass and the fourth is refused, so this drive drops out while the others are
    // already recording.
    breaking.drive->FailOpcode(Opcode::Write10, 1, sim::sense::kInternalFailure, 3);
    const Rig full(m_library, sim::DataDisc(DvdPlusR, Noise(kBlock)));
    // Holds 4,429 blocks, 1,000 fewer than the track, and must be turned away before it is written
    // to.
    const Rig small(m_library, BlankDisc(DvdR, kLongTrack));
    const Rig empty(m_library);

    const std::vector<HRESULT> results = BurnToAll(
        {breaking.agent, atOnce.agent, full.agent, restricted.agent, small.agent, empty.agent, late.agent});
    EXPECT_THAT(results, ElementsAre(Lt(0), S_OK, E_DISC_SPACE, S_OK, E_DISC_SPACE, E_NO_DISC, S_OK));
    for (const Rig* rig : {&atOnce, &restricted, &late})
        EXPECT_TRUE(HoldsSession(*rig));
    EXPECT_EQ(EndingOf(atOnce.drive->Disc()), Ending::Finalized);
    EXPECT_TRUE(small.drive->Disc().IsBlank());
    for (const Rig* rig : {&atOnce, &restricted, &late, &breaking, &full, &small, &empty})
        EXPECT_TRUE(IsHandedBack(*rig));
    // The source was read exactly once in full, however many drives took the data.
    EXPECT_EQ(Source().bytesRead, Source().content.size());
    EXPECT_FALSE(Source().open);
    EXPECT_TRUE(ProgressIsTrue(results));
}

// A drive that began to record while another was still formatting would run out of data, so the
// recording has to wait until the format is over.
TEST_F(MultiDrive, NoDriveWaitsInMidTrackForAnotherToFormat) {
    AddTrack(kLongTrack + 1000);
    // Each drive's buffer lasts a third of a second; the format, much longer.
    const sim::RecorderOptions paced{.bytesPerSecond = 6e6};
    const Rig formatting(m_library, BlankDisc(BdRe), paced);
    formatting.drive->SetHook([](const host::Command& command) {
        // The sleep of 1.5 s is several times what a drive's buffer can bridge, so an early start
        // would surely be seen as an underrun below.
        if (static_cast<Opcode>(command.cdb[0]) == Opcode::FormatUnit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        return std::nullopt;
    });
    const Rig plusR(m_library, BlankDisc(DvdPlusR), paced);
    const Rig minusR(m_library, BlankDisc(DvdR), paced);
    const std::vector<HRESULT> results = BurnToAll({formatting.agent, plusR.agent, minusR.agent});
    EXPECT_THAT(results, Each(S_OK));
    for (const Rig* rig : {&formatting, &plusR, &minusR}) {
        EXPECT_TRUE(HoldsSession(*rig));
        EXPECT_EQ(rig->drive->Statistics().underruns, 0u);
    }
    EXPECT_EQ(Source().bytesRead, Source().content.size());
    EXPECT_TRUE(ProgressIsTrue(results));
    // Each stage appears once and in this order: with three drives at work, the host still sees a
    // single sequence.
    EXPECT_THAT(m_progress.Stages(),
                ElementsAre(PROGRESS_FORMATTING, PROGRESS_RECORDING, PROGRESS_FINALIZING));
}

// All commands of the three drives are numbered from one counter, and the highest number of a
// calibration must be below the lowest of a write.
TEST_F(MultiDrive, EveryDriveCalibratesBeforeAnyWrites) {
    AddTrack(kLongTrack);
    const Rig slow(m_library, BlankDisc(DvdPlusR));
    const Rig minusR(m_library, BlankDisc(DvdR));
    const Rig refusing(m_library, BlankDisc(BdRe));
    refusing.drive->FailOpcode(Opcode::SendOpcInformation);
    // The order of the commands of all drives.
    std::atomic<int> sequence = 0;
    // The starting values stand for events that have not happened. The later check for at least 0
    // proves that a calibration was seen, without which the comparison would hold for nothing.
    std::atomic<int> lastCalibration = -1;
    std::atomic<int> firstWrite = INT_MAX;
    for (const Rig* rig : {&slow, &minusR, &refusing}) {
        rig->drive->SetHook([&, rig](const host::Command& command) {
            const auto opcode = static_cast<Opcode>(command.cdb[0]);
            // The delay comes before the number is taken. Drives that did not wait would write
            // during this half second and receive lower numbers than this calibration.
            if (opcode == Opcode::SendOpcInformation && rig == &slow)
                Sleep(500);
            const int number = sequence++;
            if (opcode == Opcode::SendOpcInformation)
                lastCalibration = std::max(lastCalibration.load(), number);
            if (opcode == Opcode::Write10)
                firstWrite = std::min(firstWrite.load(), number);
            return std::nullopt;
        });
    }
    EXPECT_THAT(BurnToAll({slow.agent, minusR.agent, refusing.agent}), Each(S_OK));
    for (const Rig* rig : {&slow, &minusR, &refusing})
        EXPECT_TRUE(HoldsSession(*rig));
    // Shows that the calibration really was refused, and that the burn succeeded in spite of it.
    EXPECT_EQ(refusing.drive->FaultsFired(), 1u);
    EXPECT_GE(lastCalibration, 0);
    EXPECT_LT(lastCalibration, firstWrite);
}

// The fast drive finishes while the slow one is held at a write that then fails. The progress must
// still reach 100 and the finalizing stage, because one drive did succeed.
TEST_F(MultiDrive, TellsTheEndOfADriveThatFinishedBeforeTheSlowestFailed) {
    AddTrack(6000);
    std::atomic<bool> ejected = false;
    const Rig fast(m_library, BlankDisc(DvdPlusR));
    fast.drive->SetHook([&](const host::Command& command) {
        if (static_cast<Opcode>(command.cdb[0]) == Opcode::StartStopUnit)
            ejected = true;
        return std::nullopt;
    });
    const Rig slow(m_library, BlankDisc(DvdPlusR), sim::RecorderOptions{.bytesPerSecond = 4e6});
    // Refuses write 151, the same one that the hook below holds back, so the failure cannot come
    // before the fast drive is done.
    slow.drive->FailOpcode(Opcode::Write10, 1, sim::sense::kInternalFailure, 150);
    slow.drive->SetHook([&, writes = 0](const host::Command& command) mutable {
        // The fast drive's job ends just behind its eject.
        if (static_cast<Opcode>(command.cdb[0]) == Opcode::Write10 && ++writes == 151) {
            // Waits for at most 1,000 * 10 ms = 10 s, so a fast drive that never ejects fails the
            // test instead of hanging it; the check of ejected below tells the two apart.
            for (int tries = 0; tries < 1000 && !ejected; ++tries)
                Sleep(10);
            Sleep(300);
        }
        return std::nullopt;
    });
    const std::vector<HRESULT> results = BurnToAll({fast.agent, slow.agent});
    EXPECT_THAT(results, ElementsAre(S_OK, Lt(0)));
    EXPECT_TRUE(ejected);
    EXPECT_TRUE(HoldsSession(fast));
    EXPECT_TRUE(ProgressIsTrue(results));
    EXPECT_THAT(m_progress.Stages(), ElementsAre(PROGRESS_RECORDING, PROGRESS_FINALIZING));
}

TEST_F(MultiDrive, ATimerCallThatWaitsInTheSinkHoldsUpNoDrive) {
    // As a sink that sends a message to the window of the copy's thread would, it answers a thread
    // other than a writer's, which are the threads that send drive commands, once the copy has
    // returned.
    struct WaitingSink : ProgressRecord {
        // Waits first and records afterwards, so a call that is held up is not yet in the count
        // that Calls() gives.
        HRESULT SetStage(uint32_t code) override {
            Await();
            return ProgressRecord::SetStage(code);
        }
        HRESULT SetProgress(uint32_t percent, uint32_t* cancel) override {
            Await();
            return ProgressRecord::SetProgress(percent, cancel);
        }
        void Await() {
            {
                // The lock covers the lookup only. Held during the wait below, it would block the
                // hook, and with it every drive command, and the copy could never return.
                const std::scoped_lock lock(threadsLock);
                if (writers.contains(GetCurrentThreadId()))
                    return;
            }
            waited = true;
            while (!returned)
                Sleep(5);
        }
        size_t Calls() const { return Stages().size() + Percents().size(); }

        std::mutex threadsLock;
        std::set<DWORD> writers;
        std::atomic<bool> waited = false;
        std::atomic<bool> returned = false;
    } sink;

    AddTrack(kLongTrack);
    // The timer of the closing then estimates 4 s.
    const Rig rig(m_library, BlankDisc(DvdPlusR), sim::RecorderOptions{.dvdSpeeds = {65'000}});
    // Every command registers its thread, so a writer is known from its first command on and its
    // later calls to the sink are not held up.
    rig.drive->SetHook([&](const host::Command&) {
        const std::scoped_lock lock(sink.threadsLock);
        sink.writers.insert(GetCurrentThreadId());
        return std::nullopt;
    });
    uint32_t result = 1;
    IQVDeviceBase* agent = rig.agent;
    auto copy = std::async(std::launch::async, [&] {
        return As<XOVIBurnFactoryEx3>(m_factory)->BurnToMultipleDevices(m_session, 1, &agent, &sink, 0, 0,
                                                                        &result);
    });
    // The time limit turns a copy that waits for the held call into a failed expectation instead
    // of an endless test.
    const bool ended = copy.wait_for(std::chrono::seconds(40)) == std::future_status::ready;
    EXPECT_TRUE(ended) << "the copy waits for the timer's call";
    // Has to be counted before the release below; afterwards the held call could already be
    // included.
    const size_t calls = sink.Calls();
    // Releases the held call in either case, as copy.get() would otherwise never return if the
    // copy is waiting for it.
    sink.returned = true;
    EXPECT_EQ(copy.get(), S_OK);
    EXPECT_EQ(result, 0u);
    // Without a call that really waited, the test would have shown nothing.
    EXPECT_TRUE(sink.waited);
    EXPECT_TRUE(HoldsSession(rig));
    if (!ended)
        return;

    // The call that waited ends, and none follows it.
    for (int tries = 0; tries < 500 && sink.Calls() == calls; ++tries)
        Sleep(10);
    Sleep(300);
    EXPECT_EQ(sink.Calls(), calls + 1);
}

// Both drives report S_OK for a test write and neither disc changes, but only the DVD-R drive is
// expected to take the data, to the exact size of the source.
TEST_F(MultiDrive, ADriveThatSitsOutATestDoesNotHoldUpOneThatSimulates) {
    AddTrack(kLongTrack);
    const Rig simulating(m_library, BlankDisc(DvdR));
    const Rig idle(m_library, BlankDisc(DvdRam));
    EXPECT_THAT(BurnToAll({simulating.agent, idle.agent}, BURNPARAM_TESTWRITE), Each(S_OK));
    EXPECT_EQ(simulating.drive->Statistics().bytes, Source().content.size());
    EXPECT_TRUE(simulating.drive->Disc() == BlankDisc(DvdR));
    EXPECT_TRUE(idle.drive->Disc() == BlankDisc(DvdRam));
}

TEST_F(MultiDrive, SortsOutDrivesThatCannotTakePart) {
    AddTrack(40);
    const Rig good(m_library, BlankDisc(DvdPlusR));
    const Rig cd(m_library, BlankDisc(CdR));
    const Rig held(m_library, BlankDisc(DvdPlusR));
    Require(held.agent->Open());
    // The results follow the order of the list: opened by somebody else, no device, good, a CD,
    // and the good drive a second time, which is busy because the same call already uses it.
    EXPECT_THAT(BurnToAll({held.agent, nullptr, good.agent, cd.agent, good.agent}),
                ElementsAre(E_DEVICE_BUSY, E_INVALIDARG, S_OK, E_NOTIMPL, E_DEVICE_BUSY));
    EXPECT_TRUE(HoldsSession(good));
    EXPECT_TRUE(cd.IsIdle());
    // A refused drive must be left as it was found; closing it would take it away from whoever
    // opened it.
    EXPECT_TRUE(held.agent->IsOpen());
    held.agent->Close();

    uint32_t result = 7;
    IQVDeviceBase* agent = good.agent;
    const auto factory = As<XOVIBurnFactoryEx3>(m_factory);
    // An empty list and a null session are refused for the call as a whole, so result keeps its 7.
    EXPECT_EQ(factory->BurnToMultipleDevices(m_session, 0, &agent, nullptr, 0, 0, &result), E_INVALIDARG);
    EXPECT_EQ(factory->BurnToMultipleDevices(nullptr, 1, &agent, nullptr, 0, 0, &result), E_INVALIDARG);
    EXPECT_EQ(result, 7u);
}

// An error in the source reaches both drives alike, even in the last block, when nearly all of the
// track has been recorded.
TEST_F(MultiDrive, ABadSessionFailsEveryDrive) {
    AddTrack(kLongTrack);
    Source().breaksAt = (kLongTrack - 1) * kBlock;
    Source().resultAtBreak = E_READ_FAILED;
    const Rig first(m_library, BlankDisc(DvdRam), sim::RecorderOptions{.discard = true});
    const Rig second(m_library, BlankDisc(DvdRam), sim::RecorderOptions{.discard = true});
    EXPECT_THAT(BurnToAll({first.agent, second.agent}), Each(E_READ_FAILED));

    AddTrack(1);
    first.drive->Reload();
    second.drive->Reload();
    // The first source is still broken, yet the answer is E_FAIL: a second track does not suit a
    // DVD-RAM, and that is found before anything is read.
    EXPECT_THAT(BurnToAll({first.agent, second.agent}), Each(E_FAIL));
}

// Holds one call at its first write, runs a second call from start to end, and checks that the
// first is still going and completes afterwards.
TEST_F(MultiDrive, OneCallDoesNotEndAnother) {
    AddTrack(40);
    const Rig slow(m_library, BlankDisc(DvdPlusR));
    std::promise<void> writing, resume;
    slow.drive->SetHook([&, first = true](const host::Command& command) mutable {
        // The exchange lets only the first write through to the promise; setting the value or
        // fetching the future a second time would throw.
        if (static_cast<Opcode>(command.cdb[0]) == Opcode::Write10 && std::exchange(first, false)) {
            writing.set_value();
            resume.get_future().wait();
        }
        return std::nullopt;
    });
    auto slowCall = std::async(std::launch::async, [&] { return BurnToAll({slow.agent}); });
    writing.get_future().wait();

    IQVTrackMgr* other = nullptr;
    IQVTrack* track = nullptr;
    MemorySource source(Noise(kBlock));
    // Makes its own session through the same factory. NewSession would replace the factory,
    // session and sources that the held call is still using.
    Require(As<XOVIBurnDataMgr>(m_factory)->CreateBurnData(&other));
    Require(other->CreateTrack(&track));
    Require(track->SetDataSource(&source));
    Rig quick(m_library, BlankDisc(DvdPlusR));
    uint32_t result = 1;
    As<XOVIBurnFactoryEx3>(m_factory)->BurnToMultipleDevices(other, 1, &quick.agent, nullptr, 0, 0, &result);
    // The source is a local object, so the track is detached from it before it goes out of scope.
    track->SetDataSource(nullptr);
    EXPECT_EQ(result, 0u);
    // A timeout is the wanted answer: the end of the quick call has not ended the slow one.
    EXPECT_EQ(slowCall.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);

    resume.set_value();
    EXPECT_THAT(slowCall.get(), ElementsAre(S_OK));
    EXPECT_TRUE(HoldsSession(slow));
}

} // namespace
} // namespace tessaly::test
