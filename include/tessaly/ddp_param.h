#pragma once

#include <stddef.h>
#include <stdint.h>

// The values of `DDPPARAM::headerVersion`; any other is written as DDP_HEADER_200.
inline constexpr uint8_t DDP_HEADER_200 = 0;
inline constexpr uint8_t DDP_HEADER_DDV_120 = 1;
inline constexpr uint8_t DDP_HEADER_210 = 2;

inline constexpr int32_t DDP_PARALLEL_TRACK_PATH = 0;
inline constexpr int32_t DDP_OPPOSITE_TRACK_PATH = 1;

/// One DDP mastering job. Start from `SetDdpParamDefaults`. Each text ends with a zero inside its field.
struct DDPPARAM {
    int32_t sideCount;    ///< at most 2
    int32_t currentSide;  ///< 0 or 1
    int32_t layerCount;   ///< at most 2
    int32_t currentLayer; ///< the layer that this tape holds, 0 or 1
    int32_t trackPath;
    int32_t discDiameter;   ///< 12 or 8 (cm)
    int32_t sscrst;         ///< the scrambling setting; Tessaly derives it from `needCss`
    int32_t sscrmd;         ///< only logged
    uint8_t copyManagement; ///< becomes 1 with `needCss`
    uint8_t reserved1[3];
    uint8_t region; ///< always replaces the region byte of VIDEO_TS.IFO and VIDEO_TS.BUP, also when 0
    uint8_t reserved2[3];
    int32_t mainSsm;   ///< only logged
    int32_t mainScr;   ///< only logged
    uint32_t startLba; ///< the first physical sector of the data area
    char owner[15];
    char setId[7];
    char volumeSerial[7];
    uint8_t bookType;
    uint8_t version;
    uint8_t readoutRate;
    uint8_t burstExists;   ///< the disc has a burst cutting area
    uint8_t linearDensity; ///< derived from `layerCount`
    uint8_t trackDensity;  ///< derived from `bookType`
    uint8_t reserved3;
    uint32_t dvd9SplitPoint;  ///< the size of layer 0 in ECC blocks of 16 sectors
    uint32_t dvd10SplitPoint; ///< only logged
    uint8_t keepImage;        ///< keep the image built from a VIDEO_TS folder
    uint8_t headerVersion;
    uint8_t needCss;               ///< the job is copy-managed
    uint8_t autoCellBoundaryAlign; ///< only logged
    uint32_t maxDiscSize;          ///< in blocks
    uint8_t reserved4[24];
};
static_assert(sizeof(DDPPARAM) == 128 && offsetof(DDPPARAM, copyManagement) == 0x20 &&
              offsetof(DDPPARAM, region) == 0x24 && offsetof(DDPPARAM, startLba) == 0x30 &&
              offsetof(DDPPARAM, setId) == 0x43 && offsetof(DDPPARAM, bookType) == 0x51 &&
              offsetof(DDPPARAM, dvd9SplitPoint) == 0x58 && offsetof(DDPPARAM, keepImage) == 0x60 &&
              offsetof(DDPPARAM, maxDiscSize) == 0x64);

/// A single-sided, single-layer 12 cm disc without copy management.
constexpr void SetDdpParamDefaults(DDPPARAM& param) {
    param = {.sideCount = 1,
             .layerCount = 1,
             .discDiameter = 12,
             .startLba = 0x30000,
             .owner = "Orvane Systems",
             .setId = "Orvane",
             .volumeSerial = "KT4719",
             .version = 1,
             .linearDensity = 1,
             .autoCellBoundaryAlign = 1,
             .maxDiscSize = 2252800};
}
