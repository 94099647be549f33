/*
 * Classifies a sector by asking the device about the disc and, where that does not settle it,
 * reading the sector raw and inspecting its header. `DetectSectorModeSize` maps the result of
 * `DetectSectorMode` to a user data size, while `IsCdRomXaDisc` looks for signatures in a volume
 * descriptor. Both readers lend a local scratch buffer to `ReadWholeSector`.
 */
#include "cdformat/sector_mode.h"

#include "cdformat/sector.h"
#include "runtime/com/hand_counted.h"
#include "tessaly/agent.h"
#include "tessaly/flags.h"

#include <array>

namespace tessaly {
namespace {

/// Room for one sector wherever the device aligns it.
using Scratch = std::array<uint8_t, 3000>;

// READ CD: any sector type; sync, all headers, user data, EDC and ECC.
constexpr uint8_t kAnySectorType = 0;
constexpr uint8_t kWholeSector = 0xF8;

constexpr std::string_view kPrimaryVolumeDescriptor = "\001CD001\001";
constexpr std::string_view kXaSignature = "CD-XA001";
// Counted from the start of the raw sector: 24 bytes of sync, header and sub-header, then 1024
// into the user data, which makes 1048.
constexpr size_t kXaSignatureOffset = kXaDataOffset + 1024;

/// Empty when the sector cannot be read.
ByteView ReadWholeSector(IQVDeviceBase& agent, int32_t lba, Scratch& scratch) {
    // The returned view refers to this buffer and does not own it, so the caller's scratch must
    // outlive the view.
    uint8_t* sector = agent.GetDataBuffer(scratch.data());
    if (!sector || agent.ReadCD(sector, kRawSectorSize, kAnySectorType, lba, 1, kWholeSector, 0) != 1)
        return {};
    return ConstByteSpan(sector, kRawSectorSize);
}

// False also when the disc is not known: the interface is absent, the query fails or both masks
// are zero. The caller then goes on to examine the sector.
bool HoldsOtherThanCd(IQVDeviceBase& agent) {
    auto* info = Borrow<IQVDeviceInfoEx>(&agent);
    uint32_t discInfo = 0;
    uint32_t discExInfo = 0;
    return info && SUCCEEDED(info->GetDiscInfoEx(&discInfo, &discExInfo)) && (discInfo | discExInfo) != 0 &&
           (discInfo & DISCINFO_ANY_CD) == 0;
}

} // namespace

bool IsCdRomXaDisc(IQVDeviceBase& agent, int32_t lba) {
    auto* info = Borrow<IQVDeviceInfo>(&agent);
    uint32_t discInfo = 0;
    // A zero mask does not rule out a CD, so the sector itself decides in that case.
    if (info && SUCCEEDED(info->GetDiscInfo(&discInfo)) && discInfo != 0 && (discInfo & DISCINFO_ANY_CD) == 0)
        return false;
    Scratch scratch{};
    const ByteView sector = ReadWholeSector(agent, lba, scratch);
    return (sector.U8(kSubmodeOffset) & kSubmodeData) != 0 &&
           sector.Matches(kXaDataOffset, kPrimaryVolumeDescriptor) &&
           sector.Matches(kXaSignatureOffset, kXaSignature);
}

SectorMode DetectSectorMode(IQVDeviceBase& agent, int32_t lba, uint8_t control) {
    if (HoldsOtherThanCd(agent))
        return SectorMode::Mode1;
    // Comes before the control check, so without this interface even an audio track is reported as
    // Unknown.
    if (!Borrow<IQVDeviceInfo>(&agent))
        return SectorMode::Unknown;
    if ((control & CONTROL_DATA) == 0)
        return SectorMode::Audio;
    Scratch scratch{};
    const ByteView sector = ReadWholeSector(agent, lba, scratch);
    if (sector.Empty()) {
        agent.GetLastError();
        return SectorMode::Audio;
    }
    switch (sector.U8(kSectorModeOffset)) {
    case 1:
        return SectorMode::Mode1;
    case 2:
        // Form 1 and form 2 share mode byte 2; bit 0x20 of the submode separates them.
        return (sector.U8(kSubmodeOffset) & kSubmodeForm2) != 0 ? SectorMode::Mode2Form2
                                                                : SectorMode::Mode2Form1;
    default:
        return SectorMode::Unknown;
    }
}

uint32_t DetectSectorModeSize(IQVDeviceBase& agent, int32_t lba, uint32_t dataMode, uint8_t control) {
    switch (DetectSectorMode(agent, lba, control)) {
    case SectorMode::Audio:
        return kRawSectorSize;
    case SectorMode::Mode1:
    case SectorMode::Mode2Form1:
        return kDataBlockSize;
    case SectorMode::Mode2Form2:
        return kForm2BlockSize;
    default:
        // Reached for Unknown. A `dataMode` other than 1 or 2 falls back to the whole raw sector.
        return dataMode == 1 ? kDataBlockSize : dataMode == 2 ? kForm2BlockSize : kRawSectorSize;
    }
}

} // namespace tessaly
