#pragma once

// The records of the DDPID file, and the first sector of CONTROL.DAT.

#include "dlt/ddp_job.h"

#include <array>
#include <vector>

namespace tessaly {

inline constexpr const char* kVobTableFileName = "VOBTABLE.DAT";
inline constexpr const char* kControlFileName = "CONTROL.DAT";
inline constexpr const char* kImageFileName = "IMAGE.DAT";

inline constexpr uint32_t kDdpRecordSize = 128;
using DdpRecord = std::array<uint8_t, kDdpRecordSize>;

DdpRecord FormatDdpidRecord(const DdpJob& job);
DdpRecord FormatVobTableMapEntry(uint32_t tableSize);
DdpRecord FormatControlMapEntry(const DdpJob& job);
DdpRecord FormatImageMapEntry(const DdpJob& job);

/// The start address in the map entry of IMAGE.DAT.
uint32_t ImageStartAddress(const DdpJob& job);
/// The last sector of the data area, of which the low 24 bits are recorded.
uint32_t DataAreaEnd(const DdpJob& job);
/// 0 unless the job has two layers on opposite track paths.
uint32_t Layer0End(const DdpJob& job);

/// The physical format information (ECMA-267), behind its prefix if the job has one.
std::vector<uint8_t> FormatControlSector(const DdpJob& job);

} // namespace tessaly
