#pragma once

#include "cdformat/block_size.h"
#include "runtime/bytes.h"

namespace tessaly {

/// One whole sector; `bytes.first<kRawSectorSize>()` makes one from a longer span.
using SectorSpan = std::span<uint8_t, kRawSectorSize>;

// The layout of ECMA-130 section 14, and of the CD-ROM XA sub-header, which is stored twice.
inline constexpr uint32_t kSectorAddressOffset = 12;
inline constexpr uint32_t kSectorModeOffset = 15;
inline constexpr uint32_t kSectorDataOffset = 16;
inline constexpr uint32_t kSubmodeOffset = 18;
inline constexpr uint32_t kSubmodeCopyOffset = 22;
inline constexpr uint32_t kXaDataOffset = 24;
inline constexpr uint8_t kSubmodeData = 0x08;
inline constexpr uint8_t kSubmodeForm2 = 0x20;

/// Builds the encoder's tables now instead of during the first sector of a burn.
void InitSectorTables();

// Each builder completes a sector around the user data, and sub-header, that are already in place.
void BuildMode1Sector(int32_t lba, SectorSpan sector);
void BuildMode2Sector(int32_t lba, SectorSpan sector);
void BuildMode2Form1Sector(int32_t lba, SectorSpan sector);
void BuildMode2Form2Sector(int32_t lba, SectorSpan sector);

/// A mode 0 sector, whose data are all zero.
void BuildZeroSector(int32_t lba, SectorSpan sector);

/// Scrambles all but the sync pattern (ECMA-130 annex B), as a raw write sends a data sector.
/// Doing it again restores the sector.
void ApplyScrambler(SectorSpan sector);

/// `ApplyScrambler`, then the two bytes of every 16-bit word swapped.
void ScrambleSector(SectorSpan sector);

} // namespace tessaly
