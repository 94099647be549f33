#pragma once

#include "tessaly/device.h"

namespace tessaly {

/// The free bytes of a recorder's write buffer; 0 without a recorder or a usable answer.
uint32_t GetFreeBufferBytes(IQVDeviceBase* recorder);

} // namespace tessaly
