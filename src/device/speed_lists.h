#pragma once

#include "device/mmc/mode_pages.h"
#include "device/mmc/performance.h"

namespace tessaly {

/// The speeds in kB/s that a drive offers for the disc in it, and the choice among them: the fastest
/// that is not above the request, or the request itself when all are.
class SpeedLists {
public:
    SpeedLists() = default;
    /// `page` is empty when the drive did not give its capabilities page.
    SpeedLists(std::vector<SpeedDescriptor> descriptors, const std::optional<CapabilitiesPage>& page);

    bool Empty() const { return m_read.empty() && m_cdWrite.empty(); }

    /// Empty when the drive gave no speed descriptors.
    std::optional<StreamingPerformanceDescriptor> ChooseStreaming(uint32_t readSpeed,
                                                                  uint32_t writeSpeed) const;
    /// Empty when the capabilities page lists no speeds.
    std::optional<uint32_t> ChooseCdWriteSpeed(uint32_t speed) const;

private:
    // Each is sorted fastest first.
    std::vector<SpeedDescriptor> m_read;
    std::vector<SpeedDescriptor> m_write;
    std::vector<uint32_t> m_cdWrite;
};

} // namespace tessaly
