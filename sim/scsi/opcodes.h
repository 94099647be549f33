#pragma once

#include <cstddef>
#include <cstdint>

namespace tessaly::sim {

/// Operation codes of SPC, MMC and SSC. Where the command sets share a code, it has both names.
enum class Opcode : uint8_t {
    TestUnitReady = 0x00,
    RezeroUnit = 0x01,
    Rewind = 0x01,
    RequestSense = 0x03,
    FormatUnit = 0x04,
    ReadBlockLimits = 0x05,
    Read6 = 0x08,
    Write6 = 0x0A,
    WriteFilemarks = 0x10,
    Space = 0x11,
    Inquiry = 0x12,
    ModeSelect6 = 0x15,
    Erase = 0x19,
    ModeSense6 = 0x1A,
    StartStopUnit = 0x1B,
    LoadUnload = 0x1B,
    PreventAllowRemoval = 0x1E,
    ReadFormatCapacities = 0x23,
    ReadCapacity = 0x25,
    Read10 = 0x28,
    Write10 = 0x2A,
    Seek = 0x2B,
    Locate = 0x2B,
    SynchronizeCache = 0x35,
    ReadSubChannel = 0x42,
    ReadToc = 0x43,
    GetConfiguration = 0x46,
    GetEventStatus = 0x4A,
    ReadDiscInformation = 0x51,
    ReadTrackInformation = 0x52,
    ReserveTrack = 0x53,
    SendOpcInformation = 0x54,
    ModeSelect10 = 0x55,
    ModeSense10 = 0x5A,
    CloseTrackSession = 0x5B,
    ReadBufferCapacity = 0x5C,
    SendCueSheet = 0x5D,
    Blank = 0xA1,
    Read12 = 0xA8,
    Write12 = 0xAA,
    GetPerformance = 0xAC,
    ReadDiscStructure = 0xAD,
    SetStreaming = 0xB6,
    SetCdSpeed = 0xBB,
    ReadCd = 0xBE,
    SendDiscStructure = 0xBF,
};

/// The length of a command block follows from the group in its code's top three bits (SPC).
constexpr size_t CdbLength(Opcode opcode) {
    constexpr size_t kByGroup[] = {6, 10, 10, 6, 16, 12, 6, 6};
    return kByGroup[static_cast<uint8_t>(opcode) >> 5];
}

} // namespace tessaly::sim
