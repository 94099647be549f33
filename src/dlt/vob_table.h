#pragma once

#include "dlt/ddp_job.h"

#include <span>
#include <vector>

namespace tessaly {

inline constexpr uint32_t kVobRowSize = 16;
inline constexpr uint32_t kVobTableBlockSize = 1024;

/// A video object or a cell. Title set 0 is the video manager.
struct VideoRange {
    uint32_t first;
    uint32_t last;
    uint32_t titleSet;
};

/// VOBTABLE.DAT: the physical sectors of the video objects that lie in the job's current layer.
std::vector<uint8_t> FormatVobTable(const DdpJob& job, std::span<const VideoRange> vobs);

/// The start of a cell near `requested` at which the layers can change; `requested` when there is none.
uint32_t ChooseCellBoundary(const DdpJob& job, std::span<const VideoRange> cells, uint32_t requested);

} // namespace tessaly
