#pragma once

#include "tessaly/device.h"

namespace tessaly {

enum class SectorMode : uint32_t {
    Unknown = 0,
    Audio = 1, ///< or unreadable
    Mode1 = 2, ///< or a disc that is no CD
    Mode2Form1 = 4,
    Mode2Form2 = 5,
};

/// Whether the sector, the 16th of a track, is an ISO 9660 volume descriptor with the CD-XA signature.
bool IsCdRomXaDisc(IQVDeviceBase& agent, int32_t lba);

/// Reads one sector of a track with that control nibble.
SectorMode DetectSectorMode(IQVDeviceBase& agent, int32_t lba, uint8_t control);

/// The bytes of user data in that sector. `dataMode`, 1 or 2, decides for one that is not recognised.
uint32_t DetectSectorModeSize(IQVDeviceBase& agent, int32_t lba, uint32_t dataMode, uint8_t control);

} // namespace tessaly
