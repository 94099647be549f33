#pragma once

// The JPEG decoder, pixdecode.dll (CLSID_JpegDecoder). COM counting.

#include "tessaly/interface.h"

#include <stddef.h>

struct JpegInfo {
    uint32_t reserved1;
    uint32_t width;
    uint32_t height;
    /// Room for what else a decoder tells.
    uint8_t reserved2[1012];
};
static_assert(offsetof(JpegInfo, width) == 4 && offsetof(JpegInfo, height) == 8);

TESSALY_INTERFACE(IJpegDecoder, "{79F18890-3AC4-477E-9640-5484AD3CC07F}")
/// One object serves file after file: `Open`, `GetInfo`, `Decode`, and after any good `Open` a `Close`.
struct IJpegDecoder : IUnknown {
    virtual HRESULT Open(const char* path) = 0;
    virtual HRESULT Close() = 0;
    virtual HRESULT GetInfo(JpegInfo* info) = 0;
    /// Fills rows of 24-bit pixels, each padded to 4 bytes.
    virtual HRESULT Decode(uint8_t* pixels) = 0;
};
