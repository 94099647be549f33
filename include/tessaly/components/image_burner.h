#pragma once

// The image burner, imagepour.dll (CLSID_ImageBurner). COM counting, for its `IKCDRDataSource` too.

#include "tessaly/image_source.h"

TESSALY_INTERFACE(IImageBurner, "{F0097640-833B-4D45-8B45-3DC6B76A1E1F}")
/// Serves an image file to a device object: once it is open, ask for `IKCDRDataSource`.
struct IImageBurner : IUnknown {
    virtual HRESULT Reserved1() = 0;
    /// Called first, with 2048.
    virtual HRESULT SetBlockSize(uint32_t bytes) = 0;
    /// `mode` is IMAGEMODE_DATA.
    virtual HRESULT OpenImage(uint32_t mode, const char* path) = 0;
};
