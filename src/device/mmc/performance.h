#pragma once

// GET PERFORMANCE and SET STREAMING. All speeds are in kB/s.

#include "runtime/bytes.h"

#include <array>
#include <vector>

namespace tessaly {

/// The whole descriptors that a reply of either type holds.
std::vector<ByteView> PerformanceDescriptors(ByteView reply);

struct NominalPerformance {
    bool ofWriting = false;
    /// One for each zone: where it starts when writing, where it ends when reading.
    std::vector<uint32_t> speeds;
};

NominalPerformance DecodeNominalPerformance(ByteView reply);

/// One of the drive's write speed descriptors.
struct SpeedDescriptor {
    /// Rotation control, RDD, Exact and MRW, laid out as SET STREAMING takes them.
    uint8_t flags = 0;
    uint32_t endLba = 0;
    uint32_t readSpeed = 0;
    uint32_t writeSpeed = 0;
};

std::vector<SpeedDescriptor> DecodeSpeedDescriptors(ByteView reply);

using StreamingPerformanceDescriptor = std::array<uint8_t, 28>;

StreamingPerformanceDescriptor EncodeStreamingDescriptor(uint8_t flags, uint32_t readSpeed,
                                                         uint32_t writeSpeed);

/// Has only the RDD flag: the drive returns to its default speeds.
inline constexpr StreamingPerformanceDescriptor kRestoreDefaultStreaming = {0x04};

} // namespace tessaly
