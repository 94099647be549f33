/*
 * Checks the commands that the agent's calls send to the drive, what it logs about them and how it
 * copes with refusals. The tests call one agent interface and then look at the simulated drive's
 * record of commands, at their parameter bytes or at the log text. Failures and changed replies
 * stay in force on a rig, so the order of the steps within a test matters.
 */
#include "agent_fixture.h"

namespace tessaly::test {
namespace {

using DriveCommands = AgentTest;

TEST_F(DriveCommands, ACueSheetIsLoggedInWholeRowsAndSentWhole) {
    TextLog log;
    const Rig rig(m_library, BlankDisc(MediumKind::CdR));
    rig.Agent<IQVDeviceClient>()->SetLogSink(&log);
    // The log takes rows of eight bytes, so the last four bytes are sent but not logged. The bytes
    // 25 73 25 6E read "%s%n" and must come out as they are, which fails if the row is ever used
    // as a format string.
    const Bytes sheet = Hex("41 00 13 14 25 73 25 6E  01 02 03 04");
    EXPECT_NE(rig.agent->SendCueSheet(sheet.data(), 12), 1);
    EXPECT_EQ(log.text, "==== Send Cue Sheet =====\n41 00 13 14 25 73 25 6E \tA..\x14%s%n\n" +
                            std::string(53, '=') + "\n");
    EXPECT_EQ(Last(rig, Opcode::SendCueSheet).parameters, sheet);
}

TEST(DriveLog, NamesTheDriveOnEachStateChange) {
    const Installation installation;
    // The empty log file is put in place before the module is loaded from the same installation,
    // and is read back at the end.
    const std::string path = installation.Write("DMGRLOG.TXT", "");
    const Library library(installation.ModulePath());
    const Rig rig(library, BlankDisc(MediumKind::CdR));
    rig.agent->LockUnlock(TRUE);
    rig.Agent<IQVDeviceAction>()->LogSenseError();
    // The tray is locked at this point, so the eject is refused and leaves a sense code for the
    // next call to log.
    rig.agent->InsertEject(TRUE);
    rig.Agent<IQVDeviceAction>()->LogSenseError();

    const std::string name = std::string(" [") + As<IQVDeviceControl>(rig.device)->GetDisplayName() + "]";
    const std::string text = LoadText(path);
    EXPECT_THAT(text, HasSubstr("Lock Logical Unit" + name));
    EXPECT_THAT(text, HasSubstr("-5-53-2" + name));
    // The first sense line has to follow the eject, so the earlier LogSenseError, after a lock
    // that worked, writes none.
    EXPECT_GT(text.find("!! Sense Key"), text.find("Eject Logical Unit"));
}

TEST_F(DriveCommands, TheNextTrackIsFoundByWhateverTheDriveAnswers) {
    const Rig rig(m_library, sim::DataDisc(MediumKind::CdR, Noise(2048), sim::Closure::Appendable, 400));
    const auto next = [&rig] {
        // The 77s show that the agent writes both outputs, even where it has to fall back to 0.
        std::array<uint32_t, 2> found = {77, 77};
        Require(rig.Agent<IQVDeviceAction>()->GetNextWriteLBA(TRUE, &found[0], &found[1]));
        return found;
    };
    EXPECT_THAT(next(), ElementsAre(400 + 11'400, 2));
    // Each failure adds to the ones before. Without track information the address falls to 0 but
    // the track number stays 2, and that number is lost, and becomes 1, when the table of contents
    // fails as well.
    rig.drive->FailOpcode(Opcode::ReadTrackInformation);
    EXPECT_THAT(next(), ElementsAre(0, 2));
    rig.drive->FailOpcode(Opcode::ReadDiscInformation);
    EXPECT_THAT(next(), ElementsAre(0, 2));
    rig.drive->FailOpcode(Opcode::ReadToc);
    EXPECT_THAT(next(), ElementsAre(0, 1));
}

TEST_F(DriveCommands, TheWriteCacheIsSwitchedOnOnlyWhenItIsOff) {
    const Rig rig(m_library, BlankDisc(MediumKind::DvdR));
    for (const uint8_t flags : {0x04, 0x00}) {
        // Byte 10 of the reply is byte 2 of the mode page, after the eight-byte header, and 0x04
        // is its write cache bit. The value that is on comes first because the count of
        // ModeSelect10 runs on through the loop.
        ChangeReplies(rig, Opcode::ModeSense10, [flags](std::span<uint8_t> reply) { reply[10] = flags; });
        EXPECT_EQ(rig.Agent<IQVDeviceAction>()->CheckAndEnableCache(), S_OK);
        ASSERT_EQ(rig.drive->Count(Opcode::ModeSelect10), flags ? 0u : 1u);
    }
    EXPECT_EQ(Last(rig, Opcode::ModeSelect10).parameters.at(10), 0x04);
}

TEST_F(DriveCommands, TheLayerSplitIsSetAndReadBack) {
    const Rig rig(m_library, BlankDisc(MediumKind::DvdPlusRDl));
    IQVDeviceAction5* action = rig.Agent<IQVDeviceAction5>();
    uint32_t address = 0, fixed = 7;
    ASSERT_EQ(action->GetLayerSplitAddress(&address, &fixed, 0), S_OK);
    // An untouched disc is split in the middle, at 2,086,912, and the 7 must be overwritten with
    // 0. After the split has been set, the same output turns to 1.
    EXPECT_THAT((std::array{address, fixed}), ElementsAre(4'173'824 / 2, 0));
    ASSERT_EQ(action->SetLayerSplitAddress(0x123450, 0), S_OK) << rig.drive->Refusals();
    ASSERT_EQ(action->GetLayerSplitAddress(&address, &fixed, 0), S_OK);
    EXPECT_THAT((std::array{address, fixed}), ElementsAre(0x123450, 1));

    EXPECT_LT(action->SetLayerSplitAddress(0x123450, 1), 0);
    EXPECT_EQ(Last(rig, Opcode::SendDiscStructure).cdb, Hex("BF 000000000000 21 000C 0000"));
}

TEST_F(DriveCommands, FormatUnitTakesTheCallersList) {
    const Rig rig(m_library, BlankDisc(MediumKind::DvdPlusRw));
    Bytes list = Hex("0000 0008 FFFFFFFF 98 000000");
    EXPECT_LT(rig.Agent<IQVDeviceBase10>()->FormatUnitEx(list.data(), 12, 0x07, 0x0102, 3), 0);
    // The CDB shows where the arguments go: 0x07 into byte 1, 0x0102 into bytes 3 and 4 and 3 into
    // byte 5. This call fails, while the same list succeeds below with 0x11.
    EXPECT_EQ(Last(rig, Opcode::FormatUnit).cdb, Hex("04 07 00 0102 03"));
    EXPECT_EQ(rig.Agent<IQVDeviceBase10>()->FormatUnitEx(list.data(), 12, 0x11, 0, 0), S_OK)
        << rig.drive->Refusals();
    EXPECT_NE(rig.drive->Disc().format, sim::FormatState::Unformatted);
}

} // namespace
} // namespace tessaly::test
