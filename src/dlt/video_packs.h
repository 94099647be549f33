#pragma once

// The sectors of a video object, each one pack of an MPEG program stream (ISO/IEC 13818-1).

#include "runtime/bytes.h"

namespace tessaly {

bool IsNavPack(ByteView sector);

/// Marks the pack's packet as scrambled. False, and nothing changes, unless it holds video, audio or
/// sub-pictures.
bool SetPesScramblingFlag(ByteSpan sector);

} // namespace tessaly
