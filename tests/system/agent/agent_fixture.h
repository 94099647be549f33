#pragma once

#include "support/callbacks.h"
#include "support/rig.h"

#include <gmock/gmock.h>

namespace tessaly::test {

using sim::BlankDisc;
using sim::MediumKind;
using sim::Opcode;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

class AgentTest : public testing::Test {
protected:
    /// An empty session, which lives as long as the fixture.
    IQVTrackMgr* NewSession() const {
        IQVTrackMgr* session = nullptr;
        Require(m_sessions->CreateBurnData(&session));
        return session;
    }

    Library m_library;
    ComPtr<XOVIBurnDataMgr> m_sessions = m_library.Create<XOVIBurnDataMgr>(CLSID_OVXBurnCom);
};

inline sim::LoggedCommand Last(const Rig& rig, Opcode opcode) {
    const std::vector<sim::LoggedCommand> commands = rig.drive->Log(opcode);
    return commands.at(commands.size() - 1);
}

/// Lets `change` alter the data of every good reply to a command.
inline void ChangeReplies(const Rig& rig, Opcode opcode, std::function<void(std::span<uint8_t>)> change) {
    rig.drive->SetTamper([=](const host::Command& command, host::Reply& reply) {
        if (Opcode{command.cdb[0]} == opcode && reply.status == host::Status::Good)
            change(command.data);
    });
}

} // namespace tessaly::test
