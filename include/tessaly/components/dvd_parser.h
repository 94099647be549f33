#pragma once

// The DVD structure parser, titlescope.dll. COM counting. CLSID_DvdParser offers every interface here
// but `IDvdDiscParser2`, which belongs to CLSID_DvdParser2. Sectors count from the start of the image.

#include "tessaly/interface.h"

#include <stddef.h>

/// For `IDvdParser::Open`: also read the title sets, which `IDvdVolumeInfo` needs.
inline constexpr uint32_t DVDPARSE_TITLE_SETS = 0x80000000;

// The bits of `IDvdImageInfo::GetContentKind`.
inline constexpr uint32_t DVDCONTENT_VIDEO = 0x01;
inline constexpr uint32_t DVDCONTENT_AUDIO = 0x02;
inline constexpr uint32_t DVDCONTENT_VIDEO_RECORDING = 0x10;

// The files of `IDvdVolumeInfo::GetFileStartSector`.
inline constexpr uint32_t DVDFILE_IFO = 1;
inline constexpr uint32_t DVDFILE_BUP = 2;

// The kinds of video objects in a title set.
inline constexpr uint32_t DVDVOB_MENU = 0;
inline constexpr uint32_t DVDVOB_TITLE = 1;

/// The blocks that layer 0 of a dual-layer DVD-R holds.
inline constexpr uint32_t DVD_LAYER0_CAPACITY = 0x1FD060;
inline constexpr uint32_t DVD_VIDEO_INFO_SIZE = 200;

/// Both sectors are big-endian.
struct DvdVobRange {
    uint8_t first[4];
    uint8_t last[4];
};
static_assert(sizeof(DvdVobRange) == 8);

struct DvdCellRange {
    uint8_t reserved[8];
    DvdVobRange sectors;
};
static_assert(sizeof(DvdCellRange) == 16 && offsetof(DvdCellRange, sectors) == 8);

/// The caller clears it and fills in `totalBlocks`. The reserved bytes are the component's.
struct DvdLayerRecord {
    uint32_t found; ///< not 0 when there is a layer break
    uint8_t reserved1[20];
    uint32_t totalBlocks;
    uint8_t reserved2[120];
};
static_assert(sizeof(DvdLayerRecord) == 148 && offsetof(DvdLayerRecord, totalBlocks) == 24);

TESSALY_INTERFACE(IDvdParser, "{B2B3F2E5-A959-4087-8FE5-D74630FD3E8C}")
struct IDvdParser : IUnknown {
    /// Reads an image of 2048-byte sectors; `path` may be the first part of a split set.
    virtual HRESULT Open(const char* path, uint32_t flags) = 0;
};

TESSALY_INTERFACE(IDvdDiscParser, "{A8CCE7C5-F9EB-4966-908F-31255987B868}")
struct IDvdDiscParser : IUnknown {
    /// Reads a mounted volume from its root folder. Tessaly passes 0 for `flags`.
    virtual HRESULT Open(const char* root, uint32_t flags) = 0;
};

TESSALY_INTERFACE(IDvdImageInfo, "{F8F79874-ACCE-48EC-BD06-ED8F6DA79556}")
/// What the opened image or volume holds.
struct IDvdImageInfo : IUnknown {
    /// DVDCONTENT_ bits; 0 for plain data.
    virtual HRESULT GetContentKind(uint32_t* kind) = 0;
    /// Title sets are numbered from 1; number 0 is the video manager and is not counted.
    virtual HRESULT GetTitleSetCount(uint32_t* count) = 0;
};

TESSALY_INTERFACE(IDvdVolumeInfo, "{8CD42092-A988-4B75-ACB0-222756C53BC3}")
/// Where the video lies in the opened image. Tessaly passes 1 for `volume` and 0 for `part`.
struct IDvdVolumeInfo : IUnknown {
    /// The region byte of VIDEO_TS.IFO.
    virtual HRESULT GetRegionCode(uint8_t* region) = 0;
    /// Stores four big-endian bytes. `file` is a DVDFILE_ value.
    virtual HRESULT GetFileStartSector(uint32_t titleSet, uint32_t part, uint32_t file, uint8_t* sector) = 0;
    /// `kind` is a DVDVOB_ value. With null `ranges` only `count` is stored; otherwise `ranges` has
    /// room for that many.
    virtual HRESULT GetVobRanges(uint32_t volume, uint32_t titleSet, uint32_t kind, uint32_t* count,
                                 DvdVobRange* ranges) = 0;
    /// The same for the cells of those video objects.
    virtual HRESULT GetCellRanges(uint32_t volume, uint32_t titleSet, uint32_t kind, uint32_t* count,
                                  DvdCellRange* ranges) = 0;
};

TESSALY_INTERFACE(IDvdLayerInfo, "{346C05B1-7952-4B6F-BC62-D77E699D4B64}")
struct IDvdLayerInfo : IUnknown {
    /// Looks for the size of layer 0, in blocks, at which the opened image can change layers.
    /// Tessaly passes DVD_LAYER0_CAPACITY for `highest` and 0 for the other three values.
    virtual HRESULT GetLayerBreak(uint32_t lowest, uint32_t highest, uint32_t reserved1, uint32_t reserved2,
                                  uint32_t* layerBreak, DvdLayerRecord* record) = 0;
};

TESSALY_INTERFACE(IDvdDiscParser2, "{68B97EC3-7AD2-47CE-AF70-6573A88E9311}")
/// Recognises video on a mounted volume in which `IDvdDiscParser` found none.
struct IDvdDiscParser2 : IUnknown {
    /// Tessaly passes 0 for the `flags` of both methods.
    virtual HRESULT Open(const char* root, uint32_t flags) = 0;
    /// `info` has DVD_VIDEO_INFO_SIZE bytes; the first is not 0 when the volume holds video.
    virtual HRESULT GetVideoInfo(uint8_t* info, uint32_t flags) = 0;
};
