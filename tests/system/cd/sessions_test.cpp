/*
 * Burns onto simulated CDs that are blank, appendable or left with an open session, and checks
 * where new tracks land, how they are numbered and whether the disc ends open or closed. A CdBench
 * takes the medium and the drive's options; after Burn the tests read the resulting disc and the
 * log of commands. For raw writing, a hook on the drive also decodes the sub-channel of the
 * written blocks to get at the lead-in's pointers. The last three tests cover test writes, which
 * have to leave the medium as it was.
 */
#include "system/cd/cd_fixture.h"

#include "sim/recorder/sub_channel.h"

namespace tessaly::test {
namespace {

TEST(CdSessions, AFurtherSessionGoesOnWithTheTrackNumbersAndHasNoText) {
    const struct {
        const char* name;
        sim::RecorderOptions options;
        bool numbered = false;
    } rows[] = {
        {"", {}},
        {", next writable at index 1", {.atOnceNextWritableAtIndex1 = true}},
        {", no next writable address", {.atOnceNextWritableWithheld = true}},
        // As a copy numbers its later sessions.
        {", numbered 2", {}, true},
    };
    for (const auto& row : rows) {
        for (const Mode mode : kMainModes) {
            SCOPED_TRACE(testing::Message() << NameOf(mode) << row.name);
            const Medium before = UsedDisc(Closure::Appendable);
            CdBench bench(mode, before, row.options);
            if (row.numbered)
                As<IQVTrackMgr4>(bench.session)->SetSessionNumber(2);
            bench.AddFile(BLOCKTYPE_MODE1, 310);
            bench.AddFile(BLOCKTYPE_MODE1, 311);
            bench.AddTitles({"Too late"});

            ASSERT_EQ(bench.Burn(BURNPARAM_DONOTEJECTAFTERBURNING), S_OK) << bench.Drive().Refusals();

            // Raw writing adds no entry to the attempts, and SAO gets through only on its second
            // one here.
            EXPECT_EQ(bench.Attempts().size(), mode == Mode::Raw ? 0u : mode == Mode::Sao ? 2u : 1u);
            ASSERT_TRUE(bench.HoldsSession());
            // The first session's lead-out, the new lead-in and a pregap lie in between: a
            // lead-out at 300 would put the track at 11,700.
            EXPECT_EQ(bench.Disc().tracks.at(1).start, before.sessions[0].leadOut + 6750 + 4500 + 150);
            EXPECT_EQ(bench.Disc().tracks.at(2).number, 3u);
            EXPECT_EQ(bench.Disc().sessions.size(), 2u);
            EXPECT_FALSE(bench.Disc().finalized);
            EXPECT_TRUE(SameBytes(bench.Disc().TrackData(1), before.TrackData(1)));
            // The title is dropped without failing the burn.
            EXPECT_EQ(bench.Disc().CdText(0), "");
            EXPECT_FALSE(bench.Drive().IsTrayOpen());
            EXPECT_TRUE(bench.IsHandedBack());
        }
    }
}

/// Collects the Q frames of mode 5 that a raw recording writes into its lead-in, by their pointer.
void WatchSessionPointers(CdBench& bench, std::map<uint8_t, Bytes>& pointers) {
    // The hook only looks on: an empty reply lets the drive carry out the command itself. It keeps
    // a reference to the map, which therefore has to outlive the burn.
    bench.Drive().SetHook([&pointers](const host::Command& command) {
        constexpr size_t kBlockSize = 2352 + 96;
        if (static_cast<Opcode>(command.cdb[0]) != Opcode::Write10)
            return std::optional<host::Reply>();
        for (size_t at = 0; at + kBlockSize <= command.data.size(); at += kBlockSize) {
            const sim::cd::QFrame frame = sim::cd::DecodeQ(command.data.subspan(at + 2352, 96));
            // The low four bits of the first Q byte are the mode, the high four the control bits,
            // and byte 2 is the pointer. A later frame with the same pointer replaces an earlier
            // one, so the map's size counts distinct pointers.
            if ((frame.bytes[0] & 0x0F) == 5)
                pointers[frame.bytes[2]] = Bytes(frame.bytes.begin(), frame.bytes.end());
        }
        return std::optional<host::Reply>();
    });
}

TEST(CdSessions, RawWritingLeavesTheDiscOpenWhereAFurtherSessionFits) {
    // After a 300-block track at 0: a lead-out of 6750 blocks and a lead-in of 4500 before the next
    // program area, which must hold a pregap of 150 blocks and a track of 300. By the Orange Book the
    // B0 pointer gives that area (FF:FF:FF where nothing fits), the number of mode 5 pointers and the
    // last possible lead-out, here the capacity; the first session's C0 gives the first lead-in.
    const struct {
        uint8_t mode;
        int32_t capacity;
        bool open;
        // Bytes 3 to 5 and 7 to 9 are minute, second and frame, at 75 blocks a second and counted
        // from block -150. The next area at 300 + 6750 + 4500 = 11,550 becomes 11,700 / 75 = 156
        // seconds, or 02:36:00, and the capacity of 12,000 becomes 12,150 / 75 = 162 seconds, or
        // 02:42:00. The further track ends at 11,550 + 150 + 300 = 12,000, so one block less is
        // too few.
        const char* nextSession;
    } rows[] = {
        {MS_MULTI, 12'000, true, "05 00 B0 023600 02 024200"},
        {MS_MULTI, 11'999, false, "05 00 B0 FFFFFF 02 024174"},
        {MS_FINAL, 12'000, false, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.capacity);
        Medium blank = sim::BlankDisc(CdR);
        blank.capacity = row.capacity;
        CdBench bench(Mode::Raw, blank);
        bench.AddSource(BLOCKTYPE_AUDIO, 300);
        bench.parameters->SetMultiSessionMode(row.mode);
        std::map<uint8_t, Bytes> pointers;
        WatchSessionPointers(bench, pointers);
        ASSERT_EQ(bench.Burn(), S_OK) << bench.Drive().Refusals();
        EXPECT_TRUE(bench.HoldsSession());
        EXPECT_EQ(bench.Disc().finalized, !row.open);
        // A final session has no mode 5 pointers. The lookups stay inside this branch because
        // operator[] adds a missing key, which would upset the count below.
        if (row.nextSession) {
            EXPECT_EQ(pointers[0xB0], Hex(row.nextSession));
            EXPECT_EQ(pointers[0xC0], Hex("05 00 C0 000000 00 972666"));
        }
        EXPECT_EQ(pointers.size(), row.nextSession ? 2u : 0u);
        if (!row.open)
            continue;

        CdBench further(Mode::Raw, bench.Disc());
        further.AddSource(BLOCKTYPE_AUDIO, 300);
        std::map<uint8_t, Bytes> laterPointers;
        WatchSessionPointers(further, laterPointers);
        ASSERT_EQ(further.Burn(), S_OK) << further.Drive().Refusals();
        // Only the first session's lead-in has C0.
        ASSERT_EQ(laterPointers.size(), 1u);
        // Byte 6 is the number of pointers: B0 alone this time, where the first session had two.
        EXPECT_EQ(laterPointers[0xB0].at(6), 1);
        EXPECT_TRUE(further.HoldsSession());
        EXPECT_EQ(further.Disc().tracks.at(1).start, 300 + 6750 + 4500 + 150);
        // A later session's lead-out is of 2250 blocks.
        const Bytes& last = further.Drive().Log(Opcode::Write10).back().cdb;
        // Start address plus length of the last write is the end of the lead-out. The track before
        // it ends at 11,700 + 300 = 12,000, exactly at the capacity.
        EXPECT_EQ(sim::GetNumber(last, 2, 4) + sim::GetNumber(last, 7, 2), 12'000u + 2250);
    }
}

TEST(CdSessions, RawWritingLeavesTheDiscOpenOnlyWhereTheDriveNamesItsLastLeadOut) {
    // The drive gives FF:FF:FF for the last possible start of a lead-out, which the lead-in of a session
    // that leaves the disc open must name.
    for (const uint8_t mode : {MS_MULTI, MS_FINAL}) {
        SCOPED_TRACE(int{mode});
        CdBench bench(Mode::Raw, sim::BlankDisc(CdR), {.tellsLastLeadOut = false});
        bench.AddSource(BLOCKTYPE_AUDIO, 300);
        bench.parameters->SetMultiSessionMode(mode);
        const HRESULT result = bench.Burn();
        EXPECT_TRUE(bench.IsHandedBack());
        if (mode == MS_FINAL) {
            EXPECT_EQ(result, S_OK) << bench.Drive().Refusals();
            EXPECT_TRUE(bench.HoldsSession());
            EXPECT_TRUE(bench.Disc().finalized);
            continue;
        }
        // The failure has to come before the first write, since a lead-in once recorded on a CD-R
        // cannot be changed.
        EXPECT_EQ(result, E_TRACK_INFO);
        EXPECT_EQ(bench.Drive().Count(Opcode::Write10), 0u);
        EXPECT_TRUE(bench.Disc().IsBlank());
    }
}

TEST(CdSessions, TrackAtOnceAddsToAnOpenSessionAndCanLeaveItOpen) {
    CdBench bench(Mode::Tao, UsedDisc(Closure::OpenSession));
    bench.AddFile(BLOCKTYPE_AUDIO, 300);
    ASSERT_EQ(bench.Burn(BURNPARAM_OPENSESSION), S_OK) << bench.Drive().Refusals();
    EXPECT_TRUE(bench.HoldsSession());
    EXPECT_EQ(bench.Disc().tracks.size(), 2u);
    // Only closed sessions are listed here, so the list is empty although the disc has tracks.
    EXPECT_TRUE(bench.Disc().sessions.empty());
}

TEST(CdSessions, ClosingAnOpenSessionFirstLeavesRoomForAFinalOne) {
    for (const Mode mode : {Mode::Tao, Mode::Dao, Mode::Raw}) {
        SCOPED_TRACE(NameOf(mode));
        CdBench bench(mode, UsedDisc(Closure::OpenSession));
        bench.AddFile(BLOCKTYPE_MODE1, 300);
        bench.parameters->SetMultiSessionMode(MS_FINAL);
        ASSERT_EQ(bench.Burn(BURNPARAM_CLOSEOPENSESSIONFIRST), S_OK) << bench.Drive().Refusals();
        EXPECT_TRUE(bench.HoldsSession());
        // The session that was open counts as the first, the new one as the second.
        EXPECT_EQ(bench.Disc().sessions.size(), 2u);
        EXPECT_TRUE(bench.Disc().finalized);
    }
}

TEST(CdSessions, OnlyTheFirstTrackTakesTheHostsStartAddress) {
    for (const uint32_t address : {0u, 7u}) {
        CdBench bench(Mode::Tao);
        bench.AddFile(BLOCKTYPE_MODE1, 300);
        bench.AddFile(BLOCKTYPE_MODE1, 300);
        const HRESULT result = As<XOVIBurnFactory5>(bench.factory)
                                   ->Burn(bench.session, bench.rig.agent, nullptr, 0, 0, 1, address, 0, 1);
        EXPECT_EQ(SUCCEEDED(result), address == 0) << bench.Drive().Refusals();
        // Byte 5 is the low byte of the block address, so the host's address reaches the drive
        // even where the drive cannot write. With 0 the second track succeeds too, which it could
        // not if it were also sent to block 0.
        EXPECT_EQ(bench.Drive().Log(Opcode::Write10).at(0).cdb[5], address);
        EXPECT_EQ(bench.HoldsSession(), address == 0);
    }
}

TEST(CdSessions, TrackAtOnceSendsParametersAgainOnlyWhenTheyChange) {
    CdBench bench(Mode::Tao);
    for (const uint32_t blockType :
         {BLOCKTYPE_MODE1, BLOCKTYPE_MODE1_RAW, BLOCKTYPE_AUDIO, BLOCKTYPE_AUDIO, BLOCKTYPE_AUDIO})
        bench.AddSource(blockType, 5);
    bench.Track(4).SetPreEmphasis(TRUE);
    std::vector<int> trackModes;
    bench.Drive().Options().acceptsWriteParameters = [&](const sim::WriteParameters& parameters) {
        trackModes.push_back(parameters.trackMode);
        return true;
    };
    ASSERT_EQ(bench.Burn(), S_OK) << bench.Drive().Refusals();
    // Five tracks need three sets of parameters: 6 serves both Mode 1 tracks, 2 the two plain
    // audio tracks, and 3 the last track with its pre-emphasis.
    EXPECT_THAT(trackModes, ElementsAre(6, 2, 3));
    EXPECT_EQ(bench.Disc().tracks.at(4).control, 3);
}

TEST(CdTestWrite, LeavesTheDiscAloneAndTheNextBurnReal) {
    for (const Mode mode : kMainModes) {
        SCOPED_TRACE(NameOf(mode));
        CdBench bench(mode);
        bench.AddFile(BLOCKTYPE_AUDIO, 300);
        bench.AddFile(BLOCKTYPE_AUDIO, 300);

        EXPECT_EQ(bench.Burn(BURNPARAM_TESTWRITE | BURNPARAM_DONOTEJECTAFTERBURNING),
                  mode == Mode::Raw ? E_NOTIMPL : S_OK)
            << bench.Drive().Refusals();
        EXPECT_EQ(bench.Drive().Count(Opcode::Write10) > 0, mode != Mode::Raw);
        // Power calibration uses up part of the disc's test area, so a test write has to do
        // without it.
        EXPECT_EQ(bench.Drive().Count(Opcode::SendOpcInformation), 0u);
        EXPECT_TRUE(bench.Disc() == sim::BlankDisc(CdR));
        EXPECT_FALSE(bench.Drive().CurrentWriteParameters().testWrite);
        EXPECT_TRUE(bench.IsHandedBack());

        // This burn runs on the same bench, so a test setting left behind would keep it from
        // recording.
        ASSERT_EQ(bench.Burn(), S_OK) << bench.Drive().Refusals();
        EXPECT_TRUE(bench.HoldsSession());
    }
}

TEST(CdTestWrite, IsRefusedByADriveThatWouldRecordForReal) {
    for (const bool namesItsFeatures : {true, false}) {
        for (const Mode mode : kMainModes) {
            SCOPED_TRACE(NameOf(mode));
            CdBench bench(mode, sim::BlankDisc(CdR), {.testWrite = false});
            bench.AddSource(BLOCKTYPE_MODE1, 10);
            // Without an answer to this command the burn cannot learn from the features that test
            // writing is missing, and must refuse all the same.
            if (!namesItsFeatures)
                bench.Drive().FailOpcode(Opcode::GetConfiguration);
            bench.rig.Agent<IQVDeviceClient>()->SetTestWrite(1);
            EXPECT_EQ(bench.Burn(), E_NOTIMPL);
            EXPECT_EQ(bench.Drive().Count(Opcode::Write10), 0u);
            // The host set this itself, so the refused burn leaves it on.
            EXPECT_EQ(bench.rig.Agent<IQVDeviceClient>()->GetTestWrite(), 1);
            EXPECT_TRUE(bench.IsHandedBack());
        }
    }
}

TEST(CdTestWrite, DoesNotCloseAnOpenSessionAndSaysSoWhereTheModeNeedsThat) {
    const std::pair<Mode, std::vector<std::string>> rows[] = {{Mode::Tao, {"TAO"}}, {Mode::Dao, {"DAO"}}};
    for (const auto& [mode, attempts] : rows) {
        SCOPED_TRACE(NameOf(mode));
        CdBench bench(mode, UsedDisc(Closure::OpenSession));
        bench.AddSource(BLOCKTYPE_MODE1, 10);
        // Closing a session would really record, so a test write does not act on that flag. TAO
        // can add its track to the open session and goes through; DAO needs a session of its own
        // and is turned down before it writes.
        EXPECT_EQ(bench.Burn(BURNPARAM_TESTWRITE | BURNPARAM_CLOSEOPENSESSIONFIRST),
                  mode == Mode::Tao ? S_OK : E_NOTIMPL)
            << bench.Drive().Refusals();
        EXPECT_EQ(bench.Attempts(), attempts);
        EXPECT_EQ(bench.Drive().Count(Opcode::CloseTrackSession), 0u);
        EXPECT_EQ(bench.Drive().Count(Opcode::Write10) > 0, mode == Mode::Tao);
        EXPECT_TRUE(bench.Disc() == UsedDisc(Closure::OpenSession));
        EXPECT_TRUE(bench.IsHandedBack());
    }
}

} // namespace
} // namespace tessaly::test
