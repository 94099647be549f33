#pragma once

#include "tessaly/results.h"

#include <optional>

namespace tessaly {

/// The sense key of a read at the end of the recorded data (SSC).
inline constexpr uint8_t kTapeBlankCheck = 0x08;

/// The E_TAPE_ code for a tape drive's sense data, if they name one.
std::optional<HRESULT> TapeSenseError(uint8_t senseKey, uint8_t asc);

} // namespace tessaly
