#pragma once

#include "tessaly/ddp_param.h"
#include "tessaly/results.h"

#include <cstdint>

namespace tessaly {

inline constexpr uint32_t kDvdSectorSize = 2048;
/// The copy-management bytes that can stand before each sector.
inline constexpr uint32_t kSectorPrefixSize = 6;
inline constexpr uint32_t kEccBlockSectors = 16;

/// Sectors counted from the start of the image.
struct SectorRange {
    uint32_t first = 0;
    uint32_t count = 0;

    constexpr bool Contains(uint32_t sector) const { return sector >= first && sector - first < count; }
    constexpr uint32_t Last() const { return first + count - 1; }
};

/// What the records and labels of a master are made from.
struct DdpJob {
    DDPPARAM param{};
    uint32_t imageSectors = 0;
    /// Of both IMAGE.DAT and CONTROL.DAT: 2048, or 2054 with the prefix.
    uint32_t bytesPerSector = kDvdSectorSize;

    bool IsDualLayer() const { return param.layerCount > 1; }
    bool IsOpposite() const { return param.trackPath == DDP_OPPOSITE_TRACK_PATH; }
    /// Such a layer has no lead-in of its own, and so no CONTROL.DAT.
    bool IsOppositeLayer1() const { return IsDualLayer() && IsOpposite() && param.currentLayer != 0; }
    bool HasPrefix() const { return bytesPerSector != kDvdSectorSize; }
    bool HasVobTable() const { return param.needCss != 0 && param.headerVersion != DDP_HEADER_200; }
    bool HasControlFile() const { return !IsOppositeLayer1(); }

    /// These two have a meaning only for a dual-layer job.
    uint32_t Layer0Sectors() const { return param.dvd9SplitPoint * kEccBlockSectors; }
    uint32_t Layer1Sectors() const { return imageSectors - Layer0Sectors(); }
    /// The part of the image that IMAGE.DAT holds.
    SectorRange CurrentLayer() const;

    /// Derives the settings that follow from the block. E_INVALIDARG when layer 0 is larger than the image,
    /// layer 1 larger than layer 0 on an opposite track path, or the image too large for the fields of its
    /// records.
    HRESULT SetImageSize(uint64_t sectors);
};

/// E_INVALIDARG for a block whose values do not fit the fixed-width fields they are written to.
HRESULT CheckDdpParam(const DDPPARAM& param);

/// The size of layer 0 that the block asks for; 0 for a single layer.
uint64_t RequestedSplit(const DDPPARAM& param);

} // namespace tessaly
