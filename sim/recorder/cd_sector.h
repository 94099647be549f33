#pragma once

#include "sim/scsi/fields.h"

#include <array>

/// The CD sector of ECMA-130 and its CD-ROM XA forms.
namespace tessaly::sim::cd {

inline constexpr size_t kSectorSize = 2352;
inline constexpr size_t kSyncSize = 12;
inline constexpr size_t kModeAt = 15;
/// Where sync and header end.
inline constexpr size_t kBodyAt = 16;
inline constexpr size_t kBodySize = kSectorSize - kBodyAt;
/// Both copies of the sub-header.
inline constexpr size_t kSubHeaderSize = 8;
inline constexpr size_t kDataSize = 2048;
inline constexpr size_t kForm2DataSize = 2324;
inline constexpr size_t kSubModeAt = 2;
inline constexpr uint8_t kSubModeData = 0x08;
inline constexpr uint8_t kSubModeForm2 = 0x20;

inline constexpr int32_t kPregap = 150;
inline constexpr int32_t kShortestTrack = 300;
inline constexpr int32_t kRunOut = 2;
inline constexpr uint32_t kLastTrackNumber = 99;
inline constexpr uint8_t kLeadOutTrack = 0xAA;

using Sector = std::array<uint8_t, kSectorSize>;
using SubHeader = std::array<uint8_t, 4>;
/// Minute, second and frame.
using Msf = std::array<uint8_t, 3>;

/// Numbered as the expected sector type of READ CD.
enum class SectorType : uint8_t { Mode0, Audio, Mode1, Formless, Form1, Form2 };

Msf FramesToMsf(int32_t frames);
/// Lead-in addresses, which are below -150, come out from 90:00:00 up.
Msf AddressToMsf(int32_t address);
int32_t MsfToAddress(Msf time);
uint8_t ToBcd(uint32_t value);
uint8_t FromBcd(uint8_t bcd);
Msf ToBcd(Msf time);

/// Sync and header, then `body`, then zeros.
Sector MakeSector(int32_t address, uint8_t mode, ByteSpan body);
/// Fills in EDC and ECC.
void ProtectMode1(Sector& sector);
/// Fills in the EDC and, for form 1, the ECC; the sub-header tells the form.
void ProtectXa(Sector& sector);
/// Scrambles or unscrambles (Annex B).
void Scramble(Sector& sector);

/// What a reading drive takes a sector of a data track for.
SectorType ClassifyData(const Sector& sector);
/// Whether sync, address, mode and EDC are right.
bool IsIntact(const Sector& sector, int32_t address);
ByteSpan UserDataOf(const Sector& sector, SectorType type);

} // namespace tessaly::sim::cd
