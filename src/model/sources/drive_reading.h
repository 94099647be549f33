#pragma once

// What everything that reads a source disc has in common.

#include "device/drive_guards.h"
#include "runtime/buffer.h"

namespace tessaly {

// The main-channel fields of READ CD.
inline constexpr uint8_t kReadWholeSector = 0xF8;
inline constexpr uint8_t kReadUserData = 0x10;
inline constexpr uint8_t kAnySectorType = 0;

/// The most bytes that one command can move; 64 KiB for a drive that does not say.
uint32_t TransferSizeOf(IQVDeviceBase& drive);

/// Memory for a drive's replies, aligned as the drive needs it.
class DriveBuffer {
public:
    /// Makes the buffer `size` zeros. E_FAIL when the drive cannot use it.
    HRESULT Reserve(IQVDeviceBase& drive, uint32_t size);

    ByteSpan Span() const { return m_span; }
    uint8_t* Data() const { return m_span.data(); }
    uint32_t Size() const { return static_cast<uint32_t>(m_span.size()); }
    void Clear() { std::ranges::fill(m_span, 0); }

private:
    CXBuffer m_memory;
    ByteSpan m_span;
};

/// Whether the drive blames the block for the read that just failed. A missing disc or a broken drive must
/// never pass for an unreadable block, since those are tolerated in places.
bool IsBlockUnreadable(IQVDeviceBase& drive);

/// Runs a command until it is accepted, at most `attempts` times.
template <class Command>
bool Attempt(uint64_t attempts, Command&& command) {
    for (uint64_t attempt = 0; attempt < attempts; ++attempt) {
        if (Accepted(command()))
            return true;
    }
    return false;
}

/// For a command whose refusal is taken as a fact about the disc, which one hiccup should not decide.
template <class Command>
bool AttemptTwice(Command&& command) {
    return Attempt(2, command);
}

} // namespace tessaly
