#pragma once

#include "sim/scsi/request.h"
#include "sim/scsi/sense.h"

#include <functional>
#include <optional>
#include <string>

namespace tessaly::sim {

inline constexpr uint8_t kSequentialAccessDevice = 0x01;
inline constexpr uint8_t kMultimediaDevice = 0x05;

/// What INQUIRY and the transport say about a unit.
struct UnitOptions {
    std::string vendor = "TESSALY";
    std::string product = "SIM RECORDER";
    std::string revision = "1.00";
    uint8_t deviceType = kMultimediaDevice;
    /// A command with a larger buffer is not delivered.
    uint32_t maxTransfer = 64 * 1024;
    host::ScsiAddress address;
};

struct LoggedCommand {
    Opcode opcode;
    Bytes cdb;
    /// What the host sent with it; left empty for the WRITE commands.
    Bytes parameters;
    size_t bufferSize = 0;
    uint32_t timeoutSeconds = 0;
    host::Status status = host::Status::Good;
    Sense sense;
    /// Why it failed; empty when it did not.
    std::string_view reason;
};

/// A number of failures that never runs out.
inline constexpr size_t kForGood = SIZE_MAX;

/// What every simulated drive shares: the transport, INQUIRY, REQUEST SENSE, unit attention, the command
/// log and injected faults. One thread at a time may use a unit; it takes no lock.
class ScsiUnit : public host::Transport {
public:
    /// Sees a command before the unit does; a reply answers it in the unit's place.
    using Hook = std::function<std::optional<host::Reply>(const host::Command&)>;
    /// Sees a command after the unit did, and may damage the reply and its data.
    using Tamper = std::function<void(const host::Command&, host::Reply&)>;

    ScsiUnit(const ScsiUnit&) = delete;
    ScsiUnit& operator=(const ScsiUnit&) = delete;

    /// Opens are counted, so that several device objects can share the unit.
    bool Open() override;
    void Close() override;
    host::Reply Execute(const host::Command& command) final;
    uint32_t MaxTransfer() const override { return m_options.maxTransfer; }
    host::ScsiAddress Address() const override { return m_options.address; }
    std::string Identity() const override { return m_identity; }

    bool IsOpen() const { return m_opens > 0; }
    void RefuseOpen(bool refuse = true) { m_refuseOpen = refuse; }

    /// Lets `skip` commands pass from now on, then fails `times` of them, which have no effect.
    void FailCommand(size_t skip, size_t times = 1, Sense sense = sense::kInternalFailure);
    /// The same, counting and failing only the commands with that code.
    void FailOpcode(Opcode opcode, size_t times = kForGood, Sense sense = sense::kInternalFailure,
                    size_t skip = 0);
    void SetHook(Hook hook) { m_hook = std::move(hook); }
    void SetTamper(Tamper tamper) { m_tamper = std::move(tamper); }
    /// Removes the faults, the hook and the tamper function.
    void ClearFaults();
    /// How many commands `FailCommand` and `FailOpcode` have failed.
    size_t FaultsFired() const { return m_faultsFired; }

    /// The next command other than INQUIRY and REQUEST SENSE fails with this.
    void RaiseUnitAttention(Sense sense = sense::kMediumChanged) { m_attention = sense; }

    const std::vector<LoggedCommand>& Log() const { return m_log; }
    std::vector<LoggedCommand> Log(Opcode opcode) const;
    size_t Count(Opcode opcode) const { return Log(opcode).size(); }
    void ClearLog() { m_log.clear(); }
    void EnableLog(bool enable) { m_logging = enable; }
    /// Every command so far, whether or not the log is on.
    size_t CommandCount() const { return m_commandCount; }
    /// The last failed commands of the log with their sense and reason, for a test's failure message.
    std::string Refusals() const;

protected:
    explicit ScsiUnit(UnitOptions options);

    /// Carries out any command but INQUIRY and REQUEST SENSE; fails it by throwing a `Refusal`.
    virtual void Dispatch(Request& request) = 0;
    /// What REQUEST SENSE reports. `last` is the reply to the command before it.
    virtual host::Reply CurrentSense(const host::Reply& last) { return last; }
    /// Whether the command runs, and leaves the condition pending, during a unit attention.
    virtual bool IgnoresAttention(Opcode) const { return false; }

private:
    struct Fault {
        std::optional<Opcode> opcode;
        size_t skip;
        size_t times;
        Sense sense;
    };

    host::Reply Deliver(const host::Command& command);
    void InjectFaults(Opcode opcode);
    void Inquiry(Request& request) const;
    void RequestSense(Request& request);
    void Remember(const host::Command& command, const host::Reply& reply, const char* reason);

    UnitOptions m_options;
    std::string m_identity;
    uint32_t m_opens = 0;
    bool m_refuseOpen = false;
    std::optional<Sense> m_attention;
    host::Reply m_lastReply;
    std::vector<Fault> m_faults;
    size_t m_faultsFired = 0;
    Hook m_hook;
    Tamper m_tamper;
    std::vector<LoggedCommand> m_log;
    bool m_logging = true;
    size_t m_commandCount = 0;
};

} // namespace tessaly::sim
