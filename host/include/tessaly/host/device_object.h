#pragma once

#include "tessaly/device.h"
#include "tessaly/host/com_object.h"
#include "tessaly/host/transport.h"

#include <memory>

namespace tessaly::host {

/// The device-command object for one drive, to be handed to `XOVIDeviceMgr::CreateDeviceAgent`.
///
/// `driveName` starts the display name; Tessaly takes a drive letter from it, so give "D:" for an
/// optical drive. `Open` and `Close` nest, and a command outside them opens the drive for itself.
/// One thread uses an object at a time.
ComPtr<IQVDeviceBase> CreateDeviceObject(std::shared_ptr<Transport> transport, std::string driveName);

} // namespace tessaly::host
