/*
 * Checks the write parameters that the agent sends to the drive before a session or a track is
 * written. The fixture builds a session with one data track, the tests set its options, and the
 * agent turns them into a mode page. The result is read either as bytes, through SentPage, or from
 * the simulated drive's own view of the page. Other tests cover test mode, underrun protection and
 * a page that the drive refuses.
 */
#include "agent_fixture.h"

namespace tessaly::test {
namespace {

class WriteParameters : public AgentTest {
protected:
    WriteParameters() {
        Require(m_session->CreateTrack(&m_track));
        Require(m_track->SetSourceFile(m_folder.Write("data", Noise(2048)).c_str(), BLOCKTYPE_MODE1,
                                       SUBCHANNEL_NONE));
        // Copying is forbidden for the whole fixture, which is why the log test expects "Digital
        // copy prohibited".
        m_track->SetCopyPermitted(FALSE);
    }
    // The session is let go here, before the members are destroyed, because its track was given a
    // source file inside `m_folder`.
    ~WriteParameters() override { m_sessions.Reset(); }

    void SetSession(uint8_t method, uint8_t multiSession, uint8_t format = 0) {
        m_settings->SetWriteMethod(method);
        m_settings->SetMultiSessionMode(multiSession);
        m_settings->SetSessionFormat(format);
    }

    HRESULT PrepareTrack(const Rig& rig, bool packet = false, bool fixed = false, bool multi = false) {
        return rig.Agent<IQVDeviceAction>()->PrepareTrackWriteParameters(m_track, m_settings, packet, 0, 0,
                                                                         fixed, multi);
    }

    /// Bytes 2 to 13 of the page, from the write type to the packet size.
    static Bytes SentPage(const Rig& rig) {
        // The list starts with an eight-byte header, so byte 2 of the page is at index 10. The
        // range stops before index 22, which gives the twelve bytes 2 to 13.
        const Bytes list = Last(rig, Opcode::ModeSelect10).parameters;
        return {list.begin() + 10, list.begin() + 22};
    }

    TempFolder m_folder;
    // Members are initialized in the order of their declaration, so `m_session` has to stay above
    // `m_settings`, which is obtained from it.
    IQVTrackMgr* m_session = NewSession();
    IQVSessionParameter* m_settings = As<IQVSessionParameter>(m_session);
    IQVTrack* m_track = nullptr;
};

TEST_F(WriteParameters, DescribeAWholeSession) {
    // The second and third rows differ in the two flags alone. `keepMulti` turns the field of a
    // final session from 0 into 1, and the subchannel changes the block type from 13 to 3.
    const struct {
        uint8_t multiSession, format;
        bool subChannel, keepMulti;
        uint8_t sentMultiSession, sentBlockType;
    } cases[] = {{MS_MULTI, 0x00, false, false, 3, 0},
                 {MS_FINAL, 0x20, false, false, 0, 13},
                 {MS_FINAL, 0x20, true, true, 1, 3}};
    for (const auto& row : cases) {
        const Rig rig(m_library, BlankDisc(MediumKind::CdR));
        SetSession(WRITEMETHOD_DAO, row.multiSession, row.format);
        rig.Agent<IQVDeviceClient>()->SetWriteSpeed(1500);
        ASSERT_EQ(rig.Agent<IQVDeviceAction>()->PrepareSessionWriteParameters(m_settings, row.subChannel, 96,
                                                                              row.keepMulti),
                  S_OK)
            << rig.drive->Refusals();
        const sim::WriteParameters sent = rig.drive->CurrentWriteParameters();
        EXPECT_EQ(sent.writeType, sim::WriteType::SessionAtOnce);
        EXPECT_THAT((std::array{sent.multiSession, sent.blockType, sent.sessionFormat}),
                    ElementsAre(row.sentMultiSession, row.sentBlockType, row.format));
        // The agent was given 1500, and the drive ends up at 1411, a speed that does not exceed
        // the request.
        EXPECT_EQ(rig.drive->WriteSpeed(), 1411u);
    }
}

TEST_F(WriteParameters, RawWritingKeepsItsBlockTypeInAnXaSession) {
    const Rig rig(m_library, BlankDisc(MediumKind::CdR));
    SetSession(WRITEMETHOD_RAW, MS_FINAL, SESSIONFORMAT_XA);
    ASSERT_EQ(rig.Agent<IQVDeviceAction4>()->PrepareSessionWriteParametersEx(m_settings, FALSE, 1, 3, FALSE),
              S_OK)
        << rig.drive->Refusals();
    EXPECT_EQ(rig.drive->CurrentWriteParameters().writeType, sim::WriteType::Raw);
    // The 3 passed to the call has to arrive as it is, without being replaced by a block type
    // derived from the XA format.
    EXPECT_EQ(rig.drive->CurrentWriteParameters().blockType, 3);
}

TEST_F(WriteParameters, DescribeATrack) {
    // Rows one and two show multi-session alone: 44 becomes C4. In the last row E5 is made of C0
    // for multi-session, 20 for fixed packets and 5 for the track mode, and the page ends with the
    // packet size 0x10, or 16 blocks. Block type 08 is the 2048-byte Mode 1 block throughout.
    const struct {
        MediumKind kind;
        uint8_t method, multiSession;
        bool packet, fixed, multi;
        const char* page;
    } cases[] = {
        {MediumKind::CdR, 1, MS_FINAL, false, false, false, "01 44 08 00 0000 00 00 00000000"},
        {MediumKind::CdR, 1, MS_MULTI, false, false, false, "01 C4 08 00 0000 00 00 00000000"},
        {MediumKind::DvdR, 2, MS_FINAL, true, false, false, "02 45 08 00 0000 00 00 00000000"},
        {MediumKind::DvdR, 0, MS_FINAL, true, true, true, "20 E5 08 10 0000 00 00 00000010"},
    };
    for (const auto& row : cases) {
        const Rig rig(m_library, BlankDisc(row.kind));
        SetSession(row.method, row.multiSession);
        EXPECT_EQ(PrepareTrack(rig, row.packet, row.fixed, row.multi), S_OK) << rig.drive->Refusals();
        EXPECT_EQ(SentPage(rig), Hex(row.page));
    }
}

TEST_F(WriteParameters, TestWritingIsSwitchedOffWhereItWouldNotBeATest) {
    // Test mode survives if the drive can do it and the medium and method allow it. On a CD-R,
    // methods 1 and 2 keep it and 3 does not. DVD+R, DVD+RW, restricted overwrite DVD-RW and BD-R
    // lose it even on a capable drive.
    const struct {
        MediumKind kind;
        uint8_t method;
        bool driveCan, stays;
    } cases[] = {{MediumKind::CdR, 1, true, true},        {MediumKind::CdR, 2, true, true},
                 {MediumKind::CdR, 3, true, false},       {MediumKind::CdR, 1, false, false},
                 {MediumKind::CdR, 2, false, false},      {MediumKind::DvdR, 2, true, true},
                 {MediumKind::DvdR, 0, false, false},     {MediumKind::DvdRwSequential, 0, true, true},
                 {MediumKind::DvdPlusRw, 0, true, false}, {MediumKind::DvdPlusR, 0, true, false},
                 {MediumKind::DvdPlusR, 2, true, false},  {MediumKind::DvdRwRestricted, 0, true, false},
                 {MediumKind::BdR, 0, true, false}};
    for (const auto& row : cases) {
        SCOPED_TRACE(&row - cases);
        const Rig rig(m_library, BlankDisc(row.kind), sim::RecorderOptions{.testWrite = row.driveCan});
        rig.Agent<IQVDeviceClient>()->SetTestWrite(1);
        SetSession(row.method, MS_MULTI);
        PrepareTrack(rig);
        // The agent's own setting is cleared along with the bit in the page, so a host that asks
        // afterwards learns that the write will be real.
        EXPECT_EQ(rig.Agent<IQVDeviceClient>()->GetTestWrite(), row.stays);
        // The first byte of SentPage is byte 2 of the page, where 0x10 is the test write bit.
        EXPECT_EQ((SentPage(rig)[0] & 0x10) != 0, row.stays);
    }
}

TEST_F(WriteParameters, LinkProtectionFollowsTheUnderrunFlag) {
    const Rig rig(m_library, BlankDisc(MediumKind::CdR), sim::RecorderOptions{.linkProtectionPage = true});
    const auto selectsFor = [&](uint8_t protect) {
        rig.Agent<IQVDeviceClient>()->SetBufferUnderrunFree(protect);
        // Empties the log so that the returned count covers this one preparation.
        rig.drive->ClearLog();
        Require(PrepareTrack(rig));
        EXPECT_EQ(rig.drive->CurrentWriteParameters().underrunProtection, protect);
        return rig.drive->Count(Opcode::ModeSelect10);
    };
    // Sets a known starting state. The change to 1 then takes two MODE SELECT commands, and
    // repeating the 1 takes one, since the protection is already as wanted.
    selectsFor(0);
    EXPECT_EQ(selectsFor(1), 2u);
    // Index 11 is byte 3 of the page after the eight-byte header, taken from the later of the two
    // commands.
    EXPECT_EQ(Last(rig, Opcode::ModeSelect10).parameters.at(11), 1);
    EXPECT_EQ(selectsFor(1), 1u);
}

TEST_F(WriteParameters, ARefusedPageFailsAndIsLoggedWithItsSense) {
    TextLog log;
    const Rig rig(m_library, BlankDisc(MediumKind::CdR),
                  sim::RecorderOptions{.refusedWriteTypes = {sim::WriteType::SessionAtOnce}});
    rig.Agent<IQVDeviceClient>()->SetLogSink(&log);
    // This choice leads to Session-at-Once, the one write type that the drive was told to refuse.
    SetSession(WRITEMETHOD_DAO, MS_MULTI);
    EXPECT_LT(PrepareTrack(rig), 0);
    EXPECT_THAT(
        log.text,
        HasSubstr(
            "    Write Type Field: Session-at-Once\n"
            "    Next session allowed. B0 pointer = next possible program area.\n"
            "    [Data track, recorded uninterrupted][Digital copy prohibited]\n"
            "    Mode 1(ISO/IEC 10149): 2048 bytes of users data Block type #8, block size = [2048]\n"));
    // The sense comes after the description of the page. No speed command follows, as the
    // preparation stops at the refusal.
    EXPECT_THAT(log.text, testing::EndsWith("-5-26-0\n"));
    EXPECT_EQ(rig.drive->Count(Opcode::SetCdSpeed), 0u);
}

} // namespace
} // namespace tessaly::test
