#pragma once

#include "device/capability_words.h"
#include "device/drive_reader.h"

namespace tessaly {

/// Speeds in kB/s. A probe changes only what the drive tells.
struct DriveFigures {
    uint32_t maxReadSpeed = 0;
    uint32_t minReadSpeed = 172;
    uint32_t maxWriteSpeed = 0;
    uint32_t minWriteSpeed = 172;
    uint32_t currentReadSpeed = 0;
    uint32_t currentWriteSpeed = 0;
    /// In KB.
    uint32_t bufferSize = 0;
};

/// Finds out what a drive can do with the disc of this DISCINFO word. The write modes are tried out,
/// which leaves the write-parameters page as `_pri_ProbeWritePage` sets it.
CapabilityWords ProbeDrive(DriveReader& reader, uint32_t discInfo, DriveFigures& figures);

/// Sets the page to mode 1 data, track-at-once; for a drive that refuses that, to session-at-once.
HRESULT _pri_ProbeWritePage(DriveReader& reader, bool testWrite);

} // namespace tessaly
