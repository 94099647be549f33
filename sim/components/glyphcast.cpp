// The text renderer, on GDI. The settings start with the name of a typeface, option 4 is the height of a
// line in pixels, and colours are in the byte order of the page's background. The rest has no effect.

#include "sim/components/stand_in.h"
#include "tessaly/components/text_renderer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace tessaly::sim {
namespace {

using Surface = std::unique_ptr<HDC__, decltype(&DeleteDC)>;
using GdiObject = std::unique_ptr<void, decltype(&DeleteObject)>;

// Splits at line feeds and keeps empty lines. "ab\nc" gives "ab" and "c", and "ab\n" gives "ab"
// and an empty line, because a start equal to the size still counts. An empty text is one empty
// line. The views point into the caller's text and must not outlive it.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    // Without a further line feed, find() returns npos, and substr() cuts the huge count down to
    // the rest of the text.
    for (size_t start = 0; start <= text.size(); start += lines.back().size() + 1)
        lines.push_back(text.substr(start, text.find('\n', start) - start));
    return lines;
}

// The setters store what RenderText() uses later, so they must come before it. Measuring and
// drawing share the same path and so agree on the size.
class TextRenderer final : public StandIn<ITextRenderer> {
public:
    HRESULT SetSettings(const void* record) override {
        const auto* name = static_cast<const char*>(record);
        // Reads at most 31 characters, so a name without a terminator can't lead the read further
        // into the record.
        m_typeface.assign(name, strnlen(name, LF_FACESIZE - 1));
        return Called("SetSettings(%s)", m_typeface.c_str());
    }

    HRESULT SetOption4(uint16_t value) override {
        // Serves both as the font's height and as the step from line to line.
        m_lineHeight = value;
        return Called("SetOption4(%u)", value);
    }

    HRESULT SetColors(const TextColors* colors) override {
        // Drawing uses the text and background colours. The edge colours are just reported.
        m_colors = *colors;
        return Called("SetColors(%x, %x, %x, %x)", colors->text, colors->background, colors->edges[0],
                      colors->edges[1]);
    }

    HRESULT SetOption2(uint32_t value) override { return Called("SetOption2(%u)", value); }
    HRESULT SetAlignment(uint16_t alignment) override { return Called("SetAlignment(%u)", alignment); }
    HRESULT SetOption5(uint16_t value) override { return Called("SetOption5(0x%x)", value); }
    HRESULT SetOption6(uint32_t value, uint32_t extra) override {
        return Called("SetOption6(%u, %u)", value, extra);
    }
    HRESULT SetOption7(uint32_t value) override { return Called("SetOption7(%u)", value); }
    HRESULT SetOption8(uint32_t value) override { return Called("SetOption8(%u)", value); }
    HRESULT SetOption9(uint32_t first, uint32_t second) override {
        return Called("SetOption9(%u, %u)", first, second);
    }
    HRESULT SetOption10(float first, float second) override {
        return Called("SetOption10(%g, %g)", first, second);
    }
    HRESULT SetOption11(uint8_t value) override { return Called("SetOption11(%u)", value); }

    // A null `bitmap` asks for the size alone. The width is that of the widest line and the height
    // is lines times line height: three lines of 20 pixels, 50, 80 and 0 wide, give 80 by 60. Both
    // are at least 1, since a bitmap can't be made with an empty side.
    HRESULT RenderText(const char* text, int32_t* width, int32_t* height, const uint8_t** bitmap) override {
        REPORT_CALL("%s(%s)", bitmap ? "Draw" : "Measure", text);
        // The font must be selected first, as the extents below are measured with it.
        if (!SelectFont())
            return E_FAIL;
        const std::vector<std::string_view> lines = Lines(text);
        *width = 1;
        *height = std::max(m_lineHeight * static_cast<int32_t>(lines.size()), 1);
        for (const std::string_view line : lines) {
            SIZE extent = {};
            GetTextExtentPoint32A(m_surface.get(), line.data(), static_cast<int>(line.size()), &extent);
            *width = std::max<int32_t>(*width, extent.cx);
        }
        return bitmap ? Draw(lines, *width, *height, *bitmap) : S_OK;
    }

private:
    // Selects the new object before reset() deletes the old one, because GDI objects must not be
    // deleted while they are selected. If creation failed, the old object stays in use.
    bool Select(GdiObject& owner, HGDIOBJ object) {
        if (!object)
            return false;
        SelectObject(m_surface.get(), object);
        owner.reset(object);
        return true;
    }

    // Makes the font anew for each rendering, so changed settings take effect.
    bool SelectFont() {
        LOGFONTA font = {.lfHeight = m_lineHeight, .lfQuality = ANTIALIASED_QUALITY};
        // copy() writes no terminator. The zeroed structure supplies it, as at most 31 of the 32
        // characters are filled.
        m_typeface.copy(font.lfFaceName, LF_FACESIZE - 1);
        return m_surface && Select(m_font, CreateFontIndirectA(&font));
    }

    HRESULT Draw(std::span<const std::string_view> lines, int32_t width, int32_t height,
                 const uint8_t*& pixels) {
        // A positive height makes the rows run from bottom to top. Rows of 24-bit pixels are
        // padded to four bytes: 5 pixels take 16 bytes, not 15.
        const BITMAPINFO format = {{sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB}};
        HDC surface = m_surface.get();
        void* bits = nullptr;
        if (!Select(m_bitmap, CreateDIBSection(surface, &format, DIB_RGB_COLORS, &bits, nullptr, 0)))
            return E_OUTOFMEMORY;
        const RECT whole = {0, 0, width, height};
        SetBkColor(surface, m_colors.background);
        SetTextColor(surface, m_colors.text);
        SetBkMode(surface, TRANSPARENT);
        // ETO_OPAQUE fills the rectangle with the background colour even in transparent mode,
        // which in turn keeps the text calls from painting behind the letters.
        ExtTextOutA(surface, 0, 0, ETO_OPAQUE, &whole, "", 0, nullptr);
        for (int32_t top = 0; const std::string_view line : lines) {
            TextOutA(surface, 0, top, line.data(), static_cast<int>(line.size()));
            top += m_lineHeight;
        }
        // GDI may batch drawing calls, so they must be flushed before the pixels are read directly
        // from memory.
        GdiFlush();
        // The pixels belong to `m_bitmap`, so the caller may read them until the next drawing or
        // the end of the renderer.
        pixels = static_cast<const uint8_t*>(bits);
        return S_OK;
    }

    std::string m_typeface;
    int32_t m_lineHeight = 0;
    TextColors m_colors = {};
    // The surface ends first, so that neither is still selected when it is deleted.
    GdiObject m_font{nullptr, DeleteObject};
    GdiObject m_bitmap{nullptr, DeleteObject};
    Surface m_surface{CreateCompatibleDC(nullptr), DeleteDC};
};

} // namespace

std::span<const StandInClass> StandInClasses() {
    static const StandInClass classes[] = {{CLSID_TextRenderer, CreateStandIn<TextRenderer>}};
    return classes;
}

} // namespace tessaly::sim
