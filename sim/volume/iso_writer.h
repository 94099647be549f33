#pragma once

#include "sim/scsi/fields.h"

#include <string>

namespace tessaly::sim {

struct IsoFile {
    std::string name;
    Bytes content;
};

struct IsoFolder {
    std::string name;
    /// In the order of their data.
    std::vector<IsoFile> files;
};

/// An ISO 9660 image (ECMA-119) of at least 32 sectors with `folders` in its root. The root directory
/// is sector 20; the folders' directories follow it, and then the files without gaps. The record of each
/// file ends in a system-use area of `systemUse` bytes, all 0xFF.
Bytes WriteIsoImage(const std::vector<IsoFolder>& folders, size_t systemUse = 0);

} // namespace tessaly::sim
