/*
 * Makes burns go wrong and checks three things: the error returned, how far the disc was written,
 * and that the drive and sources are handed back. The CdRefusal tests deal mostly with conditions
 * that must stop a burn before its first Write10, the CdFailure tests with sources and commands
 * that fail on the way. FailOpcode plans the faults: after `skip` commands of an opcode have
 * passed, the next `times` are refused. Many results differ by mode, because a refused
 * session-at-once attempt may fall back to another procedure while a failed write may not.
 */
#include "system/cd/cd_fixture.h"

#include "support/tactful_device.h"
#include "tessaly/cd_text.h"

#include <cstdio>
#include <future>

namespace tessaly::test {
namespace {

/// The burn's result; when it takes longer than `bound` the process ends, saying why, as a writer that
/// waits out its own patience would otherwise be stopped only by the test runner, minutes later.
HRESULT BurnWithin(CdBench& bench, std::chrono::seconds bound, const std::string& what) {
    // The future has to be taken before the task is moved into the thread. A detached thread is
    // used because the future of std::async would wait for the burn in its destructor, and the
    // time limit would have no effect.
    std::packaged_task<HRESULT()> burn([&bench] { return bench.Burn(); });
    std::future<HRESULT> result = burn.get_future();
    std::thread(std::move(burn)).detach();
    if (result.wait_for(bound) == std::future_status::ready)
        return result.get();
    std::fprintf(stderr, "%s: the burn has not returned after %lld s\n", what.c_str(),
                 static_cast<long long>(bound.count()));
    std::fflush(stderr);
    // The burn thread still uses `bench`, so returning, which would let the caller destroy it, is
    // not possible. _Exit runs no destructors; stderr is flushed first so that the message gets
    // out.
    std::_Exit(EXIT_FAILURE);
}

TEST(CdRefusal, ComesBeforeAnythingIsWritten) {
    const struct {
        Mode mode;
        Medium disc;
        uint32_t blocks;
        HRESULT result;
    } rows[] = {
        {Mode::Tao, UsedDisc(Closure::Finalized), 10, E_DISC_NOT_APPENDABLE},
        {Mode::Dao, UsedDisc(Closure::OpenSession), 10, E_SESSION_NOT_APPENDABLE},
        {Mode::Tao, sim::BlankDisc(CdR), 0, E_WRITE_FAILED},
        {Mode::Dao, sim::BlankDisc(CdR), 0, E_FAIL},
        {Mode::Raw, sim::BlankDisc(CdR), 0, E_FAIL},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(&row - rows);
        CdBench bench(row.mode, row.disc);
        bench.AddSource(BLOCKTYPE_MODE1, row.blocks);
        EXPECT_EQ(bench.Burn(), row.result);
        // Compares the whole disc with the one inserted, so even a session closed without any data
        // would show.
        EXPECT_TRUE(bench.Disc() == row.disc);
        EXPECT_TRUE(bench.IsHandedBack());
    }
}

TEST(CdRefusal, NeedsASessionWithTracksAndADriveThatIsFree) {
    CdBench bench(Mode::Tao);
    EXPECT_EQ(bench.factory->Burn(nullptr, bench.rig.agent, nullptr, 0, 0), E_INVALIDARG);
    EXPECT_EQ(bench.factory->Burn(bench.session, nullptr, nullptr, 0, 0), E_INVALIDARG);
    // The bench has no tracks yet, which gives a different error from a missing session.
    EXPECT_EQ(bench.Burn(), E_FAIL);

    bench.AddSource(BLOCKTYPE_MODE1, 10);
    // A device that the host has opened counts as busy, and the refused burn must leave it open.
    bench.rig.agent->Open();
    EXPECT_EQ(bench.Burn(), E_DEVICE_BUSY);
    EXPECT_TRUE(bench.rig.agent->IsOpen());
    bench.rig.agent->Close();

    // Another job's mark stays, and so do its write parameters.
    bench.rig.Agent<IQVDeviceBase5>()->Ex_CheckAndSetDeviceBusyState();
    // The count of ModeSelect10 below is to cover this burn alone.
    bench.Drive().ClearLog();
    EXPECT_TRUE(FAILED(bench.Burn(BURNPARAM_TESTWRITE)));
    EXPECT_EQ(bench.Drive().Count(Opcode::ModeSelect10), 0u);
    EXPECT_FALSE(bench.rig.IsIdle());
    bench.rig.Agent<IQVDeviceBase5>()->Ex_ClearDeviceBusyState();
}

// The first track still starts at LBA 0 and its pregap grows backwards from 75 to 150 blocks. Only
// the layout changes: the host reads back its own 75 afterwards.
TEST(CdRefusal, AFirstPregapShorterThanTwoSecondsIsLengthened) {
    for (const Mode mode : kMainModes) {
        SCOPED_TRACE(NameOf(mode));
        CdBench bench(mode);
        bench.AddSource(BLOCKTYPE_AUDIO, 300);
        bench.Track(0).SetPregap(75);
        ASSERT_EQ(bench.Burn(), S_OK) << bench.Drive().Refusals();
        EXPECT_EQ(std::tuple(bench.Disc().tracks.at(0).start, bench.Disc().tracks.at(0).pregap),
                  std::tuple(0, 150));
        EXPECT_TRUE(bench.HoldsSession());
        EXPECT_EQ(bench.Track(0).GetPregap(), 75u);
    }
}

TEST(CdRefusal, Mode0SectorsCannotHoldData) {
    for (const Mode mode : kMainModes) {
        SCOPED_TRACE(NameOf(mode));
        CdBench bench(mode);
        bench.AddSource(BLOCKTYPE_MODE1, 20);
        // One byte that is not zero, the very last of the session. The disc must stay blank
        // although the first track is good, so the Mode 0 data has to be checked before any track
        // is written.
        bench.AddSource(BLOCKTYPE_MODE0, 20).content.back() = 1;
        EXPECT_EQ(bench.Burn(), E_BLOCK_SIZE);
        EXPECT_TRUE(bench.Disc().IsBlank());
        EXPECT_TRUE(bench.IsHandedBack());
    }
}

TEST(CdRefusal, TextThatTheLeadInCannotCarryFailsTheBurn) {
    for (const Mode mode : {Mode::Dao, Mode::Raw}) {
        SCOPED_TRACE(NameOf(mode));
        CdBench bench(mode);
        bench.AddSource(BLOCKTYPE_AUDIO, 20);
        // Adds one pack to the message below. Its 253 * 12 = 3036 characters and a closing zero
        // fill 254 packs of 12 bytes; with the title's pack and the three of size information that
        // makes 258, and sequence numbers end at 255.
        bench.AddTitles({"Disc"});
        // More packs than a block's sequence numbers can count.
        Require(bench.session->SetCDTextItem(0, MESSAGE, 0, std::string(253 * 12, 'x').c_str()));
        EXPECT_EQ(bench.Burn(), E_FAIL);
        // One attempt in Dao means that no fallback dropped the text to save the burn. Raw writing
        // has no entry in Attempts().
        EXPECT_EQ(bench.Attempts().size(), mode == Mode::Raw ? 0u : 1u);
        EXPECT_EQ(bench.Drive().Count(Opcode::Write10), 0u);
        EXPECT_TRUE(bench.Disc().IsBlank());
        EXPECT_TRUE(bench.IsHandedBack());
    }
}

TEST(CdRefusal, AUsedDiscIsNeverWrittenFromItsStart) {
    for (const Mode mode : kMainModes) {
        SCOPED_TRACE(NameOf(mode));
        const Medium before = UsedDisc(Closure::Appendable);
        CdBench bench(mode, before);
        bench.AddSource(BLOCKTYPE_MODE1, 10);
        // Track-at-once learns from this command where to write, so it must give up and not assume
        // block 0.
        bench.Drive().FailOpcode(Opcode::ReadTrackInformation);
        const HRESULT result = bench.Burn();
        // A session written at once takes its place from the disc's table of contents.
        if (mode != Mode::Tao) {
            ASSERT_EQ(result, S_OK) << bench.Drive().Refusals();
            // The first session's lead-out takes 6750 blocks, the next lead-in 4500 and the pregap
            // 150, so the new track starts 11,400 blocks after the old lead-out began.
            EXPECT_EQ(bench.Disc().tracks.at(1).start, before.sessions[0].leadOut + 6750 + 4500 + 150);
            continue;
        }
        EXPECT_EQ(result, E_TRACK_INFO);
        EXPECT_EQ(bench.Drive().Count(Opcode::Write10), 0u);
    }
}

TEST(CdRefusal, ASessionPastTheLastPossibleLeadOutIsNeverStarted) {
    // The lead-out may begin at the last block at the latest: 300 blocks, a pause and 300 more.
    for (const Medium& disc : {sim::BlankDisc(CdR), UsedDisc(Closure::Appendable)}) {
        for (const Mode mode : kMainModes) {
            // `room` is the number of blocks the disc is short of. On a blank disc 0 gives a
            // capacity of 400,600, just what 300 + 400,000 + 300 blocks need, and 1 gives 400,599.
            for (const int32_t room : {0, 1}) {
                SCOPED_TRACE(testing::Message() << NameOf(mode) << " room " << room);
                Medium small = disc;
                const int32_t start = small.IsBlank() ? 0 : small.tracks.back().End() + 11'250 + 150;
                small.capacity = start + 600 + 400'000 - room;
                CdBench bench(mode, small);
                bench.AddSource(BLOCKTYPE_AUDIO, 300);
                bench.AddSource(BLOCKTYPE_AUDIO, 300);
                // Makes the session nearly as long as the disc without sources of that size.
                bench.Track(1).SetPregap(400'000);
                // The session that just fits is burned on the blank disc only; for the used disc
                // this round checks nothing.
                if (room == 0) {
                    if (small.IsBlank()) {
                        EXPECT_EQ(bench.Burn(), S_OK) << bench.Drive().Refusals();
                    }
                    continue;
                }
                EXPECT_EQ(bench.Burn(), E_DISC_SPACE);
                EXPECT_EQ(bench.Drive().Count(Opcode::Write10), 0u);
                EXPECT_TRUE(bench.Disc() == small);
                EXPECT_TRUE(bench.IsHandedBack());
            }
        }
    }
}

TEST(CdFailure, ASourceThatFailsOrEndsEarlyFailsTheBurn) {
    for (const Mode mode : kMainModes) {
        for (const HRESULT atBreak : {E_READ_FAILED, S_OK}) {
            SCOPED_TRACE(NameOf(mode));
            CdBench bench(mode);
            bench.AddSource(BLOCKTYPE_AUDIO, 20);
            MemorySource& source = bench.AddSource(BLOCKTYPE_AUDIO, 200);
            // The break comes 1000 bytes into the last of 200 blocks, so most of the track has
            // been read by then.
            source.breaksAt = 199 * 2352 + 1000;
            source.resultAtBreak = atBreak;
            // A source that ends early reports S_OK, so the burn has to notice the short count
            // itself and return E_FILE_READ. An error of the source's own is passed on as it is.
            EXPECT_EQ(bench.Burn(), FAILED(atBreak) ? atBreak : E_FILE_READ);
            EXPECT_TRUE(bench.Disc().sessions.empty());
            EXPECT_TRUE(bench.IsHandedBack());
        }
    }
}

TEST(CdFailure, ASourceThatFailsWakesTheWriterAtOnce) {
    using namespace std::chrono_literals;
    // These read ahead on a thread of their own, while the writer waits up to 12 minutes for a block.
    for (const Mode mode : {Mode::Dao, Mode::Raw}) {
        for (const auto readTime : {0ms, 100ms}) {
            SCOPED_TRACE(testing::Message() << NameOf(mode) << " " << readTime.count());
            CdBench bench(mode);
            MemorySource& source = bench.AddSource(BLOCKTYPE_AUDIO, 300);
            // A slow source fails at its third read, when the writer has long run dry.
            source.breaksAt = readTime == 0ms ? 0 : 2 * 27 * 2352;
            source.resultAtBreak = E_READ_FAILED;
            // Each read takes this long, so the slow source fails after about 0.3 seconds, far
            // inside the limit of 20.
            source.readTime = readTime;
            const std::string what =
                std::string(NameOf(mode)) + " " + std::to_string(readTime.count()) + " ms";
            EXPECT_EQ(BurnWithin(bench, 20s, what), E_READ_FAILED);
            EXPECT_TRUE(bench.IsHandedBack());
        }
    }
}

TEST(CdFailure, ASourceThatOutgrowsItsCueSheetFailsTheBurn) {
    CdBench bench(Mode::Dao);
    MemorySource& source = bench.AddSource(BLOCKTYPE_MODE1, 20);
    // Runs when the drive is offered the cue sheet, which was made for 20 blocks. The source then
    // grows by one block before it is read. The sheet itself is accepted, so the failure can only
    // come from the source.
    bench.Drive().Options().acceptsCueSheet = [&](sim::ByteSpan) {
        source.content.resize(21 * 2048);
        return true;
    };
    EXPECT_EQ(bench.Burn(), E_FILE_READ);
}

TEST(CdFailure, TrackAtOnceDoesNotCutASectorToTheOtherForm) {
    CdBench bench(Mode::Tao);
    // The track is added as whole Mode 2 sectors, and then its source claims Form 1. The burn must
    // refuse the mismatch.
    bench.AddSource(BLOCKTYPE_MODE2_RAW, 20).blockType = BLOCKTYPE_MODE2_FORM1;
    EXPECT_EQ(bench.Burn(), E_BLOCK_SIZE);
}

// Counted from 0, raw writes 0 to 441 are the lead-in, 442 to 459 the program and 460 to 719 the
// lead-out, so 0, 445 and 719 hit one of each. In Tao 300 blocks take 12 writes of up to 27, and
// skipping 11 hits the last, of 3 blocks.
TEST(CdFailure, ARefusedWriteAnywhereFailsTheBurnEvenWhenTheDeviceNamesNoError) {
    // In raw mode 442 writes make the lead-in, 18 the program and 260 the lead-out.
    const std::pair<Mode, size_t> rows[] = {{Mode::Tao, 0},  {Mode::Tao, 11},  {Mode::SaoWithGapData, 2},
                                            {Mode::Sao, 11}, {Mode::Dao, 0},   {Mode::Dao, 20},
                                            {Mode::Raw, 0},  {Mode::Raw, 445}, {Mode::Raw, 719}};
    for (const auto& [mode, skip] : rows) {
        SCOPED_TRACE(testing::Message() << NameOf(mode) << " after " << skip);
        CdBench bench(mode);
        bench.AddSource(BLOCKTYPE_AUDIO, 300);
        if (mode == Mode::Dao)
            bench.AddTitles({"Disc"});
        TactfulDevice device(bench.factory, bench.rig);
        bench.Drive().FailOpcode(Opcode::Write10, 1, sim::sense::kWriteError, skip);
        EXPECT_EQ(bench.factory->Burn(bench.session, device.agent, nullptr, 0, 0), E_WRITE_FAILED);
        EXPECT_FALSE(device.IsOpen());
        // Only one write is refused, so a second try would succeed; the count shows that none was
        // made and that nothing was written after the refusal.
        EXPECT_EQ(bench.Drive().Count(Opcode::Write10), skip + 1);
        EXPECT_TRUE(bench.IsHandedBack());
    }
}

TEST(CdFailure, ARefusedWritePageIsARefusalEvenWhenTheDeviceNamesNoError) {
    for (const bool refusesEveryPage : {false, true}) {
        SCOPED_TRACE(refusesEveryPage);
        CdBench bench(Mode::Dao);
        bench.AddSource(BLOCKTYPE_AUDIO, 300);
        TactfulDevice device(bench.factory, bench.rig);
        if (refusesEveryPage)
            bench.Drive().FailOpcode(Opcode::ModeSelect10, sim::kForGood);
        else
            bench.Drive().Options().refusedWriteTypes = {WriteType::SessionAtOnce, WriteType::Raw};
        const HRESULT result = bench.factory->Burn(bench.session, device.agent, nullptr, 0, 0);
        if (refusesEveryPage) {
            EXPECT_TRUE(FAILED(result));
            EXPECT_EQ(bench.Drive().Count(Opcode::Write10), 0u);
        } else {
            EXPECT_EQ(result, S_OK);
            EXPECT_EQ(bench.Attempts().back(), "TAO");
            EXPECT_TRUE(bench.HoldsSession());
        }
        EXPECT_TRUE(bench.IsHandedBack());
    }
}

TEST(CdFailure, FlushesClosesAndTheEjectSayWhenTheyAreRefused) {
    constexpr uint32_t kStrict = BURNOPTION_FAIL_ON_FLUSH | BURNOPTION_FAIL_ON_CDTEXT;
    const struct {
        Mode mode;
        Opcode opcode;
        // Lets earlier commands of the same opcode pass. In Tao, 1 passes the close of the only
        // track and hits that of the session.
        size_t skip;
        // One refused close or eject is made good by a second try, so those rows expect S_OK with
        // 1 and an error with 2.
        size_t times;
        HRESULT result;
        // Rows that replace this leave out one of the two flags and expect S_OK although that very
        // step is refused.
        uint32_t options = kStrict;
    } rows[] = {
        {Mode::Tao, Opcode::SynchronizeCache, 0, 1, E_FLUSH_CACHE_FAILED},
        {Mode::Sao, Opcode::SynchronizeCache, 1, 1, E_FLUSH_CACHE_FAILED}, // after a refused attempt
        {Mode::Dao, Opcode::SynchronizeCache, 0, 1, E_FLUSH_CACHE_FAILED},
        {Mode::Raw, Opcode::SynchronizeCache, 0, 1, E_FLUSH_CACHE_FAILED},
        {Mode::Tao, Opcode::SynchronizeCache, 0, 2, S_OK, BURNOPTION_FAIL_ON_CDTEXT},
        {Mode::Dao, Opcode::Write10, 0, 1, S_OK, BURNOPTION_FAIL_ON_FLUSH},
        {Mode::Tao, Opcode::CloseTrackSession, 0, 1, S_OK},
        {Mode::Tao, Opcode::CloseTrackSession, 0, 2, E_CLOSE_TRACK_FAILED},
        {Mode::Tao, Opcode::CloseTrackSession, 1, 1, S_OK},
        {Mode::Tao, Opcode::CloseTrackSession, 1, 2, E_CLOSE_SESSION_FAILED},
        {Mode::Dao, Opcode::SendOpcInformation, 0, 1, S_OK},
        {Mode::Dao, Opcode::StartStopUnit, 0, 1, S_OK},
        {Mode::Dao, Opcode::StartStopUnit, 0, 2, E_DEVICE_NOT_READY},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(&row - rows);
        CdBench bench(row.mode);
        bench.AddSource(BLOCKTYPE_AUDIO, 20);
        bench.AddTitles({"Disc"});
        bench.rig.Agent<IQVDeviceAction>()->SetActionValue(row.options);
        bench.Drive().FailOpcode(row.opcode, row.times, sim::sense::kInternalFailure, row.skip);
        EXPECT_EQ(bench.Burn(), row.result) << bench.Drive().Refusals();
        // Without this a row that expects S_OK would also pass if its fault had never been
        // reached.
        EXPECT_EQ(bench.Drive().FaultsFired(), row.times);
        // A burn that reports success must have left the full session, and just one; for a failed
        // one the disc is not looked at.
        EXPECT_TRUE(FAILED(row.result) || (bench.HoldsSession() && bench.Disc().sessions.size() == 1));
        EXPECT_TRUE(bench.IsHandedBack());
    }
}

} // namespace
} // namespace tessaly::test
