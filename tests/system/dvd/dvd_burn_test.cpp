/*
 * Burns sessions to simulated DVD, HD DVD and Blu-ray drives and checks the recorded disc, the
 * commands the drive logged and the progress reported. Two tables feed the parameterized tests:
 * kCases states what should become of each kind of medium, and kPacedCases covers the progress of
 * slow recordings. The remaining tests each take one special situation, such as layer splits or
 * files beyond 4 GiB. Within a test the session and the progress record are shared by successive
 * burns, while a new Rig brings a fresh disc and an empty log.
 */
#include "dvd_fixture.h"

#include "host/drive_object.h"

#include <fstream>

namespace tessaly::test {
namespace {

using sim::BlankDisc;
using sim::FormatState;
using sim::FormattedDisc;
using testing::ElementsAre;
using enum Ending;

constexpr uint32_t kKeepOpen = BURNPARAM_KEEPDISCOPEN;
constexpr uint32_t kOpenSession = BURNPARAM_OPENSESSION;
constexpr uint32_t kQuickEject = BURNPARAM_QUICKEJECT;
constexpr uint32_t kReformat = BURNPARAM_REFORMATDISC;
constexpr uint32_t kFull = BURNPARAM_FORMATFULL;
constexpr uint32_t kQuick = BURNPARAM_FORMATQUICK;

// The default of 16 blocks is shorter than the session to be burned, which is why
// RestrictedTooShort expects a format. RestrictedReformat uses 200 blocks, so there only the flag
// calls for one.
Medium Used(sim::MediumKind kind, uint32_t blocks = 16) {
    return sim::DataDisc(kind, Noise(blocks * kBlock, 99));
}

Medium WithSpareAreas() {
    Medium disc = FormattedDisc(BdRe);
    disc.spareAreas = true;
    // Spare areas take their room from the user data, so the size has to shrink along with the
    // flag being set.
    disc.formattedSize -= 4096;
    return disc;
}

/// One way of burning a session whose first track has 100 blocks.
struct Case {
    // Becomes part of the test's name, so it must be unique and consist of letters and digits.
    const char* name;
    // The state before the burn. A test write has to leave a disc equal to this one, and each new
    // Rig starts from it.
    Medium disc;
    uint32_t flags;
    Ending ending;
    /// The blocks that reach the drive for that track, padding included.
    int32_t written;
    /// The format types sent, in order.
    std::vector<int> formats = {};
    /// Whether a test write is simulated, rather than left out.
    bool simulated = false;
    // The lengths fall by 33 from track to track: 100, 67, 34. More than four tracks would make
    // the unsigned subtraction in DvdMedia wrap around.
    uint32_t tracks = 1;
};

// GoogleTest finds this by argument type. PrintToStringParamName builds the test names from it,
// and a dump of the struct's bytes would not be a valid name.
void PrintTo(const Case& burn, std::ostream* out) {
    *out << burn.name;
}

// clang-format off
const Case kCases[] = {
    {"PlusR",                BlankDisc(DvdPlusR),        0,           Finalized,  100},
    {"PlusRKeptOpen",        BlankDisc(DvdPlusR),        kKeepOpen,   Appendable, 100},
    {"PlusRDualLayer",       BlankDisc(DvdPlusRDl),      0,           Finalized,  100},
    {"BdR",                  BlankDisc(BdR),             0,           Finalized,  100},
    {"BdRDualLayer",         BlankDisc(BdRDl),           0,           Finalized,  100},
    {"HdDvdR",               BlankDisc(HdDvdR),          0,           Finalized,  100},
    {"HdDvdRDualLayer",      BlankDisc(HdDvdRDl),        0,           Finalized,  100},
    {"MinusR",               BlankDisc(DvdR),            0,           Finalized,  100, {}, true},
    {"MinusRDualLayer",      BlankDisc(DvdRDl),          0,           Finalized,  100, {}, true},
    {"MinusRKeptOpen",       BlankDisc(DvdR),            kKeepOpen,   Appendable, 112, {}, true},
    {"MinusRQuickEject",     BlankDisc(DvdR),            kQuickEject, Appendable, 112, {}, true},
    {"Sequential",           BlankDisc(DvdRwSequential), 0,           Finalized,  100, {}, true},
    {"SequentialKeptOpen",   Used(DvdRwSequential),      kKeepOpen,   Formatted,  112, {0x15}},
    {"Restricted",           BlankDisc(DvdRwRestricted), 0,           Formatted,  112},
    {"RestrictedTooShort",   Used(DvdRwRestricted),      0,           Formatted,  112, {0x13}},
    {"RestrictedReformat",   Used(DvdRwRestricted, 200), kReformat,   Formatted,  112, {0x15}},
    {"RestrictedGrowing",    FormattedDisc(DvdRwRestricted, FormatState::InProgress), 0, Formatted, 112},
    {"RestrictedDualLayer",  FormattedDisc(DvdRwDl),     0,           Formatted,  112},
    {"HdDvdRw",              BlankDisc(HdDvdRw),         0,           Formatted,  128, {0x15}},
    {"PlusRw",               BlankDisc(DvdPlusRw),       0,           FormatStopped, 100, {0x26}},
    {"PlusRwDualLayer",      BlankDisc(DvdPlusRwDl),     0,           FormatStopped, 100, {0x26}},
    {"PlusRwRestarted",      FormattedDisc(DvdPlusRw, FormatState::Stopped),    0,           FormatStopped, 100, {0x26}},
    {"PlusRwQuickEject",     FormattedDisc(DvdPlusRw, FormatState::Stopped),    kQuickEject, FormatStopped, 100},
    {"PlusRwFormatting",     FormattedDisc(DvdPlusRw, FormatState::InProgress), 0,           FormatStopped, 100},
    {"PlusRwComplete",       FormattedDisc(DvdPlusRw),   0,           Formatted,  112},
    {"PlusRwReformat",       FormattedDisc(DvdPlusRw),   kReformat,   FormatStopped, 100, {0x26}},
    {"Ram",                  Used(DvdRam),               0,           Formatted,  112},
    {"BdRe",                 BlankDisc(BdRe),            0,           Formatted,  128, {0x31}},
    {"BdReFull",             BlankDisc(BdRe),            kFull,       Formatted,  128, {0x30}},
    {"BdReUsed",             Used(BdRe),                 kQuick,      Formatted,  128},
    {"BdReReformat",         Used(BdRe),                 kReformat,   Formatted,  128, {0x31}},
    {"BdReGainsSpares",      FormattedDisc(BdRe),        kFull,       Formatted,  128, {0x30}},
    {"BdReLosesSpares",      WithSpareAreas(),           kQuick,      Formatted,  128, {0x31}},
    {"BdReKeepsSpares",      WithSpareAreas(),           kFull,       Formatted,  128},
    {"TracksOnMinusR",       BlankDisc(DvdR),            0,           Finalized,  100, {}, true,  3},
    {"TracksKeptOpen",       BlankDisc(DvdR),            kKeepOpen,   Appendable, 100, {}, true,  2},
    {"TracksInOpenSession",  BlankDisc(DvdR), kKeepOpen | kOpenSession, OpenSession, 100, {}, true, 2},
    {"TracksOnPlusR",        BlankDisc(DvdPlusR),        0,           Finalized,  100, {}, false, 2},
    {"TracksOnBdR",          BlankDisc(BdR),             0,           Finalized,  100, {}, false, 2},
    {"TracksOnHdDvdR",       BlankDisc(HdDvdR),          0,           Finalized,  100, {}, false, 2},
};
// clang-format on

std::vector<int> FormatTypes(const Rig& rig) {
    std::vector<int> types;
    // In the parameter list, a four-byte header and a four-byte block count come before the byte
    // at 8, whose upper six bits hold the format type: 0x98 >> 2 is 0x26. A shorter list makes
    // at() throw.
    for (const sim::LoggedCommand& command : rig.drive->Log(Opcode::FormatUnit))
        types.push_back(command.parameters.at(8) >> 2);
    return types;
}

/// Whether the drive was asked to calibrate once, before it reserved or wrote anything.
testing::AssertionResult CalibratesFirst(const Rig& rig) {
    // Kept as a reference because the iterators below point into this log and are compared with
    // each other by position.
    const std::vector<sim::LoggedCommand>& log = rig.drive->Log();
    const auto is = [](Opcode opcode) {
        return [opcode](const sim::LoggedCommand& command) { return command.opcode == opcode; };
    };
    const auto calibration = std::ranges::find_if(log, is(Opcode::SendOpcInformation));
    // Also rules out that calibration is the end iterator, which the comparisons below depend on.
    if (std::ranges::count_if(log, is(Opcode::SendOpcInformation)) != 1)
        return testing::AssertionFailure() << rig.drive->Count(Opcode::SendOpcInformation) << " calibrations";
    // A command that was never sent yields the end iterator, which no calibration can exceed, so a
    // burn without a reservation passes. Format commands are not looked at here.
    if (calibration > std::ranges::find_if(log, is(Opcode::Write10)) ||
        calibration > std::ranges::find_if(log, is(Opcode::ReserveTrack)))
        return testing::AssertionFailure() << "the calibration comes after the recording began";
    return testing::AssertionSuccess();
}

// Runs for each row of kCases, with the tracks already added to the session when the test body
// starts.
class DvdMedia : public DvdTest, public testing::WithParamInterface<Case> {
protected:
    DvdMedia() {
        for (uint32_t index = 0; index < GetParam().tracks; ++index)
            AddTrack(100 - 33 * index);
    }

    // Expects a burn that was allowed to eject, since the tray must be open. It compares every
    // format command in the log, so the log may hold no more than the burn in question.
    void ExpectRecorded(const Rig& rig) {
        EXPECT_TRUE(HoldsSession(rig));
        EXPECT_EQ(EndingOf(rig.drive->Disc()), GetParam().ending);
        EXPECT_EQ(FormatTypes(rig), GetParam().formats);
        EXPECT_TRUE(rig.drive->IsTrayOpen());
        EXPECT_TRUE(IsHandedBack(rig));
        EXPECT_FALSE(Source().open);
    }
};

TEST_P(DvdMedia, IsLeftAloneByATestAndRecordedByABurn) {
    const Case& burn = GetParam();
    const Rig rig(m_library, burn.disc);
    // The test write comes first, while the disc is still in its initial state. Ejecting is
    // suppressed because the same drive has to record the disc afterwards.
    ASSERT_EQ(Burn(rig, burn.flags | BURNPARAM_TESTWRITE | BURNPARAM_DONOTEJECTAFTERBURNING), S_OK)
        << rig.drive->Refusals();
    EXPECT_TRUE(rig.drive->Disc() == burn.disc);
    // Where a test is not simulated, the burn still succeeds but no write command may reach the
    // drive.
    EXPECT_EQ(rig.drive->Count(Opcode::Write10) != 0, burn.simulated);
    // The test-write mode asked for by the flag must not outlast the burn, neither in the drive
    // nor in the device object, or the real burn below would record nothing.
    EXPECT_FALSE(rig.drive->CurrentWriteParameters().testWrite);
    EXPECT_FALSE(rig.Agent<IQVDeviceClient>()->GetTestWrite());
    EXPECT_TRUE(IsHandedBack(rig));
    EXPECT_EQ(rig.drive->Count(Opcode::SendOpcInformation), 0u);

    // Without this, the writes of a simulated test would still be in the log and CalibratesFirst
    // would find them ahead of the calibration.
    rig.drive->ClearLog();
    ASSERT_EQ(Burn(rig, burn.flags), S_OK) << rig.drive->Refusals();
    ExpectRecorded(rig);
    EXPECT_TRUE(CalibratesFirst(rig));
    // In the rows that pad, 100 blocks are filled up to 112, which is 7 times 16, or to 128, which
    // is 4 times 32.
    EXPECT_EQ(rig.drive->Disc().tracks.at(0).length, burn.written);

    if (burn.tracks == 1) {
        SCOPED_TRACE("through the shared reader");
        // The first disc is recorded by now, so this way of burning needs a drive with a disc in
        // the initial state.
        const Rig shared(m_library, burn.disc);
        ASSERT_THAT(BurnToAll({shared.agent}, burn.flags), ElementsAre(S_OK)) << shared.drive->Refusals();
        ExpectRecorded(shared);
        EXPECT_TRUE(CalibratesFirst(shared));
    }
}

// The prefix is left empty; the row's name identifies the test.
INSTANTIATE_TEST_SUITE_P(, DvdMedia, testing::ValuesIn(kCases), testing::PrintToStringParamName());

using DvdBurn = DvdTest;

TEST_F(DvdBurn, ADriveThatWillNotSimulateWritesNothingInATest) {
    AddTrack(40);
    // The second pass makes GetConfiguration fail as well, so the drive cannot even tell what it
    // supports.
    for (const bool silent : {false, true}) {
        const Rig rig(m_library, BlankDisc(DvdR), sim::RecorderOptions{.testWrite = false});
        if (silent)
            rig.drive->FailOpcode(Opcode::GetConfiguration);
        // Here the host sets the mode on the device object instead of passing a flag, so it must
        // still be set after the burn. With a flag, DvdMedia expects it to be cleared.
        rig.Agent<IQVDeviceClient>()->SetTestWrite(1);
        EXPECT_EQ(Burn(rig), S_OK);
        EXPECT_TRUE(rig.drive->Disc() == BlankDisc(DvdR));
        EXPECT_TRUE(rig.Agent<IQVDeviceClient>()->GetTestWrite());
        EXPECT_TRUE(IsHandedBack(rig));
    }
}

/// A device object without the optional interfaces for long commands.
struct PlainDevice : host::DriveObject {
    using DriveObject::DriveObject;

    // Returning null makes these two interfaces look unsupported; other requests go to the base
    // class.
    void* FindInterface(REFIID iid) override {
        return iid == IID_IQVDeviceBase2 || iid == IID_IQVDeviceBase4 ? nullptr
                                                                      : DriveObject::FindInterface(iid);
    }
};

TEST_F(DvdBurn, NeedsNoOptionalInterfaceToFormatFlushAndClose) {
    AddTrack(32);
    // The three kinds end differently: a DVD+R is finalized, a DVD+RW has its format stopped and a
    // BD-RE is formatted completely.
    for (const auto& [kind, ending] :
         {std::pair{DvdPlusR, Finalized}, {DvdPlusRw, FormatStopped}, {BdRe, Formatted}}) {
        const auto drive = std::make_shared<sim::Recorder>(BlankDisc(kind));
        // Lives on the stack of this pass, so the agent made from it has to be released before the
        // pass ends.
        PlainDevice device(drive, "R:");
        IQVDeviceBase* agent = nullptr;
        Require(As<XOVIDeviceMgr>(m_factory)->CreateDeviceAgent(&device, &agent));
        EXPECT_EQ(m_factory->Burn(m_session, agent, nullptr, 0, 0), S_OK) << drive->Refusals();
        agent->Release();
        EXPECT_TRUE(SameBytes(drive->Disc().TrackData(1), Source().content));
        EXPECT_EQ(EndingOf(drive->Disc()), ending);
    }
}

TEST_F(DvdBurn, ReportsItsStagesAndLogsItsMode) {
    SinkRecord log;
    const auto mechanism = m_library.Create<IQVLogMechanism>(CLSID_IQVShareLog);
    Require(mechanism->AttachSink(&log, 0));
    AddTrack(100);
    const Rig rig(m_library, BlankDisc(BdRe));
    EXPECT_EQ(Burn(rig, BURNPARAM_DONOTEJECTAFTERBURNING), S_OK);
    EXPECT_FALSE(rig.drive->IsTrayOpen());
    // Checked before the other burns, whose percentages would be added to the same record. Steps
    // of 32 in a track of 100 blocks give 32, 64 and 96, and the last one reaches 100.
    EXPECT_THAT(m_progress.Percents(), testing::IsSupersetOf({32, 64, 96, 100}));
    EXPECT_EQ(Burn(Rig(m_library, BlankDisc(DvdR)), BURNPARAM_TESTWRITE), S_OK);
    EXPECT_EQ(Burn(Rig(m_library, BlankDisc(DvdPlusRw))), S_OK);
    // The sink is a local object, so it is detached before it goes out of scope.
    mechanism->AttachSink(nullptr, 0);

    // The record is not cleared in between, so this is the sequence of all three burns, the test
    // write included.
    EXPECT_THAT(m_progress.Stages(), ElementsAre(5937, 5933, 5935, 5932, 5934, 5933));
    for (const char* line :
         {"** Write in DVD - Random writable mode\n", "Finalizing media (test-write mode)\n",
          "** OK to Write in DVD - Disc at once mode\n"})
        EXPECT_THAT(log.Text(), testing::HasSubstr(line));
}

/// One writer, on drives slow enough for the progress timer to tick while they record.
struct PacedCase {
    const char* name;
    Medium disc;
    uint32_t flags = 0;
    uint32_t tracks = 1;
};

void PrintTo(const PacedCase& burn, std::ostream* out) {
    *out << burn.name;
}

// Only the last row has more than one track, and the test ends early for it, before the copies.
const PacedCase kPacedCases[] = {
    {"PlusR", BlankDisc(DvdPlusR)},
    {"MinusR", BlankDisc(DvdR)},
    {"Incremental", BlankDisc(DvdR), kKeepOpen},
    {"Restricted", BlankDisc(DvdRwRestricted)},
    {"RestrictedAfterAFormat", Used(DvdRwSequential), kKeepOpen},
    {"PlusRw", BlankDisc(DvdPlusRw)},
    {"Ram", BlankDisc(DvdRam)},
    {"BdRe", BlankDisc(BdRe)},
    {"HdDvdRw", BlankDisc(HdDvdRw)},
    {"Tracks", BlankDisc(DvdR), 0, 2},
};

// Of the 3024 blocks, 1024 go straight into the buffer. The other 2000 are 4,096,000 bytes, which
// take about half a second at kPace and a quarter of a second on a drive twice as fast.
class DvdProgress : public DvdTest, public testing::WithParamInterface<PacedCase> {
protected:
    /// In bytes a second; the second drive of a copy is twice as fast.
    static constexpr double kPace = 8e6;
    // The drive's buffer takes the first 2 MiB at once.
    static constexpr uint32_t kBlocks = 1024 + 2000;
};

TEST_P(DvdProgress, NeverFallsWithinAStageAndReachesTheEndOfTheRecording) {
    const PacedCase& burn = GetParam();
    for (uint32_t index = 0; index < burn.tracks; ++index)
        AddTrack(kBlocks);
    // These burns are judged by their result and their progress alone; what was recorded is not
    // compared.
    const Rig alone(m_library, burn.disc, sim::RecorderOptions{.discard = true, .bytesPerSecond = kPace});
    const HRESULT result = Burn(alone, burn.flags);
    ASSERT_EQ(result, S_OK) << alone.drive->Refusals();
    // Alone, a DVD+RW is finalized without a word.
    EXPECT_TRUE(ProgressIsTrue(std::array{result}, burn.disc.kind != DvdPlusRw));
    if (burn.tracks > 1)
        return;

    // A pace of 0 is a marker for leaving the second drive out. Its Rig is still built, but its
    // agent is not handed to the burn.
    for (const double secondPace : {0.0, 2 * kPace}) {
        SCOPED_TRACE(secondPace == 0 ? "one drive of a copy" : "two drives of a copy");
        // Otherwise the progress of the previous burn would be judged together with this one.
        m_progress.Clear();
        const Rig first(m_library, burn.disc, sim::RecorderOptions{.discard = true, .bytesPerSecond = kPace});
        const Rig second(m_library, burn.disc,
                         sim::RecorderOptions{.discard = true, .bytesPerSecond = secondPace});
        std::vector<IQVDeviceBase*> agents{first.agent};
        if (secondPace != 0)
            agents.push_back(second.agent);
        const std::vector<HRESULT> results = BurnToAll(agents, burn.flags);
        EXPECT_THAT(results, testing::Each(S_OK));
        EXPECT_TRUE(ProgressIsTrue(results));
    }
}

INSTANTIATE_TEST_SUITE_P(, DvdProgress, testing::ValuesIn(kPacedCases), testing::PrintToStringParamName());

TEST_F(DvdBurn, ASessionLaidOutForACdStartsAtBlockZeroAndIsLeftAsItWas) {
    IQVTrack& track = AddTrack(70);
    // The last block now has only 5 bytes of data, yet the track must still be recorded with its
    // full 70 blocks.
    Source().content.resize(69 * kBlock + 5);
    // Gives the session addresses meant for a CD before the burn, which must not carry over to the
    // DVD.
    Require(m_session->Layout(0, 150));
    const Rig rig(m_library, BlankDisc(DvdR));
    ASSERT_EQ(Burn(rig), S_OK) << rig.drive->Refusals();
    EXPECT_TRUE(HoldsSession(rig));
    EXPECT_EQ(rig.drive->Disc().tracks.at(0).length, 70);

    // The burn must leave the session's CD settings as they were: blocks of 2352 bytes, track at
    // once and multisession.
    uint32_t blockSize = 0;
    As<IQVReadBlock2>(&track)->GetBlockSize(&blockSize);
    EXPECT_EQ(blockSize, 2352u);
    EXPECT_EQ(As<IQVSessionParameter>(m_session)->GetWriteMethod(), WRITEMETHOD_TAO);
    EXPECT_EQ(As<IQVSessionParameter>(m_session)->GetMultiSessionMode(), MS_MULTI);
}

TEST_F(DvdBurn, ATrackWithAnAddressLandsThereOrFails) {
    AddTrack(32);
    IQVTrack& second = AddTrack(5);
    // A DVD+R keeps one ECC block between two tracks.
    for (const auto& [address, result] : {std::pair{48u, S_OK}, {64u, E_WRITE_FAILED}}) {
        // The first track ends at block 32 and the gap takes 16 more, so 48 is where the second
        // track falls and 64 cannot be met. In the failing case the track exists on the disc but
        // has no blocks.
        second.SetStartAddress(address);
        const Rig rig(m_library, BlankDisc(DvdPlusR));
        EXPECT_EQ(Burn(rig), result);
        EXPECT_EQ(rig.drive->Disc().tracks.at(1).length, SUCCEEDED(result) ? 5 : 0);
    }
}

TEST_F(DvdBurn, NegotiatesTheLayerSplit) {
    Medium fixed = BlankDisc(DvdPlusRDl);
    fixed.layerSplitFixed = true;
    const struct {
        Medium disc;
        uint32_t given;
        // The smallest split the drive accepts. Where it exceeds the given one, a second, larger
        // proposal is expected: 400,000 is refused below 500,000, and 524,288 follows.
        int32_t smallest;
        uint32_t flags;
        // The splits proposed to the drive, in order. The list is empty for a disc kept open and
        // for one whose split is already fixed.
        std::vector<uint64_t> sent;
    } cases[] = {
        // With 64 blocks on each layer, the 129th would not fit.
        {BlankDisc(DvdPlusRDl), ADDRESS_NOT_VALID, 0, 0, {96}},
        {BlankDisc(DvdPlusRDl), 2'000'000, 0, 0, {2'000'000}},
        {BlankDisc(DvdPlusRDl), 400'000, 500'000, 0, {400'000, 524'288}},
        {BlankDisc(HdDvdRDl), ADDRESS_NOT_VALID, 130'000, 0, {6624, 130'560}},
        {BlankDisc(HdDvdRDl, 400'000), 300'000, 0, 0, {300'000, 200'000}},
        {BlankDisc(DvdPlusRDl), 2'000'000, 0, kKeepOpen, {}},
        {fixed, 2'000'000, 0, 0, {}},
    };
    // Half of 129 blocks is 65 when rounded up, and the next multiple of 32 is 96, the split
    // expected in the first row.
    AddTrack(129);
    for (const auto& [disc, given, smallest, flags, sent] : cases) {
        // Stays set on the session, so each row has to set its own value, even the invalid address
        // that stands for no choice.
        As<IQVTrackMgrEx>(m_session)->SetDLSplitPoint(given);
        const Rig rig(m_library, disc, sim::RecorderOptions{.smallestLayerSplit = smallest});
        EXPECT_EQ(Burn(rig, flags), S_OK) << rig.drive->Refusals();
        EXPECT_TRUE(HoldsSession(rig));
        std::vector<uint64_t> splits;
        for (const sim::LoggedCommand& command : rig.drive->Log(Opcode::SendDiscStructure))
            splits.push_back(sim::GetNumber(command.parameters, 8, 4));
        EXPECT_EQ(splits, sent);
    }

    // The 2,000,000 of the last row is still set and lies below what this drive accepts. When no
    // split can be agreed on, the burn must fail before anything is recorded.
    const Rig stubborn(m_library, BlankDisc(DvdPlusRDl),
                       sim::RecorderOptions{.smallestLayerSplit = 2'050'000});
    EXPECT_TRUE(FAILED(Burn(stubborn)));
    EXPECT_TRUE(stubborn.drive->Disc().IsBlank());
}

TEST_F(DvdBurn, RecordsPastFourGibibytes) {
    // At 2048 bytes a block this is 4 GiB and 75,776 bytes, more than a 32-bit byte count can
    // hold.
    constexpr int32_t kBlocks = (1 << 21) + 37;
    constexpr int32_t kTailBlocks = 64;
    const Bytes head = Noise(kBlock, 1);
    const Bytes tail = Noise(kTailBlocks * kBlock, 2);
    const TempFolder folder;
    const std::string path = folder.Write("sparse.iso", head);
    // Opening for input as well keeps the existing file from being truncated, so the head
    // survives. Seeking far past the end leaves a gap that reads as zeros. The tail starts 55,296
    // bytes before the 4 GiB mark and runs across it; the 64-bit factor keeps the offset from
    // overflowing.
    std::ofstream(path, std::ios::binary | std::ios::in)
        .seekp(int64_t{kBlocks - kTailBlocks} * kBlock)
        .write(reinterpret_cast<const char*>(tail.data()), std::ssize(tail));
    IQVTrack* track = nullptr;
    Require(m_session->CreateTrack(&track));
    Require(track->SetSourceFile(path.c_str(), BLOCKTYPE_MODE1, SUBCHANNEL_NONE));

    const Rig rig(m_library, BlankDisc(DvdPlusRDl));
    // A recording of more than two million blocks would otherwise fill the log with write commands
    // that this test does not look at.
    rig.drive->EnableLog(false);
    ASSERT_EQ(m_factory->Burn(m_session, rig.agent, nullptr, 0, 0), S_OK);
    const Medium& disc = rig.drive->Disc();
    EXPECT_EQ(disc.tracks.at(0).length, kBlocks);
    // Half of the blocks, rounded up, is 2^20 + 19, and the next multiple of 32 is 2^20 + 32.
    EXPECT_EQ(disc.layerSplit, (1 << 20) + 32);
    EXPECT_EQ(EndingOf(disc), Finalized);
    // Only the two ends hold noise, and the tail would be wrong if an offset had wrapped at 4 GiB.
    EXPECT_TRUE(SameBytes(disc.UserData(0, 1), head));
    EXPECT_TRUE(SameBytes(disc.UserData(kBlocks - kTailBlocks, kTailBlocks), tail));
}

} // namespace
} // namespace tessaly::test
