/*
 * Runs each command through the steps all simulated units share and leaves the rest to Dispatch.
 * Execute calls Deliver, turns a thrown Refusal into a reply, lets the tamper function alter it,
 * then remembers it for REQUEST SENSE and the log. Deliver checks the transport first, then gives
 * injected faults, the hook and a pending unit attention their turn, in that order, before a
 * handler runs.
 */
#include "sim/scsi/unit.h"

#include <cstdio>
#include <random>
#include <utility>

namespace tessaly::sim {
namespace {

constexpr size_t kRefusalsShown = 12;
constexpr size_t kFixedSenseLength = 18;

// A busy mark may be shared between processes, and tests run side by side.
std::string NewIdentity() {
    std::random_device random;
    return "sim-" + std::to_string(random()) + "-" + std::to_string(random());
}

bool IsWrite(Opcode opcode) {
    return opcode == Opcode::Write6 || opcode == Opcode::Write10 || opcode == Opcode::Write12;
}

std::string HexByte(uint8_t byte) {
    char text[4];
    std::snprintf(text, sizeof text, "%02X ", byte);
    return text;
}

void RequireDelivery(bool condition, const char* reason) {
    if (!condition)
        throw Refusal{{.status = host::Status::Undelivered}, reason};
}

} // namespace

ScsiUnit::ScsiUnit(UnitOptions options) : m_options(std::move(options)), m_identity(NewIdentity()) {}

bool ScsiUnit::Open() {
    // A refused open is not counted, so it needs no matching Close.
    if (!m_refuseOpen)
        ++m_opens;
    return !m_refuseOpen;
}

void ScsiUnit::Close() {
    // A surplus Close is ignored; otherwise the unsigned count would wrap and the unit would look
    // open.
    if (m_opens > 0)
        --m_opens;
}

host::Reply ScsiUnit::Execute(const host::Command& command) {
    // Answered before anything is counted or logged, since later steps read the first byte of the
    // block.
    if (command.cdb.empty())
        return {.status = host::Status::Undelivered};
    ++m_commandCount;
    host::Reply reply;
    const char* reason = "";
    try {
        reply = Deliver(command);
    } catch (const Refusal& refusal) {
        reply = refusal.reply;
        reason = refusal.reason;
    }
    // Runs before the reply is stored, so REQUEST SENSE and the log show the altered reply, as the
    // host sees it.
    if (m_tamper)
        m_tamper(command, reply);
    m_lastReply = reply;
    if (m_logging)
        Remember(command, reply, reason);
    return reply;
}

host::Reply ScsiUnit::Deliver(const host::Command& command) {
    RequireDelivery(IsOpen(), "the transport is not open");
    RequireDelivery(command.data.size() <= MaxTransfer(), "the buffer exceeds the largest transfer");
    Request request(command);
    const Opcode opcode = request.Code();
    // Comes before the hook, so a fault fires even for a command the hook would answer.
    InjectFaults(opcode);
    if (m_hook) {
        // A hook's reply skips the unit's own checks and leaves a unit attention pending.
        if (const auto reply = m_hook(command))
            return *reply;
    }

    // Handlers read the block at fixed offsets without a check of their own.
    CheckCdb(command.cdb.size() >= CdbLength(opcode), "short command block");
    // These two run during a unit attention and leave it pending. For the others the exchange
    // clears the condition as it is reported, so only one command fails with it.
    if (opcode == Opcode::Inquiry)
        Inquiry(request);
    else if (opcode == Opcode::RequestSense)
        RequestSense(request);
    else if (m_attention && !IgnoresAttention(opcode))
        Refuse(*std::exchange(m_attention, std::nullopt), "unit attention");
    else
        Dispatch(request);
    return {.transferred = request.Transferred()};
}

// Each matching fault moves on by one, even when another fires for the same command; the last to
// fire in the list supplies the sense. With skip 2 and times 1, the third matching command fails.
void ScsiUnit::InjectFaults(Opcode opcode) {
    std::optional<Sense> injected;
    for (Fault& fault : m_faults) {
        // A fault without a code takes on the current one and so matches any command.
        if (fault.opcode.value_or(opcode) != opcode || fault.times == 0)
            continue;
        if (fault.skip > 0) {
            --fault.skip;
        } else {
            --fault.times;
            injected = fault.sense;
        }
    }
    if (injected) {
        ++m_faultsFired;
        Refuse(*injected, "injected fault");
    }
}

void ScsiUnit::Inquiry(Request& request) const {
    constexpr uint8_t kVitalProductData = 0x01;
    constexpr uint8_t kRemovable = 0x80;
    constexpr uint8_t kSpc3 = 0x05;
    constexpr uint8_t kResponseFormat = 0x02;
    CheckCdb(!request.Has(1, kVitalProductData) && request.U8(2) == 0, "no vital product data");
    Fields reply;
    reply.U8(m_options.deviceType).U8(kRemovable).U8(kSpc3).U8(kResponseFormat).Zeros(4);
    reply.Text(m_options.vendor, 8).Text(m_options.product, 16).Text(m_options.revision, 4);
    // The reply is 36 bytes long, so the length byte at offset 4 becomes 31. It is set before Send
    // cuts the reply, so a short allocation still learns the full length.
    request.Send(reply.SetLength(4, 1).Data(), request.U16(3));
}

void ScsiUnit::RequestSense(Request& request) {
    // m_lastReply still belongs to the previous command, because Execute stores the new reply only
    // after Deliver returns.
    host::Reply current = CurrentSense(m_lastReply);
    if (current.status != host::Status::CheckCondition)
        current = CheckCondition(sense::kNone);
    request.Send(ByteSpan(current.sense).first(kFixedSenseLength), request.U8(4));
}

void ScsiUnit::FailCommand(size_t skip, size_t times, Sense sense) {
    m_faults.push_back({std::nullopt, skip, times, sense});
}

void ScsiUnit::FailOpcode(Opcode opcode, size_t times, Sense sense, size_t skip) {
    m_faults.push_back({opcode, skip, times, sense});
}

// The count of fired faults and a pending unit attention stay.
void ScsiUnit::ClearFaults() {
    m_faults.clear();
    m_hook = nullptr;
    m_tamper = nullptr;
}

void ScsiUnit::Remember(const host::Command& command, const host::Reply& reply, const char* reason) {
    const auto opcode = static_cast<Opcode>(command.cdb[0]);
    // The data of a WRITE is left out, or the log would hold everything recorded; bufferSize still
    // tells how much there was.
    const bool keepData = command.direction == host::Direction::Out && !IsWrite(opcode);
    // The entry keeps only a view of the reason, which must therefore be a string that outlives
    // the log.
    m_log.push_back({.opcode = opcode,
                     .cdb = Bytes(command.cdb.begin(), command.cdb.end()),
                     .parameters = keepData ? Bytes(command.data.begin(), command.data.end()) : Bytes(),
                     .bufferSize = command.data.size(),
                     .timeoutSeconds = command.timeoutSeconds,
                     .status = reply.status,
                     .sense = SenseOf(reply),
                     .reason = reason});
}

std::vector<LoggedCommand> ScsiUnit::Log(Opcode opcode) const {
    std::vector<LoggedCommand> matches;
    std::ranges::copy_if(m_log, std::back_inserter(matches),
                         [&](const LoggedCommand& entry) { return entry.opcode == opcode; });
    return matches;
}

std::string ScsiUnit::Refusals() const {
    std::string text;
    size_t shown = 0;
    // Walks back from the newest entry and puts each line in front, so the text reads oldest
    // first. Successful commands do not use up the limit.
    for (auto entry = m_log.rbegin(); entry != m_log.rend() && shown < kRefusalsShown; ++entry) {
        if (entry->status == host::Status::Good)
            continue;
        std::string line;
        for (uint8_t byte : entry->cdb)
            line += HexByte(byte);
        // A refused write address, for example, reads "-> 05 21 02" and then the reason.
        line += "-> " + HexByte(static_cast<uint8_t>(entry->sense.key)) + HexByte(entry->sense.asc) +
                HexByte(entry->sense.ascq);
        text.insert(0, line.append(entry->reason).append("\n"));
        ++shown;
    }
    return text;
}

} // namespace tessaly::sim
