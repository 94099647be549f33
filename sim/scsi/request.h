#pragma once

#include "sim/scsi/fields.h"
#include "sim/scsi/opcodes.h"
#include "tessaly/host/transport.h"

namespace tessaly::sim {

/// One command as its handler sees it. The block is known to be as long as its code demands.
class Request {
public:
    explicit Request(const host::Command& command) : m_command(command) {}

    Opcode Code() const { return static_cast<Opcode>(U8(0)); }
    uint8_t U8(size_t offset) const { return m_command.cdb[offset]; }
    uint32_t U16(size_t offset) const { return GetNumber(m_command.cdb, offset, 2); }
    uint32_t U24(size_t offset) const { return GetNumber(m_command.cdb, offset, 3); }
    uint32_t U32(size_t offset) const { return GetNumber(m_command.cdb, offset, 4); }
    int32_t Address(size_t offset) const { return static_cast<int32_t>(U32(offset)); }
    bool Has(size_t offset, uint8_t bits) const { return (U8(offset) & bits) != 0; }

    /// Sends as much of the reply as the allocation length allows, behind what was sent before.
    /// Refuses the command when that overruns the host's buffer.
    void Send(ByteSpan reply, size_t allocationLength = SIZE_MAX);

    /// Takes a parameter list; refuses the command when the host has fewer bytes to give.
    ByteSpan Receive(size_t length);

    /// Takes all that the host offers, for a handler that checks the size itself.
    ByteSpan ReceiveAll();

    uint32_t Transferred() const { return static_cast<uint32_t>(m_transferred); }

private:
    const host::Command& m_command;
    size_t m_transferred = 0;
};

} // namespace tessaly::sim
