#pragma once

#include "tessaly/device.h"

namespace tessaly {

/// Describes the agent's drive in DCAPLOG.TXT and marks its model in DDevIDX.TXT, provided that both
/// files exist, the model is not marked yet and no job has marked the drive busy. A failure leaves it
/// unmarked.
HRESULT LogCapabilitiesOnce(IQVDeviceBase& agent);

} // namespace tessaly
