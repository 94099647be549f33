/*
 * Sends write parameters through an agent to a simulated recorder and compares the mode page that
 * arrives there, first with the defaults and then for packet writing.
 */
#include "device/agent/device_agent.h"
#include "device/write_parameter.h"
#include "model/session/track_manager.h"
#include "sim/recorder/recorder.h"
#include "support/test_data.h"
#include "tessaly/host/device_object.h"

namespace tessaly::test {
namespace {

TEST(WriteParameter, ReachesTheDriveThroughTheAgent) {
    const auto drive = std::make_shared<sim::Recorder>(sim::BlankDisc(sim::MediumKind::CdR));
    const auto agent = MakeRef<CXQVDeviceAgent>();
    EXPECT_EQ(agent->Init(nullptr), E_INVALIDARG);
    ASSERT_EQ(agent->Init(host::CreateDeviceObject(drive, "R:").Get()), S_OK);
    // The agent keeps the device it has and refuses another one. The failed call with null did not
    // count as its first.
    EXPECT_EQ(agent->Init(host::CreateDeviceObject(std::make_shared<sim::Recorder>(), "S:").Get()),
              E_INVALIDARG);

    const auto manager = MakeRef<CXTrackManager>();
    IQVSessionParameter* session = Borrow<IQVSessionParameter>(static_cast<IQVTrackMgr*>(manager.Get()));
    const auto parameters = MakeRef<CXWriteParameter>();
    const auto pageSent = [&](bool packet) {
        EXPECT_EQ(agent->SetWriteParameters(parameters.Get(), session, packet), S_OK) << drive->Refusals();
        const Bytes list = drive->Log(sim::Opcode::ModeSelect10).back().parameters;
        // The parameter header of eight bytes and the page's code and length come first, so this
        // slice starts at byte 2 of the page.
        return Bytes(list.begin() + 10, list.begin() + 22);
    };
    EXPECT_EQ(pageSent(false), Hex("01 C4 08 00 0000 00 00 00000000"));
    // Packets on a CD always get underrun protection.
    session->SetWriteMethod(kWriteTypePacket);
    parameters->SetDataBlockType(10);
    // In the first byte, 40 is the underrun protection. In the second, 20 marks fixed packets,
    // whose size of 16 blocks fills the last four bytes. 0A is the data block type set above.
    EXPECT_EQ(pageSent(true), Hex("60 E5 0A 10 0000 00 00 00000010"));
    EXPECT_EQ(agent->SetWriteParameters(nullptr, session, FALSE), E_INVALIDARG);
}

} // namespace
} // namespace tessaly::test
