#pragma once

// A disc image, one file or a set of parts, as recording components read it. The source belongs to
// whoever opened it: `AddRef` and `Release` count nothing.

#include "tessaly/interface.h"

#include <stddef.h>

// The ways in which an image is opened.
inline constexpr uint32_t IMAGEMODE_DATA = 0;  ///< 2048-byte blocks
inline constexpr uint32_t IMAGEMODE_RAW = 1;   ///< a header sector, then 2352-byte blocks
inline constexpr uint32_t IMAGEMODE_AS_IS = 2; ///< bytes only

TESSALY_INTERFACE(IKCDRDataSource, "{E127F785-DAC4-4AB1-9E55-93166C567889}")
/// Each method gives E_INVALID_STATE on a source without a block size. Outputs are optional.
struct IKCDRDataSource : IUnknown {
    virtual HRESULT Rewind() = 0;
    /// Without the header sector. E_IMAGE_INVALID, with the count written, below 32 blocks.
    virtual HRESULT GetBlockCount(uint32_t* blocks) = 0;
    /// E_IMAGE_INVALID, with the mode written, unless it is `IMAGEMODE_DATA` or `IMAGEMODE_RAW`.
    virtual HRESULT GetDataType(uint32_t* mode) = 0;
    /// Raw images only: once, before their blocks, with a `size` of 2352.
    virtual HRESULT ReadHeaderSector(uint8_t* buffer, uint32_t size, uint32_t* read) = 0;
    /// Delivers less at the end of the image. `position` is the next block to be read.
    virtual HRESULT ReadBlocks(uint32_t count, uint8_t* buffer, uint32_t* read, uint32_t* position) = 0;
};

TESSALY_INTERFACE(IKCDRDataSource3, "{2DAC4260-931B-48D9-80E1-5E070DFB2CAA}")
struct IKCDRDataSource3 : IUnknown {
    /// Stores a value that has no effect on reading.
    virtual HRESULT SetSourceValue64(uint64_t value) = 0;
};

/// Blocks that share one ADP_TY value, the sector-type field of a DVD's copyright information.
struct ADPTYRange {
    uint32_t startLba;
    uint32_t endLba;
    uint32_t adpTy;
    uint8_t reserved[28];
};
static_assert(sizeof(ADPTYRange) == 40 && offsetof(ADPTYRange, adpTy) == 8);

TESSALY_INTERFACE(IKADPTYRangeList, "{F4A7723A-1D6B-408F-86BC-AAFFAA0E724C}")
/// The ranges of the image's ".adp" file. A null output is no failure.
struct IKADPTYRangeList : IUnknown {
    virtual HRESULT GetRangeCount(uint32_t* count) = 0;
    virtual HRESULT GetRange(uint32_t index, ADPTYRange* range) = 0;
};

TESSALY_INTERFACE(IKDVDDLSplitPointInfo, "{22F03B5C-7A38-4BB7-A283-CE980FA47B09}")
struct IKDVDDLSplitPointInfo : IUnknown {
    /// Lets reads change the two bytes that the image's split record names.
    virtual HRESULT EnableHeaderPatch(BOOL enable) = 0;
    /// Where a dual-layer disc changes layers, in blocks; 0 for nowhere.
    virtual HRESULT GetSplitPoint(uint32_t* block) = 0;
};
