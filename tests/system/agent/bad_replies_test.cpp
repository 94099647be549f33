/*
 * Alters the drive's replies through the recorder's tamper hook before the module sees them, and
 * checks that the agent neither acts on a false mode page nor fails on random damage. The first
 * test changes one chosen byte on a fresh drive for each case; the second scatters extreme values
 * over the replies for each medium in the table.
 */
#include "agent_fixture.h"

#include <random>

namespace tessaly::test {
namespace {

using BadReplies = AgentTest;

TEST_F(BadReplies, AModePageThatLiesIsNeverSentBack) {
    // Offsets count from the start of the MODE SENSE(10) reply, whose header takes eight bytes.
    // The length in bytes 0 and 1 does not count itself, so a length of 6 ends the reply with the
    // header. 0xFF in byte 6 claims at least 65,280 bytes of descriptors.
    const std::pair<size_t, uint8_t> lies[] = {
        {1, 0x06}, // no page at all
        {6, 0xFF}, // block descriptors beyond the buffer
        {8, 0x01}, // another page
        {9, 0x02}, // a page too short for its fields
    };
    for (const auto& lie : lies) {
        const Rig rig(m_library, BlankDisc(MediumKind::CdR));
        ChangeReplies(rig, Opcode::ModeSense10,
                      [lie](std::span<uint8_t> reply) { reply[lie.first] = lie.second; });
        EXPECT_EQ(rig.Agent<IQVDeviceAction>()->PrepareSessionWriteParameters(
                      As<IQVSessionParameter>(NewSession()), FALSE, 0, FALSE),
                  E_MODE_SELECT_FAILED)
            << lie.first;
        // The error alone could also come from a drive that refused the page; the count shows that
        // none was sent.
        EXPECT_EQ(rig.drive->Count(Opcode::ModeSelect10), 0u);
    }
}

// The checked build traps on an overrun of a span and on overflowing arithmetic.
TEST_F(BadReplies, DamagedRepliesAreSurvived) {
    std::mt19937 random(1);
    for (const sim::MediumType& type : sim::MediaTable()) {
        const Rig rig(m_library, sim::DataDisc(type.kind, Noise(2048), sim::Closure::Finalized, 400));
        rig.drive->EnableLog(false);
        rig.drive->SetTamper([&random](const host::Command& command, host::Reply& reply) {
            if (command.direction != host::Direction::In)
                return;
            for (uint8_t& byte : command.data.first(reply.transferred)) {
                // About one byte in eight is hit. The fixed seed and the shared generator make the
                // damage depend on the order of media and commands, so changing either changes
                // what is tested.
                if (random() % 8 == 0)
                    byte = std::array<uint8_t, 4>{0x00, 0x7F, 0x80, 0xFF}[random() % 4];
            }
        });
        IQVSessionParameter* session = As<IQVSessionParameter>(NewSession());
        for (int round = 0; round < 10; ++round) {
            uint32_t info = 0, free = 0, total = 0;
            EXPECT_EQ(rig.Agent<IQVDeviceInfo>()->GetDiscInfo(&info, &free, &total), S_OK);
            // The numbers may be wrong, but they must still fit together.
            EXPECT_LE(free, total);
            EXPECT_EQ(rig.Agent<IQVDeviceClient>()->RefreshDeviceInfo(1), S_OK);
            EXPECT_EQ(rig.Agent<IQVDeviceInfo>()->GetDiscLayout(nullptr, nullptr, nullptr), S_OK);
            EXPECT_EQ(rig.Agent<IQVDeviceAction>()->CheckAndEnableCache(), S_OK);
            // The result is left unchecked because a damaged mode page may rightly make this call
            // fail, as in the test above.
            rig.Agent<IQVDeviceAction>()->PrepareSessionWriteParameters(session, FALSE, 0, FALSE);
        }
    }
}

} // namespace
} // namespace tessaly::test
