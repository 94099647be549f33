#pragma once

#include "tessaly/host/transport.h"

#include <memory>

namespace tessaly::host {

/// The transport to a real drive, by Windows SCSI pass-through. `driveName` is "D:", "CdRom0" or
/// "Tape0"; the drive is not touched before `Open`.
std::shared_ptr<Transport> CreatePassThrough(const std::string& driveName);

} // namespace tessaly::host
