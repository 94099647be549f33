#pragma once

#include "cdformat/q_records.h"
#include "tessaly/session.h"

namespace tessaly {

/// Describes the lead-in of a session that has been laid out. E_INVALID_STATE without tracks.
HRESULT BuildQTable(IQVTrackMgr& session, QTable& table);

} // namespace tessaly
