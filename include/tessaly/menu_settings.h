#pragma once

// How generated menu pages look. What a style value means is the text renderer's business: "option n"
// is handed to its nth method (components/text_renderer.h).

#include <stddef.h>
#include <stdint.h>

struct PageNumberStyle {
    uint8_t rendererData[128];
    uint32_t option2;
    uint32_t backgroundColor;
    uint32_t textColor;
    uint32_t edgeColor;
    uint16_t option4;
    int32_t option5;
    uint32_t option6;
    /// Handed on beside `option6` when `option5` is above 1.
    uint32_t option6Extra;
    uint8_t option11;
    /// Also places the number on the page: 0 left, 1 centred, any other value right.
    int32_t alignment;
};
static_assert(sizeof(PageNumberStyle) == 168 && offsetof(PageNumberStyle, option2) == 128 &&
              offsetof(PageNumberStyle, option4) == 144 && offsetof(PageNumberStyle, option5) == 148 &&
              offsetof(PageNumberStyle, option11) == 160 && offsetof(PageNumberStyle, alignment) == 164);

/// The fields without a prefix serve the normal entries.
struct MenuSettings {
    uint8_t rendererData[128];
    uint32_t option2;
    /// Also fills the page: bits 16-23 become each pixel's first byte, which a BMP shows as blue.
    uint32_t backgroundColor;
    uint32_t textColor;
    uint32_t edgeColor;
    uint32_t highlightBackgroundColor;
    uint32_t highlightTextColor;
    uint32_t highlightEdgeColor;
    uint8_t reserved1[8];
    uint16_t alignment;
    uint16_t reserved2;
    uint16_t option4;
    uint32_t option6;
    uint16_t highlightOption4;
    uint32_t highlightOption6;
    int32_t option5;
    /// Handed on beside `option6` when `option5` is above 1.
    uint32_t option6Extra;
    int32_t highlightOption5;
    uint32_t highlightOption6Extra;
    uint8_t option11;
    /// Null for pages without a number.
    const PageNumberStyle* pageNumberStyle;
    uint8_t reserved3[16];
};
static_assert(sizeof(MenuSettings) == 232 && offsetof(MenuSettings, option2) == 128 &&
              offsetof(MenuSettings, highlightBackgroundColor) == 144 &&
              offsetof(MenuSettings, alignment) == 164 && offsetof(MenuSettings, option4) == 168 &&
              offsetof(MenuSettings, highlightOption4) == 176 && offsetof(MenuSettings, option5) == 184 &&
              offsetof(MenuSettings, option11) == 200 && offsetof(MenuSettings, pageNumberStyle) == 208);
