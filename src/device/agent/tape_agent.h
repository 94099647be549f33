#pragma once

#include "device/agent/device_agent.h"
#include "tessaly/tape.h"

namespace tessaly {

/// The agent of a tape drive: a recorder's agent that also builds the stream commands (SSC).
class CXQVSeqAccessDeviceAgent final : public CXQVDeviceAgent {
public:
    /// Gives the remaining count, unlike a recorder's agent.
    ULONG Release() override { return ReleaseCount(); }

private:
    /// Apart from the agent, whose `Read` and `Write` are those of a disc.
    class Stream final : public Facet<IQVDevice_SeqAccess, CXQVSeqAccessDeviceAgent> {
    public:
        using Facet::Facet;

        BOOL PreventAllowRemoval(BOOL allow) override;
        BOOL RequestSense(int64_t* value, uint32_t* blockSize) override;
        BOOL Rewind(BOOL immediate) override;
        BOOL IsWritable() override;
        BOOL Read(uint8_t* buffer, uint32_t length, uint32_t transferLength, uint8_t suppressLengthError,
                  BOOL fixed) override;
        BOOL Locate(BOOL blockType, BOOL changePartition, BOOL immediate, uint32_t block) override;
        uint32_t GetTapeStatus() override;
        BOOL Write(const uint8_t* buffer, uint32_t length, uint32_t transferLength, BOOL fixed) override;
        BOOL WriteFilemarks(BOOL setmarks, BOOL immediate, uint32_t count) override;

    private:
        /// Adds the logical unit to `cdb`.
        BOOL Send(ByteSpan cdb, uint32_t direction, uint8_t* buffer = nullptr, uint32_t length = 0);
        /// A 6-byte command with a 24-bit number in bytes 2-4.
        BOOL Send(uint8_t opcode, uint8_t flags, uint32_t number, uint32_t direction,
                  uint8_t* buffer = nullptr, uint32_t length = 0);
    };

    class Settings final : public Facet<IQVDevice_SeqAccess2, CXQVSeqAccessDeviceAgent> {
    public:
        using Facet::Facet;

        HRESULT SetCompression(BOOL enable, BOOL* previous) override;
        HRESULT WaitUntilReady(uint32_t milliseconds) override;
    };

    void* FindInterface(REFIID iid) override;
    /// The reply, in the agent's buffer; empty when the drive refuses.
    ByteSpan SensePage(uint8_t code);

    Stream m_stream{*this};
    Settings m_settings{*this};
};

} // namespace tessaly
