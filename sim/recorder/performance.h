#pragma once

#include <cstdint>
#include <span>

namespace tessaly::sim {

/// The fastest of the speeds, which are sorted downwards, that is not above the request; else the slowest.
uint32_t NearestSpeed(std::span<const uint32_t> speeds, uint32_t request);

} // namespace tessaly::sim
