/*
 * Checks the life and identity of the agent that CreateDeviceAgent makes around a device object:
 * which drives get one, who holds whom, which interfaces it answers and what it reports before
 * anything is set. Agents are released by hand, while devices sit in a ComPtr. The tests read the
 * device's reference count to learn whether an agent still lives.
 */
#include "agent_fixture.h"

namespace tessaly::test {
namespace {

// Release returns the count that is left, so the added reference cancels out: a device held by one
// ComPtr gives 1. The parameter is a reference because a copied ComPtr would be counted too.
ULONG ReferencesOf(const ComPtr<IQVDeviceBase>& object) {
    object->AddRef();
    return object->Release();
}

class AgentObject : public AgentTest {
protected:
    static ComPtr<IQVDeviceBase> DeviceOfType(uint8_t type) {
        return host::CreateDeviceObject(
            std::make_shared<sim::Recorder>(BlankDisc(MediumKind::CdR),
                                            sim::RecorderOptions{.unit = {.deviceType = type}}),
            "R:");
    }

    ComPtr<XOVIDeviceMgr> m_manager = m_library.Create<XOVIDeviceMgr>(CLSID_OVXBurnCom);
};

// In this table only 0x05 and 0x07 bring an agent. 0x87 has the same low five bits as 0x07 but
// gives an error, while 0x00 and 0x1F give S_OK with a null agent, so a caller must check the
// pointer as well as the result.
TEST_F(AgentObject, IsMadeOnlyForOpticalDrives) {
    const struct {
        uint8_t inquiryByte;
        HRESULT result;
        bool made;
    } cases[] = {{0x05, S_OK, true},
                 {0x07, S_OK, true},
                 {0x87, E_OUTOFMEMORY, false},
                 {0x00, S_OK, false},
                 {0x1F, S_OK, false}};
    for (const auto& row : cases) {
        SCOPED_TRACE(int{row.inquiryByte});
        const ComPtr<IQVDeviceBase> device = DeviceOfType(row.inquiryByte);
        IQVDeviceBase* agent = nullptr;
        EXPECT_EQ(m_manager->CreateDeviceAgent(device.Get(), &agent), row.result);
        EXPECT_EQ(agent != nullptr, row.made);
        // With nowhere to put the agent the result stays the same, and the count below shows that
        // this call leaves nothing holding the device.
        EXPECT_EQ(m_manager->CreateDeviceAgent(device.Get(), nullptr), row.result);
        EXPECT_FALSE(device->IsOpen());
        if (agent)
            agent->Release();
        EXPECT_EQ(ReferencesOf(device), 1u);
    }
    IQVDeviceBase* agent = nullptr;
    EXPECT_EQ(m_manager->CreateDeviceAgent(nullptr, &agent), E_INVALIDARG);
}

TEST_F(AgentObject, OutlivesTheModulesHoldsAndEndsWithEitherHabitOfAHost) {
    // A new agent starts at a count of zero: AddRef gives 1, and Release gives 0 with or without
    // it. So a host may release the pointer just as it got it, or after adding a reference, and
    // either way ends the agent.
    for (const bool addsReference : {false, true}) {
        const ComPtr<IQVDeviceBase> device = DeviceOfType(sim::kMultimediaDevice);
        IQVDeviceBase* agent = nullptr;
        ASSERT_EQ(m_manager->CreateDeviceAgent(device.Get(), &agent), S_OK);
        if (addsReference) {
            EXPECT_EQ(agent->AddRef(), 1u);
        }
        // A burn holds the agent, even one that has nothing to record.
        As<XOVIBurnFactory>(m_manager)->Burn(NewSession(), agent, nullptr, 0, 0);
        // The test and the agent hold one reference each. A count of 1 would mean that the agent
        // had already ended with the burn, so the assertion stops the test before `agent` is used
        // again.
        ASSERT_EQ(ReferencesOf(device), 2u);
        EXPECT_EQ(agent->Release(), 0u);
        EXPECT_EQ(ReferencesOf(device), 1u);
    }
}

TEST_F(AgentObject, AnswersItsInterfacesWithOneIdentity) {
    const Rig rig(m_library);
    for (const IID& iid : {IID_IQVDeviceClient,  IID_IQVDeviceClient2,
                           IID_IQVDeviceBase,    IID_IQVDeviceBase2,
                           IID_IQVDeviceBase3,   IID_IQVDeviceBase4,
                           IID_IQVDeviceBase5,   IID_IQVDeviceBase6,
                           IID_IQVDeviceBase8,   IID_IQVDeviceBase10,
                           IID_IQVDeviceBase12,  IID_IQVDeviceInfo,
                           IID_IQVDeviceInfo2,   IID_IQVDeviceInfo3,
                           IID_IQVDeviceInfo4,   IID_IQVDeviceInfo5,
                           IID_IQVDeviceInfo6,   IID_IQVDeviceInfoEx,
                           IID_IQVDeviceAction,  IID_IQVDeviceAction2,
                           IID_IQVDeviceAction3, IID_IQVDeviceAction4,
                           IID_IQVDeviceAction5, IID_IQVDevice_MMCInfo,
                           IID_IQVDeviceDVDCmd,  IID_IKCDRDiscSourceErrorReport2}) {
        void* part = nullptr;
        ASSERT_EQ(rig.agent->QueryInterface(iid, &part), S_OK);
        // Whichever interface was asked for, its IUnknown must be the same pointer as the agent's
        // IQVDeviceClient.
        EXPECT_EQ(As<IUnknown>(static_cast<IUnknown*>(part)), rig.Agent<IQVDeviceClient>());
    }
    // An interface that the agent lacks gives E_NOTIMPL and leaves the pointer alone, so a caller
    // cannot count on finding null there. Starting from `this` makes a stray write of null
    // visible.
    void* untouched = this;
    EXPECT_EQ(rig.agent->QueryInterface(IID_IQVDeviceControl, &untouched), E_NOTIMPL);
    EXPECT_EQ(untouched, this);
}

TEST_F(AgentObject, NamesItsDriveAndStartsFromTheDefaults) {
    const Rig rig(m_library);
    IQVDeviceClient* client = rig.Agent<IQVDeviceClient>();
    char text[DEVICE_NAME_SIZE] = {};
    EXPECT_EQ(client->GetDeviceName(text), S_OK);
    EXPECT_STREQ(text, As<IQVDeviceControl>(rig.device)->GetDisplayName());
    EXPECT_EQ(client->GetProduct(text), S_OK);
    EXPECT_STREQ(text, "SIM RECORDER");
    // A null buffer is accepted and is no error.
    EXPECT_EQ(client->GetVendor(nullptr), S_OK);

    uint32_t attempts = 0;
    rig.Agent<IKCDRDiscSourceErrorReport2>()->GetErrorReportMode(&attempts);
    EXPECT_EQ(attempts, 2u);
    EXPECT_EQ(client->GetWriteSpeed(), 65535u);
    EXPECT_EQ(rig.Agent<IQVDeviceAction>()->GetActionValue(), 6u);

    ComPtr<IQVDeviceBase> device;
    EXPECT_EQ(rig.Agent<IQVDeviceAction3>()->GetDevice(&device), S_OK);
    EXPECT_EQ(device.Get(), rig.device.Get());
    // The rig, the agent and the pointer just returned make three, so GetDevice adds a reference
    // for its caller.
    EXPECT_EQ(ReferencesOf(device), 3u);
}

TEST_F(AgentObject, SharesTheBusyMarkWithOtherAgentsOfTheDrive) {
    const Rig rig(m_library);
    IQVDeviceBase* other = nullptr;
    // This device object is a temporary, so after this statement the new agent keeps it alive. The
    // two agents have different device objects and share the simulated drive and its letter.
    ASSERT_EQ(m_manager->CreateDeviceAgent(host::CreateDeviceObject(rig.drive, "R:").Get(), &other), S_OK);
    EXPECT_EQ(rig.Agent<IQVDeviceBase5>()->Ex_CheckAndSetDeviceBusyState(), S_OK);
    EXPECT_LT(As<IQVDeviceBase5>(other)->Ex_CheckAndSetDeviceBusyState(), 0);
    EXPECT_EQ(rig.Agent<IQVDeviceBase5>()->Ex_ClearDeviceBusyState(), S_OK);
    // IsIdle takes the mark itself and gives it back, so it passes only if the clear above worked.
    EXPECT_TRUE(rig.IsIdle());
    other->Release();
}

} // namespace
} // namespace tessaly::test
