#include "channel.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace tessaly::host {
namespace {

using namespace std::chrono_literals;

constexpr uint8_t kRecoveredError = 0x01;
constexpr uint8_t kNotReady = 0x02;
constexpr uint8_t kIllegalRequest = 0x05;
constexpr uint8_t kUnitAttention = 0x06;

constexpr uint8_t kUnitNotReady = 0x04;
constexpr uint8_t kMediumNotPresent = 0x3A;
// Unit attentions (SPC) after which the drive's settings are its defaults again.
constexpr uint8_t kPowerOnOrReset = 0x29;
constexpr uint8_t kParametersChanged = 0x2A;

// Qualifiers of kUnitNotReady.
constexpr uint8_t kNeedsStartCommand = 0x02;
constexpr uint8_t kNeedsIntervention = 0x03;
constexpr uint8_t kLongWriteInProgress = 0x08;

// The response code in the first byte of sense data (SPC): 70h to 73h.
constexpr uint8_t kResponseCodeMask = 0x7F;
constexpr uint8_t kCurrentError = 0x70;
constexpr uint8_t kDescriptorFormat = 0x02;

// Offsets in fixed-format sense data.
constexpr size_t kSenseKey = 2;
constexpr size_t kAsc = 12;
constexpr size_t kAscq = 13;
constexpr size_t kKeySpecific = 15;
constexpr uint8_t kKeySpecificValid = 0x80;

/// What a failed command is called, and the least time it is given whatever the caller set.
struct CommandTraits {
    Opcode opcode;
    HRESULT failure;
    uint32_t leastSeconds;
    /// It is never sent again after a unit attention: it changes the medium, which a reset may have
    /// left without the blocks that the drive's cache held, or it acts wherever the tape stands, which
    /// may then be somewhere else.
    bool once = false;
};

constexpr CommandTraits kTraits[] = {
    {Opcode::Read, E_READ_FAILED, 0},
    {Opcode::ReadCd, E_READ_FAILED, 0},
    {Opcode::ModeSelect, E_MODE_SELECT_FAILED, 0},
    // The first write of a disc waits for power calibration and the lead-in.
    {Opcode::Write, E_WRITE_FAILED, 600, true},
    {Opcode::SendOpcInformation, E_FAIL, 600},
    {Opcode::ReserveTrack, E_FAIL, 600},
    {Opcode::SynchronizeCache, E_FLUSH_CACHE_FAILED, kLongestOperationSeconds, true},
    {Opcode::CloseTrackSession, E_FAIL, kLongestOperationSeconds, true},
    {Opcode::Blank, E_ERASE_FAILED, kLongestOperationSeconds, true},
    {Opcode::FormatUnit, E_FORMAT_FAILED, kLongestOperationSeconds, true},
    // Winding a tape from end to end takes minutes.
    {Opcode::Rewind, E_TAPE_REWIND, 900},
    {Opcode::Locate, E_FAIL, 900},
    {Opcode::ReadTape, E_READ_FAILED, 900, true},
    {Opcode::WriteTape, E_TAPE_WRITE, 900, true},
    {Opcode::WriteFilemarks, E_TAPE_WRITE, 900, true},
};

CommandTraits TraitsOf(std::span<const uint8_t> cdb) {
    const auto opcode = static_cast<Opcode>(cdb.front());
    const auto* found = std::ranges::find(kTraits, opcode, &CommandTraits::opcode);
    return found != std::end(kTraits) ? *found : CommandTraits{opcode, E_FAIL, 0};
}

bool IsPoll(std::span<const uint8_t> cdb) {
    return cdb.front() == static_cast<uint8_t>(Opcode::TestUnitReady);
}

Sense DecodeSense(const decltype(Reply::sense)& bytes) {
    constexpr uint8_t kKeyMask = 0x0F;
    if (bytes[0] & kDescriptorFormat)
        return {static_cast<uint8_t>(bytes[1] & kKeyMask), bytes[2], bytes[3]};
    return {static_cast<uint8_t>(bytes[kSenseKey] & kKeyMask), bytes[kAsc], bytes[kAscq]};
}

Sense SenseOf(const Reply& reply) {
    switch (reply.status) {
    case Status::Good:
        return {};
    case Status::CheckCondition:
        return DecodeSense(reply.sense);
    case Status::Busy:
        return {kNotReady, kUnitNotReady, kLongWriteInProgress};
    default:
        return kCommunicationFailure;
    }
}

/// Only a current error can say "recovered". A deferred one belongs to an earlier command, so that this
/// one has not run, and sense data of an unknown kind say nothing.
bool WasCarriedOut(const Reply& reply) {
    const bool current = (reply.sense[0] & kResponseCodeMask & ~kDescriptorFormat) == kCurrentError;
    return reply.status == Status::Good || (current && SenseOf(reply).key == kRecoveredError);
}

bool LacksMedium(Sense sense) {
    return sense.key == kNotReady && sense.asc == kMediumNotPresent;
}

bool IsWorking(Sense sense) {
    return sense.key == kNotReady && sense.asc == kUnitNotReady && sense.ascq != kNeedsStartCommand &&
           sense.ascq != kNeedsIntervention;
}

/// Pauses that grow, so that a short wait ends soon and a long one leaves the drive in peace.
class Patience {
public:
    Patience(uint32_t seconds, std::chrono::milliseconds longestPause)
        : m_end(std::chrono::steady_clock::now() + std::chrono::seconds(seconds)),
          m_longestPause(longestPause) {}

    /// False when the time is up.
    bool Pause() {
        if (std::chrono::steady_clock::now() >= m_end)
            return false;
        std::this_thread::sleep_for(m_pause);
        m_pause = std::min(2 * m_pause, m_longestPause);
        return true;
    }

private:
    std::chrono::steady_clock::time_point m_end;
    std::chrono::milliseconds m_longestPause;
    std::chrono::milliseconds m_pause = 1ms;
};

} // namespace

Channel::~Channel() {
    if (IsOpen())
        m_transport->Close();
}

bool Channel::Open() {
    if (!IsOpen() && !m_transport->Open())
        return false;
    ++m_opens;
    return true;
}

void Channel::Close() {
    if (IsOpen() && --m_opens == 0)
        m_transport->Close();
}

bool Channel::Execute(std::span<const uint8_t> cdb, Direction direction, std::span<uint8_t> data) {
    const Opened opened(*this);
    if (!opened)
        return Reject(kCommunicationFailure, E_DEVICE_BUSY);

    if (!IsPoll(cdb) && std::exchange(m_workInProgress, false) && !AwaitReady(kLongestOperationSeconds))
        return false;

    const CommandTraits traits = TraitsOf(cdb);
    if (traits.once && m_lostState)
        return Reject(*m_lostState, traits.failure);
    Deliver({cdb, data.empty() ? Direction::None : direction, data,
             std::max({m_timeoutSeconds, traits.leastSeconds, 1u})});
    m_reply.transferred = std::min(m_reply.transferred, static_cast<uint32_t>(data.size()));
    if (direction == Direction::In)
        std::ranges::fill(data.subspan(m_reply.transferred), 0);

    if (!WasCarriedOut(m_reply)) {
        m_error = LacksMedium(m_sense)       ? E_NO_DISC
                  : m_sense.key == kNotReady ? E_DEVICE_NOT_READY
                                             : traits.failure;
        return false;
    }
    if (direction == Direction::Out && m_reply.transferred != data.size())
        return Reject(kDataPhaseError, traits.failure);
    m_error = S_OK;
    return true;
}

bool Channel::Send(const Cdb& cdb, std::span<const uint8_t> data) {
    // A transport only reads the data of an outgoing command.
    return Execute(cdb.Bytes(), Direction::Out, {const_cast<uint8_t*>(data.data()), data.size()});
}

void Channel::HoldForJob(bool held) {
    m_heldForJob = held;
    m_lostState.reset();
}

bool Channel::AwaitReady(uint32_t seconds, const std::function<void(int32_t)>& onProgress) {
    // The work waited for may have been cut short by the reset.
    const bool lostBefore = m_lostState.has_value();
    const bool ready = Poll(seconds, [&] {
        const auto& sense = m_reply.sense;
        const bool hasProgress = !(sense[0] & kDescriptorFormat) && (sense[kKeySpecific] & kKeySpecificValid);
        if (onProgress && IsWorking(m_sense) && hasProgress)
            onProgress(sense[kKeySpecific + 1] << 8 | sense[kKeySpecific + 2]);
        return IsWorking(m_sense);
    });
    return !lostBefore && m_lostState ? Reject(*m_lostState, E_DEVICE_NOT_READY) : ready;
}

bool Channel::AwaitMedium(uint32_t seconds) {
    return Poll(seconds, [this] { return IsWorking(m_sense) || LacksMedium(m_sense); });
}

bool Channel::Reject(Sense sense, HRESULT error) {
    m_sense = sense;
    m_error = error;
    return false;
}

bool Channel::WasIllegalRequest() const {
    return !Succeeded() && m_sense.key == kIllegalRequest;
}

void Channel::Deliver(const Command& command) {
    // A full buffer drains in tens of milliseconds, so the pauses must stay well below that.
    Patience patience(command.timeoutSeconds, 8ms);
    bool mayRepeat = !TraitsOf(command.cdb).once;
    for (;;) {
        m_reply = m_transport->Execute(command);
        m_sense = SenseOf(m_reply);
        NoteLostState();
        if (m_sense.key == kUnitAttention && std::exchange(mayRepeat, false))
            continue;
        if (IsPoll(command.cdb) || !IsWorking(m_sense) || m_sense.ascq != kLongWriteInProgress ||
            !patience.Pause())
            return;
    }
}

void Channel::NoteLostState() {
    if (m_heldForJob && m_sense.key == kUnitAttention &&
        (m_sense.asc == kPowerOnOrReset || m_sense.asc == kParametersChanged))
        m_lostState = m_sense;
}

bool Channel::Poll(uint32_t seconds, const std::function<bool()>& goOn) {
    const Opened opened(*this);
    Patience patience(seconds, 250ms);
    while (!Run(Cdb(Opcode::TestUnitReady))) {
        if (!goOn() || !patience.Pause())
            return false;
    }
    return true;
}

} // namespace tessaly::host
