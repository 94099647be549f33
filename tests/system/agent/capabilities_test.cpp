/*
 * Checks what the agent says a drive can do and where that knowledge comes from. GetDeviceInfo
 * reports flags without a refresh, while queries such as CanWriteCDR answer from a cache that
 * RefreshDeviceInfo fills. The simulated drive's options and disc vary the expected flags. The
 * Quirks tests load a module of their own, with a file beside it that corrects single models.
 */
#include "agent_fixture.h"

namespace tessaly::test {
namespace {

using sim::WriteType;

// These stand apart from the raw modes because a drive that refuses session-at-once loses them
// together with DEVINFO_SAO.
constexpr uint32_t kSaoWithSubChannel = DEVINFO_SRAW16 | DEVINFO_SRAW96P | DEVINFO_SRAW96R;
constexpr uint32_t kRawModes = DEVINFO_RAW | DEVINFO_RAW16 | DEVINFO_RAW96P | DEVINFO_RAW96R;
constexpr uint32_t kWriteModes = DEVINFO_TAO | DEVINFO_SAO | DEVINFO_PACKET | kSaoWithSubChannel | kRawModes;

uint32_t DevInfoOf(const Rig& rig) {
    uint32_t info = 0;
    Require(rig.Agent<IQVDeviceInfo>()->GetDeviceInfo(&info, nullptr));
    return info;
}

using Capabilities = AgentTest;

TEST_F(Capabilities, AreCachedByTheFirstRefresh) {
    const Rig rig(m_library, BlankDisc(MediumKind::CdR));
    IQVDeviceClient* client = rig.Agent<IQVDeviceClient>();
    IQVDeviceInfo* info = rig.Agent<IQVDeviceInfo>();
    // The result is dropped on purpose: the call is here to show that GetDeviceInfo does not fill
    // the cache.
    DevInfoOf(rig);
    EXPECT_FALSE(info->CanWriteCDR());

    ASSERT_EQ(client->RefreshDeviceInfo(0), S_OK);
    EXPECT_TRUE(rig.IsIdle());
    EXPECT_THAT((std::array{info->CanWriteCDR(), info->CanWriteCDText(), info->CanWriteDVDPlusRW(),
                            info->SupportRaw96R(), info->SupportTestWrite(),
                            rig.Agent<IQVDeviceInfo3>()->HasRWInfoBit29(),
                            rig.Agent<IQVDeviceInfo4>()->CanReadBDROM(),
                            rig.Agent<IQVDeviceInfo5>()->CanReadDVDRDualLayer(),
                            rig.Agent<IQVDeviceInfo6>()->CanWriteHDDVDRW()}),
                testing::Each(1));
    EXPECT_FALSE(info->CanWriteMountRainier());
    EXPECT_EQ(info->GetBufferSize(nullptr), 2048u);
    uint32_t readSpeed = 0, writeSpeed = 0;
    client->GetMaxSpeeds(&readSpeed, &writeSpeed);
    EXPECT_THAT((std::array{readSpeed, writeSpeed}), ElementsAre(8467, 8467));

    // The drive changes after the cache is filled. A refresh with 0 then sends no command and
    // keeps the old answers; only a refresh with 1 asks again and notices that raw writing is
    // gone.
    rig.drive->Options().refusedWriteTypes = {WriteType::Raw};
    rig.drive->ClearLog();
    EXPECT_EQ(client->RefreshDeviceInfo(0), S_OK);
    EXPECT_TRUE(rig.drive->Log().empty());
    EXPECT_EQ(client->RefreshDeviceInfo(1), S_OK);
    EXPECT_FALSE(info->SupportRaw96R());
}

TEST_F(Capabilities, WriteModesAreThoseThatTheDriveAccepts) {
    const struct {
        sim::RecorderOptions options;
        // The modes that must disappear, and no others. Refusing block type 2, for example, costs
        // one session-at-once mode and one raw mode, since both need it.
        uint32_t lacks;
        // The write type that the drive is left with after the query: track-at-once, or
        // session-at-once when the drive refuses the former.
        WriteType left = WriteType::TrackAtOnce;
    } cases[] = {
        {{}, 0},
        {{.refusedWriteTypes = {WriteType::Raw}}, kRawModes},
        {{.refusedWriteTypes = {WriteType::SessionAtOnce}}, DEVINFO_SAO | kSaoWithSubChannel},
        {{.refusedWriteTypes = {WriteType::Incremental}}, DEVINFO_PACKET},
        {{.refusedWriteTypes = {WriteType::TrackAtOnce}}, DEVINFO_TAO, WriteType::SessionAtOnce},
        {{.refusedBlockTypes = {2}}, DEVINFO_SRAW96P | DEVINFO_RAW96P},
    };
    for (const auto& row : cases) {
        const Rig rig(m_library, BlankDisc(MediumKind::CdR), row.options);
        // Comparing the whole mask catches a mode that is wrongly kept as well as one that is
        // wrongly lost.
        EXPECT_EQ(DevInfoOf(rig) & kWriteModes, kWriteModes & ~row.lacks) << rig.drive->Refusals();
        EXPECT_EQ(rig.drive->CurrentWriteParameters().writeType, row.left);
    }
}

TEST_F(Capabilities, DependOnTheDisc) {
    constexpr uint32_t kAll = DEVINFO_TESTWRITE | DEVINFO_BUFFERUNDERRUNFREE | DEVINFO_ERASEDISC;
    // Each temporary rig lives until the end of its statement, long enough for the query. The mask
    // hides the other flags, which this test leaves open.
    EXPECT_EQ(DevInfoOf(Rig(m_library, BlankDisc(MediumKind::DvdR))) & kAll, kAll);
    EXPECT_EQ(DevInfoOf(Rig(m_library, BlankDisc(MediumKind::DvdPlusR))) & kAll, 0u);
    EXPECT_EQ(DevInfoOf(Rig(m_library, BlankDisc(MediumKind::DvdRwRestricted))) & kAll,
              kAll & ~DEVINFO_TESTWRITE);
}

TEST_F(Capabilities, WithoutModePagesSpeedsComeFromPerformanceAndNothingIsTried) {
    const Rig rig(m_library, BlankDisc(MediumKind::DvdR));
    // With this command failing there are no write parameters to start from, so no mode may be
    // claimed and no MODE SELECT may be sent.
    rig.drive->FailOpcode(Opcode::ModeSense10);
    EXPECT_EQ(DevInfoOf(rig) & kWriteModes, 0u);
    EXPECT_EQ(rig.drive->Count(Opcode::ModeSelect10), 0u);
    uint32_t readSpeed = 0, writeSpeed = 0;
    rig.Agent<IQVDeviceClient>()->GetMaxSpeeds(&readSpeed, &writeSpeed);
    // The speeds are known here although RefreshDeviceInfo was never called.
    EXPECT_THAT((std::array{readSpeed, writeSpeed}), ElementsAre(22160, 22160));
}

TEST(Quirks, CorrectOnlyTheModelsThatTheyName) {
    const Installation installation({"quirkbook.dll"});
    // The file must be in place before the library is loaded. The library is declared after the
    // installation, so it is destroyed before the folder is removed.
    installation.Write("OCDCfg.dat",
                       "TESSALY|ODD|1.00|1=No\nTESSALY|ODD|1.00|3=YES\nTESSALY|VAGUE|1.00|1=maybe\n");
    const Library library(installation.ModulePath());
    // For ODD, "1=No" takes the CD-Text flag away and "3=YES" sets bit 30. "maybe" is neither yes
    // nor no, so VAGUE keeps the same flags as PLAIN, which has no line in the file.
    const std::pair<const char*, uint32_t> cases[] = {
        {"ODD", DEVRWINFO_QUIRK_BIT30}, {"VAGUE", DEVRWINFO_WRITE_CDTEXT}, {"PLAIN", DEVRWINFO_WRITE_CDTEXT}};
    for (const auto& [product, bits] : cases) {
        const Rig rig(library, sim::RecorderOptions{.unit = {.product = product}});
        uint32_t rwInfo = 0;
        ASSERT_EQ(rig.Agent<IQVDeviceInfo>()->GetDeviceInfo(nullptr, &rwInfo), S_OK);
        EXPECT_EQ(rwInfo & (DEVRWINFO_WRITE_CDTEXT | DEVRWINFO_QUIRK_BIT30), bits) << product;
    }
}

TEST(Quirks, ASlowDriveGetsTimeBeforeReadCapacity) {
    const Installation installation({"quirkbook.dll"});
    installation.Write("OCDCfg.dat", "TESSALY|SLOW|1.00|5=Yes\n");
    const Library library(installation.ModulePath());
    // The QUICK drive is the control: the same file is present, but no line names it, so it must
    // not get the long timeout.
    for (const bool slow : {false, true}) {
        const Rig rig(library, BlankDisc(MediumKind::DvdRam),
                      sim::RecorderOptions{.unit = {.product = slow ? "SLOW" : "QUICK"}});
        uint8_t reply[8];
        EXPECT_EQ(rig.agent->ReadCapacity(reply, sizeof reply), 1);
        // One comparison covers both drives: the timeout must be 600 seconds for SLOW and anything
        // else for QUICK.
        EXPECT_EQ(Last(rig, Opcode::ReadCapacity).timeoutSeconds == 600, slow);
    }
}

} // namespace
} // namespace tessaly::test
