#pragma once

#include "sim/recorder/cd_sector.h"
#include "sim/recorder/options.h"

#include <map>

namespace tessaly::sim {

inline constexpr uint8_t kWriteParametersPage = 0x05;

/// The pages that can be changed, as they are after power-on.
std::map<uint8_t, Bytes> DefaultModePages();

WriteParameters DecodeWriteParameters(ByteSpan page);
cd::SubHeader SubHeaderOf(ByteSpan page);

} // namespace tessaly::sim
