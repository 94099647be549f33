/*
 * Reads the free buffer space of a simulated CD-R recorder, first untouched and then with its
 * replies altered.
 */
#include "device/write_buffer.h"

#include "sim/recorder/discs.h"
#include "support/rig.h"

namespace tessaly::test {
namespace {

TEST(WriteBuffer, FreeSpaceIsInBytesOrZero) {
    const auto drive = std::make_shared<sim::Recorder>(sim::BlankDisc(sim::MediumKind::CdR));
    const auto device = host::CreateDeviceObject(drive, "R:");
    EXPECT_EQ(GetFreeBufferBytes(device.Get()), 2 << 20);
    // Clearing byte 3 makes the drive's number count bytes instead of blocks: 1024 blocks of 2048
    // bytes are the 2 MiB above.
    drive->SetTamper([](const host::Command& command, host::Reply&) { command.data[3] = 0; });
    EXPECT_EQ(GetFreeBufferBytes(device.Get()), 1024) << "without the block flag";
    drive->SetTamper([](const host::Command& command, host::Reply&) { command.data[1] = 6; });
    EXPECT_EQ(GetFreeBufferBytes(device.Get()), 0);
}

} // namespace
} // namespace tessaly::test
