/*
 * Moves data between the host's buffer and a command's handler, and keeps the byte count that the
 * unit reports as transferred.
 */
#include "sim/scsi/request.h"

#include "sim/scsi/sense.h"

namespace tessaly::sim {

void Request::Send(ByteSpan reply, size_t allocationLength) {
    const size_t size = std::min(reply.size(), allocationLength);
    if (size == 0)
        return;
    Require(m_command.direction == host::Direction::In, sense::kDataPhaseError, "the host expects no data");
    // The subtraction cannot wrap, as m_transferred grows only after this check.
    Require(size <= m_command.data.size() - m_transferred, sense::kDataPhaseError,
            "the host's buffer is smaller than what the command asks for");
    std::copy_n(reply.data(), size, m_command.data.data() + m_transferred);
    m_transferred += size;
}

ByteSpan Request::Receive(size_t length) {
    if (length == 0)
        return {};
    Require(m_command.direction == host::Direction::Out && length <= m_command.data.size(),
            sense::kDataPhaseError, "the host sends less than the command announces");
    m_transferred = length;
    // A view into the host's buffer, not a copy, so it is valid only as long as that buffer.
    return m_command.data.first(length);
}

ByteSpan Request::ReceiveAll() {
    return Receive(m_command.data.size());
}

} // namespace tessaly::sim
