#pragma once

#include "device/atip_makers.h"
#include "device/block_counts.h"

namespace tessaly {

/// What is in a drive. Nothing is carried over from an earlier disc.
struct DiscSurvey {
    bool present = false;
    DiscWords words;
    BlockCounts blocks;
    std::optional<DiscInformation> information;
    /// Empty texts unless the disc is a recordable CD.
    AtipDescription maker;
};

/// A refused command only leaves its bits clear. The one failure is a BD behind a `device` that lacks
/// `IQVDeviceBase12`; `survey` then has what was found so far.
HRESULT SurveyDisc(DriveReader& reader, IUnknown& device, DiscSurvey& survey);

} // namespace tessaly
