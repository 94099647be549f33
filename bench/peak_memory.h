#pragma once

#include "jobs.h"

#include <string_view>

namespace tessaly::bench {

/// Followed by a file's path, this argument makes the program call `ProbeMemory`.
inline constexpr std::string_view kProbeArgument = "--probe-memory";

/// The MiB by which a fresh process grows, from before it loads Tessaly to the peak of a DVD burn of
/// the file. The simulated drive is counted in.
double PeakMemory(const std::string& path);

/// That process. It leaves its figure in a file beside the source.
void ProbeMemory(const std::string& path);

} // namespace tessaly::bench
