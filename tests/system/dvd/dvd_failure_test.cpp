/*
 * Burns sessions to simulated drives under conditions that make a burn fail, and checks the
 * returned code, the commands the drive saw and the state of the disc. A test fills the session
 * with AddTrack, builds a Rig around a medium, arms the fault and then burns; faults, hooks and
 * tampering have to be in place before the burn starts. The fixture's constructor makes the first
 * session, so a test calls NewSession only where its rows need different tracks, and otherwise
 * burns one session to a fresh Rig per row. IsHandedBack then shows that a failure did not leave
 * the drive locked, recording or in use.
 */
#include "dvd_fixture.h"

#include "support/resets.h"
#include "support/tactful_device.h"

namespace tessaly::test {
namespace {

using sim::BlankDisc;
using DvdFailure = DvdTest;

// Each row pairs a disc with a session that cannot go onto it and expects the refusal to come
// before anything changes. The E_DISC_SPACE rows are about room or a disc already in use; the
// E_FAIL rows have no track, a block type other than Mode 1, or two tracks for a rewritable disc.
TEST_F(DvdFailure, RefusesAnUnfitDiscOrSessionAndLeavesTheDiscAlone) {
    const Bytes old = Noise(16 * kBlock, 99);
    const struct {
        Medium disc;
        uint32_t flags;
        HRESULT result;
        uint32_t tracks = 1;
        uint32_t blockType = BLOCKTYPE_MODE1;
    } cases[] = {
        {sim::DataDisc(DvdPlusR, old), 0, E_DISC_SPACE},
        {sim::DataDisc(DvdRom, old), 0, E_DISC_SPACE},
        {sim::DataDisc(DvdR, old, sim::Closure::Appendable), BURNPARAM_KEEPDISCOPEN, E_DISC_SPACE},
        {sim::DataDisc(DvdR, old, sim::Closure::Appendable), 0, E_DISC_SPACE, 2},
        {sim::DataDisc(DvdRam, old), BURNPARAM_REFORMATDISC, E_DISC_SPACE},
        {BlankDisc(DvdPlusRw, 32), 0, E_DISC_SPACE},
        {BlankDisc(DvdR, 32), 0, E_DISC_SPACE},
        {BlankDisc(DvdR, 32), BURNPARAM_KEEPDISCOPEN, E_DISC_SPACE},
        {BlankDisc(DvdR, 64), 0, E_DISC_SPACE, 2},
        {BlankDisc(DvdPlusR, 32), 0, E_DISC_SPACE},
        {BlankDisc(BdR, 32), 0, E_DISC_SPACE},
        {BlankDisc(HdDvdR, 32), 0, E_DISC_SPACE},
        {BlankDisc(DvdPlusR), 0, E_FAIL, 0},
        {BlankDisc(DvdPlusR), 0, E_FAIL, 1, BLOCKTYPE_AUDIO},
        {sim::DataDisc(BdRe, old), BURNPARAM_REFORMATDISC, E_FAIL, 2},
        {sim::DataDisc(HdDvdRw, old), 0, E_FAIL, 1, BLOCKTYPE_MODE2},
    };
    // Rows are told apart in a failure message by their index, which is the distance of the row
    // from the start of the array.
    for (const auto& each : cases) {
        SCOPED_TRACE(&each - cases);
        NewSession();
        // With no track the body never runs, which also keeps Source() from calling back() on an
        // empty deque. A 40-block track is already too long for the 32-block discs; two of them
        // take 48 + 16 + 48 = 112 blocks on a DVD-R, more than the 64 offered.
        for (uint32_t index = 0; index < each.tracks; ++index) {
            AddTrack(40);
            Source().blockType = each.blockType;
        }
        const Rig rig(m_library, each.disc);
        EXPECT_EQ(Burn(rig, each.flags), each.result);
        // The whole medium is compared with the row's own copy, so a changed format state or an
        // extra track would show as well as changed data.
        EXPECT_TRUE(rig.drive->Disc() == each.disc);
        EXPECT_TRUE(IsHandedBack(rig));
    }
}

// Capacities sit exactly on the limit or just below what is needed. On a DVD, {40, 40} rounds to
// 48 + 16 + 48 = 112 blocks: 112 fits and 96 does not, although the tracks hold only 80. {48, 49}
// needs 48 + 16 + 64 = 128. On a BD or HD DVD {40, 40} becomes 64 + 64 = 128 with no link, and
// {64, 65} becomes 64 + 96 = 160.
TEST_F(DvdFailure, ASessionFitsOnlyWhenWhatTheDiscReservesForItFits) {
    // A track takes whole ECC blocks, of 16 blocks on a DVD and 32 on a BD or HD DVD; on a DVD the
    // link to the next track takes one ECC block more.
    const struct {
        sim::MediumKind kind;
        std::vector<uint32_t> tracks;
        int32_t capacity;
        HRESULT result;
        uint32_t flags = 0;
    } cases[] = {
        {DvdPlusR, {40, 40}, 112, S_OK},
        {DvdPlusR, {40, 40}, 96, E_DISC_SPACE},
        {DvdPlusR, {48, 49}, 112, E_DISC_SPACE},
        {DvdPlusR, {96}, 96, S_OK},
        {DvdPlusR, {97}, 96, E_DISC_SPACE},
        {DvdR, {40, 40}, 112, S_OK},
        {DvdR, {40, 40}, 80, E_DISC_SPACE},
        {DvdR, {48, 49}, 112, E_DISC_SPACE},
        {DvdR, {96}, 96, S_OK},
        {DvdR, {97}, 96, E_DISC_SPACE},
        {DvdR, {96}, 96, S_OK, BURNPARAM_KEEPDISCOPEN},
        {DvdR, {89}, 96, S_OK, BURNPARAM_KEEPDISCOPEN},
        {DvdR, {97}, 96, E_DISC_SPACE, BURNPARAM_KEEPDISCOPEN},
        {BdR, {40, 40}, 128, S_OK},
        {BdR, {40, 40}, 96, E_DISC_SPACE},
        {BdR, {64, 65}, 128, E_DISC_SPACE},
        {BdR, {128}, 128, S_OK},
        {BdR, {129}, 128, E_DISC_SPACE},
        {HdDvdR, {40, 40}, 128, S_OK},
        {HdDvdR, {40, 40}, 80, E_DISC_SPACE},
        {HdDvdR, {64, 65}, 128, E_DISC_SPACE},
        {HdDvdR, {128}, 128, S_OK},
        {HdDvdR, {129}, 128, E_DISC_SPACE},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(testing::Message() << &each - cases << ": " << testing::PrintToString(each.tracks));
        NewSession();
        for (const uint32_t blocks : each.tracks)
            AddTrack(blocks);
        // Kept aside so that a refused burn can be compared with the untouched disc, and so that
        // both runs start from the same blank.
        const Medium blank = BlankDisc(each.kind, each.capacity);
        // A copy records a single track through the same check.
        const size_t runs = each.tracks.size() == 1 ? 2 : 1;
        // Run 0 goes through Burn, run 1 through BurnToAll with a single drive, whose only result
        // is front(). Each run needs its own Rig, because a successful first run fills the disc.
        for (size_t run = 0; run < runs; ++run) {
            const Rig rig(m_library, blank);
            EXPECT_EQ(run == 0 ? Burn(rig, each.flags) : BurnToAll({rig.agent}, each.flags).front(),
                      each.result)
                << rig.drive->Refusals();
            if (SUCCEEDED(each.result)) {
                EXPECT_TRUE(HoldsSession(rig));
            } else {
                // A refusal has to come from the calculation, before the first write; a drive
                // running out of room halfway would also report an error but spoil the disc.
                EXPECT_EQ(rig.drive->Count(Opcode::Write10), 0u);
                EXPECT_TRUE(rig.drive->Disc() == blank);
            }
            EXPECT_TRUE(IsHandedBack(rig));
        }
    }
}

// Covers an empty drive and a drive that another job has marked busy.
TEST_F(DvdFailure, NeedsADiscAndADriveThatNobodyElseHas) {
    AddTrack(40);
    EXPECT_EQ(Burn(Rig(m_library)), E_NO_DISC);

    const Rig rig(m_library, BlankDisc(DvdPlusR));
    const auto mark = As<IQVDeviceBase5>(rig.device);
    // Plays the part of the other job: the mark is set before the burn and stays set throughout
    // it.
    Require(mark->Ex_CheckAndSetDeviceBusyState());
    EXPECT_TRUE(FAILED(Burn(rig)));
    // The call both tests and sets, so it can fail only while the first mark still stands. Success
    // would mean that the refused burn had cleared a mark it did not own.
    EXPECT_TRUE(FAILED(mark->Ex_CheckAndSetDeviceBusyState())) << "the other job's mark was cleared";
    mark->Ex_ClearDeviceBusyState();
    EXPECT_TRUE(rig.drive->Disc().IsBlank());
}

// Shows which refused commands are made good by a retry and which end the burn, and with what
// code. On a DVD+R, one refusal of CloseTrackSession is survived and two in a row are not; on a
// DVD-R kept open, a single one is enough to fail.
TEST_F(DvdFailure, ARefusedCommandFailsTheBurnUnlessItsRetryHelps) {
    constexpr size_t kAlways = sim::kForGood;
    const struct {
        sim::MediumKind kind;
        uint32_t flags;
        Opcode opcode;
        // The drive lets this many commands of the opcode pass before it starts refusing. With
        // CloseTrackSession, 0 hits the first close and 1 the second, which is why the DVD+R rows
        // expect a track error for the one and a session error for the other.
        size_t skip;
        size_t times;
        /// Empty for the device's own error.
        std::optional<HRESULT> result;
    } cases[] = {
        {DvdPlusR, 0, Opcode::Write10, 1, 1, {}},
        {DvdRam, 0, Opcode::Write10, 2, 1, {}},
        {DvdR, 0, Opcode::SynchronizeCache, 0, kAlways, E_FLUSH_CACHE_FAILED},
        {DvdR, BURNPARAM_KEEPDISCOPEN, Opcode::ReserveTrack, 0, 1, E_WRITE_FAILED},
        {DvdR, BURNPARAM_KEEPDISCOPEN, Opcode::CloseTrackSession, 0, 1, E_CLOSE_TRACK_FAILED},
        {DvdR, BURNPARAM_KEEPDISCOPEN, Opcode::CloseTrackSession, 1, 1, E_CLOSE_SESSION_FAILED},
        {DvdR, BURNPARAM_OPENSESSION, Opcode::CloseTrackSession, 1, 1, E_WRITE_FAILED},
        {DvdPlusR, 0, Opcode::CloseTrackSession, 0, 1, S_OK},
        {DvdPlusR, 0, Opcode::CloseTrackSession, 0, 2, E_CLOSE_TRACK_FAILED},
        {DvdPlusR, 0, Opcode::CloseTrackSession, 1, 1, S_OK},
        {DvdPlusR, 0, Opcode::CloseTrackSession, 1, 2, E_CLOSE_SESSION_FAILED},
        {DvdPlusR, 0, Opcode::StartStopUnit, 0, 2, E_DEVICE_NOT_READY},
        {DvdPlusRw, 0, Opcode::CloseTrackSession, 0, 1, E_CLOSE_SESSION_FAILED},
        {DvdPlusRw, 0, Opcode::FormatUnit, 0, 1, {}},
        {DvdRwRestricted, BURNPARAM_REFORMATDISC, Opcode::FormatUnit, 0, 1, E_FAIL},
        {BdRe, 0, Opcode::FormatUnit, 0, 1, {}},
    };
    // Long enough to take several writes, since the DVD-RAM row lets two pass and refuses the
    // third. In a single-write track that fault would never fire and the burn would succeed.
    AddTrack(70);
    for (const auto& each : cases) {
        SCOPED_TRACE(&each - cases);
        const Rig rig(m_library, BlankDisc(each.kind));
        rig.drive->FailOpcode(each.opcode, each.times, sim::sense::kInternalFailure, each.skip);
        const HRESULT result = Burn(rig, each.flags);
        // A row with a code demands exactly that code; a row without one accepts any failure,
        // because the error is then the one the device reports.
        EXPECT_TRUE(each.result ? result == *each.result : FAILED(result)) << std::hex << result;
        if (SUCCEEDED(result)) {
            // The rows that expect success are DVD+R burns without flags, so a finalized disc is
            // the one right ending for them.
            EXPECT_EQ(EndingOf(rig.drive->Disc()), Ending::Finalized);
        }
        // Asks for less than IsHandedBack, which would also require that the drive is no longer
        // recording.
        EXPECT_FALSE(rig.drive->IsLocked());
        EXPECT_TRUE(rig.IsIdle());
    }
}

// The burn goes through the TactfulDevice wrapped around the rig, so it calls the factory directly
// instead of Burn, which would pass the rig's own agent. The writer has to report E_WRITE_FAILED
// by itself.
TEST_F(DvdFailure, ARefusedWriteFailsEvenWhenTheDeviceNamesNoError) {
    AddTrack(70);
    for (const sim::MediumKind kind : {DvdRam, DvdR, DvdPlusR, DvdPlusRw, DvdRwRestricted, BdRe}) {
        const Rig rig(m_library, BlankDisc(kind));
        const TactfulDevice device(m_factory, rig);
        rig.drive->FailOpcode(Opcode::Write10, 1, sim::sense::kWriteError, 1);
        EXPECT_EQ(m_factory->Burn(m_session, device.agent, nullptr, 0, 0), E_WRITE_FAILED);
        // One write passes, the next is refused, and none may follow. Refused commands are counted
        // too, hence 2 and not 1.
        EXPECT_EQ(rig.drive->Count(Opcode::Write10), 2u);
        EXPECT_TRUE(IsHandedBack(rig));
    }
}

// The drive accepts the writes before the reset and may lose them afterwards, so the burn must not
// report success merely because later commands work again.
TEST_F(DvdFailure, AResetBetweenTheWritesFailsTheBurn) {
    AddTrack(kLongTrack);
    for (const sim::MediumKind kind : {DvdPlusRw, DvdRam, BdRe, DvdPlusR}) {
        SCOPED_TRACE(static_cast<int>(kind));
        const Rig rig(m_library, BlankDisc(kind));
        // The blocks of the first writes are still in the drive's cache when it resets.
        rig.drive->SetHook([&rig, writes = 0](const host::Command& command) mutable {
            // The counter lives in the lambda and starts at 0 for each rig. It is raised only for
            // Write10, as the opcode is tested first, so other commands in between do not shift
            // the reset away from the third write.
            if (static_cast<Opcode>(command.cdb[0]) == Opcode::Write10 && ++writes == 3)
                rig.drive->PowerOnReset();
            return std::optional<host::Reply>();
        });
        EXPECT_EQ(Burn(rig), E_WRITE_FAILED);
        EXPECT_TRUE(IsHandedBack(rig));
    }
}

// Both outcomes are allowed here, but a reported success must be true: the disc then has to hold
// the data and end as it does after an undisturbed burn.
TEST_F(DvdFailure, AResetDuringAFlushFailsTheBurnOrLeavesTheDiscAsAsked) {
    AddTrack(kLongTrack);
    const std::pair<sim::MediumKind, uint32_t> rows[] = {
        {DvdPlusRw, 0}, {DvdRam, 0}, {BdRe, 0}, {DvdPlusR, 0}, {DvdR, BURNPARAM_KEEPDISCOPEN}};
    for (const auto& [kind, flags] : rows) {
        const Rig clean(m_library, BlankDisc(kind));
        // The clean burn supplies the ending to compare with. ASSERT stops the test here, since
        // without that reference the comparisons below would mean nothing.
        ASSERT_EQ(Burn(clean, flags), S_OK) << clean.drive->Refusals();
        // A drive may write the cached blocks at once, or take its time and lose them to the reset.
        for (const bool flushTakesTime : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << static_cast<int>(kind) << (flushTakesTime ? " taking time" : ""));
            const Rig rig(m_library, BlankDisc(kind), sim::RecorderOptions{.flushTakesTime = flushTakesTime});
            ResetDuringFlush(*rig.drive, 1);
            // A failing burn needs no further check of its disc, because an error is an honest
            // answer to lost blocks.
            if (SUCCEEDED(Burn(rig, flags))) {
                EXPECT_TRUE(HoldsSession(rig));
                EXPECT_EQ(EndingOf(rig.drive->Disc()), EndingOf(clean.drive->Disc()));
            }
            EXPECT_TRUE(IsHandedBack(rig));
        }
    }
}

// If the preparation of the disc is refused, the burn has to stop before the first write, even
// through a device that gives no error of its own.
TEST_F(DvdFailure, ARefusedLayerSplitOrFormatFailsEvenWhenTheDeviceNamesNoError) {
    AddTrack(129);
    // The split belongs to the session and so stays set for all rows; the DVD+R DL row is the one
    // whose fault hits the command that sends it.
    As<IQVTrackMgrEx>(m_session)->SetDLSplitPoint(2'000'000);
    const std::pair<sim::MediumKind, Opcode> rows[] = {
        {DvdPlusRDl, Opcode::SendDiscStructure}, {BdRe, Opcode::FormatUnit}, {DvdPlusRw, Opcode::FormatUnit}};
    for (const auto& [kind, opcode] : rows) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(kind));
        const Rig rig(m_library, BlankDisc(kind));
        const TactfulDevice device(m_factory, rig);
        // Refused for good, so that no number of retries can rescue the burn.
        rig.drive->FailOpcode(opcode, sim::kForGood);
        EXPECT_TRUE(FAILED(m_factory->Burn(m_session, device.agent, nullptr, 0, 0)));
        EXPECT_EQ(rig.drive->Count(Opcode::Write10), 0u);
        EXPECT_TRUE(IsHandedBack(rig));
    }
}

// Here FormatUnit itself is accepted, and the trouble appears only when the drive is asked whether
// it is ready.
TEST_F(DvdFailure, NothingIsWrittenAfterAFormatThatBeganWellAndEndedBadly) {
    AddTrack(40);
    for (const sim::MediumKind kind : {BdRe, HdDvdRw, DvdPlusRw}) {
        const Rig rig(m_library, BlankDisc(kind));
        // The refusal of TestUnitReady is armed once the format command is seen. Armed before the
        // burn, the single fault could be spent on an earlier readiness check and never touch the
        // format.
        rig.drive->SetTamper([&](const host::Command& command, host::Reply&) {
            if (static_cast<Opcode>(command.cdb[0]) == Opcode::FormatUnit)
                rig.drive->FailOpcode(Opcode::TestUnitReady, 1);
        });
        EXPECT_TRUE(FAILED(Burn(rig)));
        EXPECT_EQ(rig.drive->Count(Opcode::Write10), 0u);
        EXPECT_TRUE(IsHandedBack(rig));
    }
}

// The disc starts with its format still in progress, and EndingOf answers Formatted only for a
// complete one. The burn must therefore have finished the format although ReadTrackInformation was
// refused.
TEST_F(DvdFailure, AGrowingDiscIsClosedEvenWhenItsTrackCannotBeAsked) {
    AddTrack(40);
    const Rig rig(m_library, sim::FormattedDisc(DvdRwRestricted, sim::FormatState::InProgress));
    rig.drive->FailOpcode(Opcode::ReadTrackInformation);
    EXPECT_EQ(Burn(rig), S_OK);
    EXPECT_EQ(EndingOf(rig.drive->Disc()), Ending::Formatted);
}

// A source can break in two ways: it returns an error, which is passed on as it is, or it returns
// S_OK but ends early, which becomes E_FILE_READ.
TEST_F(DvdFailure, ASourceThatFailsOrEndsEarlyFailsTheBurn) {
    AddTrack(kLongTrack);
    // Block 40 breaks the source near its start; block 4,428 is the last of the 4,429 in
    // kLongTrack and lies beyond what is read ahead. The offset is in bytes, so block 40 means 40
    // * 2048 = 81,920.
    for (const uint32_t block : {40u, kLongTrack - 1}) {
        for (const auto& [atBreak, result] : {std::pair{E_READ_FAILED, E_READ_FAILED}, {S_OK, E_FILE_READ}}) {
            Source().breaksAt = block * kBlock;
            Source().resultAtBreak = atBreak;
            const Rig rig(m_library, BlankDisc(DvdPlusR), sim::RecorderOptions{.discard = true});
            EXPECT_EQ(Burn(rig), result);
            // Closing the track would make a cut-off recording look complete.
            EXPECT_EQ(rig.drive->Count(Opcode::CloseTrackSession), 0u);
            EXPECT_TRUE(IsHandedBack(rig));
            EXPECT_FALSE(Source().open);
        }
    }
}

// The rows lie one ECC block apart on either side of the limit. A DVD+R DL split at 9,984 leaves
// 10,016 blocks for a layer 1 that holds 9,984, while 10,000 leaves exactly 10,000. An HD DVD-R DL
// split at 16,512 leaves 3,488 blocks where 16,512 - 13,056 = 3,456 fit; at 16,544 it leaves 3,456
// and 3,488 fit.
TEST_F(DvdFailure, RefusesALayerSplitThatLeavesLayerOneTooMuch) {
    constexpr uint32_t kBlocks = 20'000;
    // Layer 1 runs back along layer 0; on an HD DVD-R it is 13,056 blocks the shorter.
    const struct {
        sim::MediumKind kind;
        uint32_t split;
        HRESULT result;
    } cases[] = {
        {DvdPlusRDl, 9'984, E_INVALIDARG},
        {DvdPlusRDl, 10'000, S_OK},
        {HdDvdRDl, 16'512, E_INVALIDARG},
        {HdDvdRDl, 16'544, S_OK},
    };
    AddTrack(kBlocks);
    for (const auto& [kind, split, result] : cases) {
        SCOPED_TRACE(split);
        As<IQVTrackMgrEx>(m_session)->SetDLSplitPoint(split);
        const Rig rig(m_library, BlankDisc(kind), sim::RecorderOptions{.discard = true});
        EXPECT_EQ(Burn(rig), result) << rig.drive->Refusals();
        if (SUCCEEDED(result)) {
            // The split has to reach the disc exactly as given, not rounded or moved.
            EXPECT_EQ(rig.drive->Disc().layerSplit, static_cast<int32_t>(split));
        } else {
            EXPECT_TRUE(rig.drive->Disc().IsBlank());
            // The check must come before the command: a split that has been sent would already
            // have changed the blank disc.
            EXPECT_EQ(rig.drive->Count(Opcode::SendDiscStructure), 0u);
        }
        EXPECT_TRUE(IsHandedBack(rig));
    }
}

// The source breaks early in a track longer than the read-ahead, and the error must be found
// before the disc is formatted or written. Each disc is tried alone first, then all but the first
// together in one copy.
TEST_F(DvdFailure, ASourceThatCannotBeReadLeavesEveryDiscAsItWas) {
    AddTrack(kLongTrack);
    Source().breaksAt = 40 * kBlock;
    Source().resultAtBreak = E_READ_FAILED;
    const Bytes old = Noise(16 * kBlock, 99);
    const struct {
        Medium disc;
        uint32_t flags = 0;
    } cases[] = {
        {sim::DataDisc(DvdRwSequential, old), BURNPARAM_KEEPDISCOPEN},
        {sim::DataDisc(DvdRwRestricted, old)},
        {BlankDisc(BdRe)},
        {BlankDisc(HdDvdRw)},
        {BlankDisc(DvdPlusRw)},
        {BlankDisc(DvdPlusR)},
        {BlankDisc(DvdR)},
    };
    // The rigs outlive the loop because the copy below uses the same drives. Holding them by
    // pointer keeps the reference in the loop and the agents valid while the vector grows.
    std::vector<std::unique_ptr<Rig>> rigs;
    for (const auto& [disc, flags] : cases) {
        SCOPED_TRACE(disc.Type().profile);
        const Rig& rig = *rigs.emplace_back(std::make_unique<Rig>(m_library, disc));
        EXPECT_EQ(Burn(rig, flags), E_READ_FAILED);
        EXPECT_TRUE(rig.drive->Disc() == disc);
        EXPECT_TRUE(IsHandedBack(rig));
        // Each drive is about to be used a second time, so its disc is loaded again.
        rig.drive->Reload();
    }

    std::vector<IQVDeviceBase*> agents;
    // Starts at 1 because the first row burns with BURNPARAM_KEEPDISCOPEN, and a copy has a single
    // set of flags for all its drives. The index into rigs stays the same as the index into cases.
    for (size_t index = 1; index < rigs.size(); ++index)
        agents.push_back(rigs[index]->agent);
    EXPECT_THAT(BurnToAll(agents), testing::Each(E_READ_FAILED));
    for (size_t index = 1; index < rigs.size(); ++index) {
        EXPECT_TRUE(rigs[index]->drive->Disc() == cases[index].disc);
        EXPECT_EQ(rigs[index]->drive->Count(Opcode::FormatUnit), 0u);
    }
    EXPECT_FALSE(Source().open);
}

// The first track is always good and the second or third fails at its first byte. Nothing may be
// reserved or written for the good ones, so the later tracks have to be tried before the recording
// starts.
TEST_F(DvdFailure, ALaterTrackThatCannotBeReadLeavesTheDiscAsItWas) {
    for (const auto& [atBreak, result] : {std::pair{E_READ_FAILED, E_READ_FAILED}, {S_OK, E_FILE_READ}}) {
        for (const sim::MediumKind kind : {DvdR, DvdPlusR, BdR, HdDvdR}) {
            for (const size_t broken : {1u, 2u}) {
                SCOPED_TRACE(testing::Message() << sim::TypeOf(kind).profile << ", track " << broken + 1);
                NewSession();
                for (int track = 0; track < 3; ++track)
                    AddTrack(40);
                // The deque is indexed from 0, so 1 and 2 stand for tracks 2 and 3, as the trace
                // prints them.
                m_sources[broken].breaksAt = 0;
                m_sources[broken].resultAtBreak = atBreak;
                const Medium blank = BlankDisc(kind);
                const Rig rig(m_library, blank);
                EXPECT_EQ(Burn(rig), result);
                EXPECT_EQ(rig.drive->Count(Opcode::ReserveTrack), 0u);
                EXPECT_EQ(rig.drive->Count(Opcode::Write10), 0u);
                EXPECT_TRUE(rig.drive->Disc() == blank);
                EXPECT_TRUE(IsHandedBack(rig));
                // Covers all three sources, including those before and behind the broken one.
                EXPECT_TRUE(std::ranges::none_of(m_sources, &MemorySource::open));
            }
        }
    }
}

// The expected counts fit writes of 32 blocks: 5 writes are 160 of 320 blocks, or 50 percent, and
// 10 writes are the whole track. A cancel from 0 percent still lets one write out, and a cancel at
// 100 percent still ends in E_ABORT.
TEST_F(DvdFailure, TheHostCanCancelUpToTheLastWrite) {
    const struct {
        sim::MediumKind kind;
        uint32_t from;
        size_t writes;
    } cases[] = {{DvdRwRestricted, 50, 5}, {DvdRam, 100, 10}, {DvdPlusR, 0, 1}};
    AddTrack(320);
    for (const auto& [kind, from, writes] : cases) {
        // m_progress is shared by the rows, so each sets its own threshold before it burns.
        m_progress.CancelFrom(from);
        const Rig rig(m_library, BlankDisc(kind));
        EXPECT_EQ(Burn(rig), E_ABORT);
        EXPECT_EQ(rig.drive->Count(Opcode::Write10), writes);
        EXPECT_TRUE(IsHandedBack(rig));
    }
}

} // namespace
} // namespace tessaly::test
