/*
 * Puts one agent on top of another that offers no optional interface, with a simulated recorder at
 * the bottom. The tests check what the outer agent answers by itself and which commands still
 * reach the drive, using return codes, the recorder's log and the state of its disc.
 */
#include "device/agent/device_agent.h"
#include "sim/recorder/recorder.h"
#include "support/test_data.h"
#include "tessaly/host/device_object.h"

namespace tessaly::test {
namespace {

/// A device object with none of the optional interfaces; an agent passes its commands on.
class PlainDevice final : public CXQVDeviceAgent {
    void* FindInterface(REFIID) override { return nullptr; }
};

class AgentOfPlainDevice : public testing::Test {
protected:
    // The chain is built from the drive upwards: m_device gets its device object before m_agent is
    // placed on it.
    AgentOfPlainDevice() {
        m_device->Init(host::CreateDeviceObject(m_drive, "R:").Get());
        m_agent->Init(m_device.Get());
    }

    std::shared_ptr<sim::Recorder> m_drive = std::make_shared<sim::Recorder>();
    Ref<PlainDevice> m_device = MakeRef<PlainDevice>();
    Ref<CXQVDeviceAgent> m_agent = MakeRef<CXQVDeviceAgent>();
};

TEST_F(AgentOfPlainDevice, AnswersForWhatIsMissing) {
    EXPECT_EQ(m_agent->Ex_CheckAndSetDeviceBusyState(), S_OK);
    EXPECT_EQ(m_agent->Ex_ClearDeviceBusyState(), S_OK);
    EXPECT_EQ(m_agent->DoFlushCache(nullptr), 0);
    EXPECT_EQ(m_agent->Ex_DoCloseTrack(nullptr, 1), 1);
    EXPECT_EQ(m_agent->Ex_SetFakeMediaRemoval(), E_FAIL);
    EXPECT_EQ(m_agent->Ex_Base12Command(0, 0, 0, 0, 0, 0, 0, 0), E_NOTIMPL);
    EXPECT_EQ(ModuleLastError, E_NOTIMPL);
    // All logged commands are inquiries, so none of the calls above sent the drive anything else.
    EXPECT_EQ(m_drive->CommandCount(), m_drive->Count(sim::Opcode::Inquiry));
}

TEST_F(AgentOfPlainDevice, CannotIdentifyABdAndGuessesItsSpeed) {
    m_drive->Insert(sim::BlankDisc(sim::MediumKind::BdR));
    IQVDeviceInfoEx& info = *m_agent;
    uint32_t discExInfo = 0;
    // The call fails and still stores BD-R in its output, so a negative result does not mean that
    // the value was left alone.
    EXPECT_LT(info.GetDiscInfoEx(nullptr, &discExInfo), 0);
    EXPECT_EQ(discExInfo, DISCEXINFO_BDR);
    EXPECT_EQ(m_agent->GetActualWriteSpeed(), 172u);

    m_drive->FailOpcode(sim::Opcode::SetCdSpeed, 1);
    EXPECT_EQ(m_agent->SetReadWriteSpeed(SPEED_MAXIMUM, 300), S_OK);
    std::vector<uint32_t> tried;
    for (const sim::LoggedCommand& command : m_drive->Log(sim::Opcode::SetCdSpeed))
        tried.push_back(ByteView(command.cdb).Be16(4));
    // Bytes 4 and 5 of the command hold the write speed. The attempt with 354 is refused, and a
    // second one with 704 lets the call succeed.
    EXPECT_EQ(tried, (std::vector<uint32_t>{354, 704}));
}

TEST_F(AgentOfPlainDevice, ErasesWithACommandThatWaits) {
    // The disc starts out finalized and with data, so its being blank afterwards is the work of
    // the erase.
    m_drive->Insert(sim::DataDisc(sim::MediumKind::CdRw, Noise(2048), sim::Closure::Finalized, 400));
    EXPECT_EQ(m_agent->EraseMedia(0, 0, 0, 1, 0, nullptr, 0), S_OK) << m_drive->Refusals();
    EXPECT_TRUE(m_drive->Disc().IsBlank());
    EXPECT_TRUE(m_drive->IsTrayOpen());
}

} // namespace
} // namespace tessaly::test
