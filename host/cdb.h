#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace tessaly::host {

/// Operation codes (SPC, MMC, SSC).
enum class Opcode : uint8_t {
    TestUnitReady = 0x00,
    Rewind = 0x01,
    FormatUnit = 0x04,
    ReadTape = 0x08,
    WriteTape = 0x0A,
    WriteFilemarks = 0x10,
    Inquiry = 0x12,
    StartStopUnit = 0x1B,
    PreventAllowRemoval = 0x1E,
    ReadFormatCapacities = 0x23,
    ReadCapacity = 0x25,
    Read = 0x28,
    Write = 0x2A,
    Locate = 0x2B,
    SynchronizeCache = 0x35,
    ReadTocPmaAtip = 0x43,
    GetConfiguration = 0x46,
    ReadDiscInformation = 0x51,
    ReadTrackInformation = 0x52,
    ReserveTrack = 0x53,
    SendOpcInformation = 0x54,
    ModeSelect = 0x55,
    ModeSense = 0x5A,
    CloseTrackSession = 0x5B,
    ReadBufferCapacity = 0x5C,
    SendCueSheet = 0x5D,
    Blank = 0xA1,
    LoadUnloadMedium = 0xA6,
    GetPerformance = 0xAC,
    ReadDiscStructure = 0xAD,
    SetStreaming = 0xB6,
    SetCdSpeed = 0xBB,
    ReadCd = 0xBE,
};

/// A command block, built field by field. Its length follows from the group of its operation code.
class Cdb {
public:
    explicit Cdb(Opcode opcode) : m_bytes{static_cast<uint8_t>(opcode)} {}

    /// Stores a big-endian field of `width` bytes.
    Cdb& Field(size_t offset, size_t width, uint32_t value) {
        for (size_t index = width; index > 0; --index, value >>= 8)
            m_bytes.at(offset + index - 1) = static_cast<uint8_t>(value);
        return *this;
    }

    Cdb& Byte(size_t offset, uint32_t value) { return Field(offset, 1, value); }

    Cdb& Bit(size_t offset, unsigned bit, bool on) {
        return Byte(offset, m_bytes.at(offset) | (on ? 1u << bit : 0));
    }

    std::span<const uint8_t> Bytes() const {
        const unsigned group = m_bytes[0] >> 5;
        return std::span(m_bytes).first(group == 0 ? 6 : group <= 2 ? 10 : 12);
    }

private:
    std::array<uint8_t, 12> m_bytes;
};

} // namespace tessaly::host
