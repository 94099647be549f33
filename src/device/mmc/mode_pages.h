#pragma once

// The reply to MODE SENSE (10).

#include "runtime/bytes.h"

#include <optional>
#include <vector>

namespace tessaly {

inline constexpr size_t kModeHeaderSize = 8;

/// Where the first page starts. Empty when the lengths in the header contradict each other or exceed
/// `reply`; such a reply must not be sent back, since MODE SELECT goes by those lengths.
std::optional<size_t> ModePageOffset(ByteView reply);

/// The first page, no longer than it and the header say; empty unless it has the given code.
ByteView FindModePage(ByteView reply, uint8_t code);

/// The medium type of the header, which older drives fill in; 0 for none.
uint8_t ModeMediumType(ByteView reply);

/// The speeds in kB/s and the buffer size in KB of the capabilities page.
struct CapabilitiesPage {
    uint8_t length = 0;
    uint32_t maxReadSpeed = 0;
    uint32_t maxWriteSpeed = 0;
    uint32_t currentReadSpeed = 0;
    uint32_t currentWriteSpeed = 0;
    uint32_t bufferSize = 0;
    /// In the drive's order.
    std::vector<uint32_t> writeSpeeds;
};

CapabilitiesPage DecodeCapabilitiesPage(ByteView page);

} // namespace tessaly
