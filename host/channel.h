#pragma once

#include "cdb.h"
#include "tessaly/host/transport.h"
#include "tessaly/results.h"

#include <functional>
#include <memory>
#include <optional>

namespace tessaly::host {

struct Sense {
    uint8_t key = 0;
    uint8_t asc = 0;
    uint8_t ascq = 0;
};

/// The conversation with one drive: sends commands, repeats those that the drive asks for again,
/// waits for it, and remembers how the last command ended.
class Channel {
public:
    explicit Channel(std::shared_ptr<Transport> transport) : m_transport(std::move(transport)) {}
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;
    ~Channel();

    /// These nest.
    bool Open();
    void Close();
    bool IsOpen() const { return m_opens > 0; }

    /// Holds the drive open for a scope.
    class Opened {
    public:
        explicit Opened(Channel& channel) : m_channel(channel), m_open(channel.Open()) {}
        Opened(const Opened&) = delete;
        Opened& operator=(const Opened&) = delete;
        ~Opened() {
            if (m_open)
                m_channel.Close();
        }
        explicit operator bool() const { return m_open; }

    private:
        Channel& m_channel;
        bool m_open;
    };

    /// What a reply leaves unfilled is zeroed. Data that the drive does not take whole is a failure.
    bool Execute(std::span<const uint8_t> cdb, Direction direction, std::span<uint8_t> data);
    bool Run(const Cdb& cdb) { return Execute(cdb.Bytes(), Direction::None, {}); }
    bool Receive(const Cdb& cdb, std::span<uint8_t> reply) {
        return Execute(cdb.Bytes(), Direction::In, reply);
    }
    bool Send(const Cdb& cdb, std::span<const uint8_t> data);

    /// Polls while the drive is working, and passes on its progress, 0 to 65535. True once it is ready.
    bool AwaitReady(uint32_t seconds, const std::function<void(int32_t)>& onProgress = nullptr);
    /// The same, also waiting while there is no medium.
    bool AwaitMedium(uint32_t seconds);

    /// Makes the next command that is not a poll wait for the end of the work just started.
    void NoteWorkInProgress() { m_workInProgress = true; }

    /// While a job holds the drive, a reset or a change of its parameters that any command meets is
    /// remembered: the drive has since forgotten the job's write parameters and perhaps the blocks in
    /// its cache. Every later command that changes the medium then fails with it, as does a wait that
    /// meets it, until the job lets go.
    void HoldForJob(bool held);

    /// Ends a command as failed without the drive's word for it; returns false.
    bool Reject(Sense sense, HRESULT error);

    void SetTimeout(uint32_t seconds) { m_timeoutSeconds = seconds; }
    bool Succeeded() const { return SUCCEEDED(m_error); }
    HRESULT Error() const { return m_error; }
    Sense LastSense() const { return m_sense; }
    uint32_t Transferred() const { return m_reply.transferred; }
    /// Whether the drive refused the last command's form, rather than failing to carry it out.
    bool WasIllegalRequest() const;

    Transport& Drive() { return *m_transport; }

private:
    void Deliver(const Command& command);
    void NoteLostState();
    bool Poll(uint32_t seconds, const std::function<bool()>& goOn);

    std::shared_ptr<Transport> m_transport;
    uint32_t m_opens = 0;
    uint32_t m_timeoutSeconds = 60;
    bool m_workInProgress = false;
    bool m_heldForJob = false;
    std::optional<Sense> m_lostState;
    Reply m_reply;
    Sense m_sense;
    HRESULT m_error = S_OK;
};

/// Time enough for the slowest thing a drive does, the full format of a many-layered BD-RE.
inline constexpr uint32_t kLongestOperationSeconds = 6 * 3600;

inline constexpr Sense kInvalidOperation = {0x05, 0x20, 0x00};
inline constexpr Sense kParameterListLength = {0x05, 0x1A, 0x00};
/// ABORTED COMMAND, with DATA PHASE ERROR and with LOGICAL UNIT COMMUNICATION FAILURE.
inline constexpr Sense kDataPhaseError = {0x0B, 0x4B, 0x00};
inline constexpr Sense kCommunicationFailure = {0x0B, 0x08, 0x00};

} // namespace tessaly::host
