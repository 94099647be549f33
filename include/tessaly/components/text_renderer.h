#pragma once

// The text renderer, glyphcast.dll (CLSID_TextRenderer). COM counting.

#include "tessaly/interface.h"

struct TextColors {
    uint32_t text;
    uint32_t background;
    uint32_t edges[2];
    uint8_t reserved[48];
};
static_assert(sizeof(TextColors) == 64);

TESSALY_INTERFACE(ITextRenderer, "{18BE2271-1ED2-41D2-8FC2-B5B661436D0A}")
/// The numbered options mean what the renderer and the host agree on; see menu_settings.h.
struct ITextRenderer : IUnknown {
    /// A `MenuSettings` or a `PageNumberStyle`.
    virtual HRESULT SetSettings(const void* record) = 0;
    virtual HRESULT SetOption2(uint32_t value) = 0;
    virtual HRESULT SetAlignment(uint16_t alignment) = 0;
    virtual HRESULT SetOption4(uint16_t value) = 0;
    /// The low 16 bits of the host's value, with bit 8 set.
    virtual HRESULT SetOption5(uint16_t value) = 0;
    virtual HRESULT SetOption6(uint32_t value, uint32_t extra) = 0;
    /// Always 0.
    virtual HRESULT SetOption7(uint32_t value) = 0;
    /// 0 for measuring, 1 for drawing.
    virtual HRESULT SetOption8(uint32_t value) = 0;
    /// (2, 0) before a caption is drawn, (2, 3) before a page number.
    virtual HRESULT SetOption9(uint32_t first, uint32_t second) = 0;
    /// Always (1, 1).
    virtual HRESULT SetOption10(float first, float second) = 0;
    virtual HRESULT SetOption11(uint8_t value) = 0;
    virtual HRESULT SetColors(const TextColors* colors) = 0;
    /// Measures lines that line feeds separate, and draws them if `bitmap` is given: rows of 24-bit
    /// pixels, each padded to 4 bytes, the lowest first. They stay the renderer's, until its next call.
    virtual HRESULT RenderText(const char* text, int32_t* width, int32_t* height, const uint8_t** bitmap) = 0;
};
