#pragma once

#include "engines/dvd/dvd_job.h"

namespace tessaly {

/// Tells the drive where layer 0 of a write-once disc ends: at the session's split point, or else in
/// the middle of `totalBlocks`. A refused value is moved into the drive's range and sent once more.
/// Does nothing for one layer, for a BD, or for a disc that stays open. E_INVALIDARG for a session's
/// split that leaves layer 1 more blocks than it can take.
HRESULT NegotiateLayerSplit(const DvdJob& job, uint32_t totalBlocks);

} // namespace tessaly
