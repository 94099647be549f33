#pragma once

// The numbers of MMC by which a drive is asked things.

#include <cstdint>

namespace tessaly {

inline constexpr uint8_t kSenseNotReady = 0x02;
inline constexpr uint8_t kSenseMediumError = 0x03;
inline constexpr uint8_t kSenseHardwareError = 0x04;
inline constexpr uint8_t kSenseIllegalRequest = 0x05;
inline constexpr uint8_t kSenseUnitAttention = 0x06;
inline constexpr uint8_t kSenseBlankCheck = 0x08;
inline constexpr uint8_t kAscNoMedium = 0x3A;
inline constexpr uint8_t kAscInternalFailure = 0x44;

// Mode pages.
inline constexpr uint8_t kPageWriteParameters = 0x05;
inline constexpr uint8_t kPageCaching = 0x08;
inline constexpr uint8_t kPageCapabilities = 0x2A;
inline constexpr uint8_t kPageMountRainier = 0x2C;
inline constexpr uint8_t kPageJustLink = 0x30; ///< vendor-specific
inline constexpr uint8_t kPageAll = 0x3F;
inline constexpr uint8_t kPageControlCurrent = 0;

// READ TRACK INFORMATION.
inline constexpr uint8_t kAddressByTrack = 1;
inline constexpr uint32_t kInvisibleTrack = 0xFF;

// The formats of READ TOC/PMA/ATIP.
inline constexpr uint8_t kTocFormatTracks = 0;
inline constexpr uint8_t kTocFormatSessions = 1;
inline constexpr uint8_t kTocFormatFull = 2;
inline constexpr uint8_t kTocFormatAtip = 4;
inline constexpr uint8_t kTocFormatCdText = 5;

// The formats of READ DISC STRUCTURE and SEND DISC STRUCTURE.
inline constexpr uint8_t kStructurePhysicalFormat = 0x00; ///< on a BD, the disc information
inline constexpr uint8_t kStructureDiscDefinition = 0x08;
inline constexpr uint8_t kStructureRamMediumStatus = 0x09;
inline constexpr uint8_t kStructureLeadInFormat = 0x10;
inline constexpr uint8_t kStructureLayerBoundary = 0x20;
inline constexpr uint8_t kStructureShiftedMiddleArea = 0x21;
inline constexpr uint8_t kStructurePac = 0x30;
inline constexpr uint8_t kStructureFormatLayers = 0x90;
inline constexpr uint8_t kStructureWriteProtection = 0xC0;
inline constexpr uint8_t kStructureMediaBd = 1;

// GET PERFORMANCE: its types, and the data types of the first.
inline constexpr uint8_t kPerformanceTypeNominal = 0;
inline constexpr uint8_t kPerformanceTypeWriteSpeeds = 3;
inline constexpr uint8_t kPerformanceOfReading = 0x10;
inline constexpr uint8_t kPerformanceOfWriting = 0x14;

// The request types of GET CONFIGURATION.
inline constexpr uint8_t kFeaturesFromStart = 0;
inline constexpr uint8_t kFeaturesOnlyStart = 2;

// The functions of CLOSE TRACK/SESSION.
inline constexpr uint8_t kStopFormatFunction = 0;
inline constexpr uint8_t kCloseSessionFunction = 2;
inline constexpr uint8_t kFinalizeAtMinimalRadiusFunction = 5;
inline constexpr uint8_t kFinalizeFunction = 6;

enum class Feature : uint16_t {
    ProfileList = 0x00,
    WriteProtect = 0x04,
    CdRead = 0x1E,
    DvdRead = 0x1F,
    IncrementalStreaming = 0x21,
    Formattable = 0x23,
    RestrictedOverwrite = 0x26,
    MountRainier = 0x28,
    DvdPlusRw = 0x2A,
    DvdPlusR = 0x2B,
    CdTrackAtOnce = 0x2D,
    CdMastering = 0x2E,
    DvdRWrite = 0x2F,
    LayerJump = 0x33,
    BdRPseudoOverwrite = 0x38,
    DvdPlusRwDualLayer = 0x3A,
    DvdPlusRDualLayer = 0x3B,
    BdRead = 0x40,
    BdWrite = 0x41,
    HdDvdRead = 0x50,
    HdDvdWrite = 0x51,
    HybridDisc = 0x52,
};

enum class Profile : uint16_t {
    None = 0x00,
    CdRom = 0x08,
    CdR = 0x09,
    CdRw = 0x0A,
    DvdRom = 0x10,
    DvdR = 0x11,
    DvdRam = 0x12,
    DvdRwRestrictedOverwrite = 0x13,
    DvdRwSequential = 0x14,
    DvdRDualLayer = 0x15,
    DvdRLayerJump = 0x16,
    DvdRwDualLayer = 0x17,
    DvdPlusRw = 0x1A,
    DvdPlusR = 0x1B,
    DvdPlusRwDualLayer = 0x2A,
    DvdPlusRDualLayer = 0x2B,
    BdRom = 0x40,
    BdRSequential = 0x41,
    BdRRandom = 0x42,
    BdRe = 0x43,
    HdDvdRom = 0x50,
    HdDvdR = 0x51,
    HdDvdRam = 0x52,
    HdDvdRw = 0x53,
    HdDvdRDualLayerDraft = 0x54,
    HdDvdRDualLayer = 0x58,
    HdDvdRwDualLayer = 0x5A,
};

} // namespace tessaly
