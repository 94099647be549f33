/*
 * Lays captions out over menu pages and renders each requested page to a BMP file. Settings and
 * entries are collected first; the first page written then measures every caption and places it,
 * and later pages reuse that layout until settings or entries change. Drawing wraps each caption
 * again, renders it and pastes it on a canvas. One renderer serves both measuring and drawing and
 * keeps its options between calls, so each phase has to set them up before it relies on them.
 */
#include "coclasses/authoring/menu_bitmap.h"

#include "coclasses/authoring/bmp.h"
#include "runtime/component_loader.h"
#include "runtime/error.h"
#include "runtime/text.h"
#include "runtime/win32_file.h"

namespace tessaly {
namespace {

constexpr PictureSize kPage{720, 576};
constexpr int32_t kLeftMargin = 40;
constexpr int32_t kTopMargin = 60;
constexpr int32_t kRightMargin = 0;
constexpr int32_t kBottomMargin = 60;
// 720 - 40 - 0 = 680 pixels; a line of exactly 680 still fits.
constexpr int32_t kLineWidth = kPage.width - kLeftMargin - kRightMargin;

constexpr int32_t kAlignLeft = 0;
constexpr int32_t kAlignCentre = 1;
constexpr int32_t kLargestPageNumber = 999;
constexpr uint16_t kOption5Mark = 0x100;

// Holds what differs between normal and highlighted text, so that measuring and drawing can select
// a style in the same way.
struct TextStyle {
    uint16_t option4;
    int32_t option5;
    uint32_t option6;
    uint32_t option6Extra;
    TextColors colors;
};

/// Of a `MenuSettings` or a `PageNumberStyle`.
template <class Settings>
TextStyle NormalStyle(const Settings& settings) {
    return {settings.option4,
            settings.option5,
            settings.option6,
            settings.option6Extra,
            {settings.textColor, settings.backgroundColor, {settings.edgeColor, settings.edgeColor}}};
}

TextStyle HighlightStyle(const MenuSettings& settings) {
    const uint32_t edge = settings.highlightEdgeColor;
    return {settings.highlightOption4,
            settings.highlightOption5,
            settings.highlightOption6,
            settings.highlightOption6Extra,
            {settings.highlightTextColor, settings.highlightBackgroundColor, {edge, edge}}};
}

template <class Settings>
HRESULT SetUp(ITextRenderer& renderer, const Settings& settings) {
    // Drawing leaves option 8 at 1 and page numbers leave their own settings, so this runs before
    // each change of purpose.
    RETURN_IF_FAILED(renderer.SetOption8(0));
    RETURN_IF_FAILED(renderer.SetOption7(0));
    RETURN_IF_FAILED(renderer.SetOption2(settings.option2));
    RETURN_IF_FAILED(renderer.SetOption11(settings.option11));
    RETURN_IF_FAILED(renderer.SetOption10(1.0F, 1.0F));
    RETURN_IF_FAILED(renderer.SetAlignment(static_cast<uint16_t>(settings.alignment)));
    return Record(renderer.SetSettings(&settings));
}

HRESULT SelectStyle(ITextRenderer& renderer, const TextStyle& style) {
    // The mark is added to the option's own value: 2 is sent as 0x102. The extra value of option 6
    // counts only from 2 upwards; with 1 it is sent as 0.
    RETURN_IF_FAILED(renderer.SetOption5(static_cast<uint16_t>(style.option5 | kOption5Mark)));
    RETURN_IF_FAILED(renderer.SetOption6(style.option6, style.option5 > 1 ? style.option6Extra : 0));
    return Record(renderer.SetOption4(style.option4));
}

HRESULT Measure(ITextRenderer& renderer, const TextStyle& style, const std::string& text, PictureSize& size) {
    RETURN_IF_FAILED(SelectStyle(renderer, style));
    // With no bitmap pointer only the size comes back. Negative sizes are raised to 0 so that the
    // layout can add them up.
    RETURN_IF_FAILED(renderer.RenderText(text.c_str(), &size.width, &size.height, nullptr));
    size = {std::max(size.width, 0), std::max(size.height, 0)};
    return S_OK;
}

HRESULT BeginDrawing(ITextRenderer& renderer, const TextStyle& style, uint32_t option2, bool highlight) {
    // The place of option 7 depends on the style: before the colours for normal text, after them
    // for a highlight.
    if (!highlight)
        RETURN_IF_FAILED(renderer.SetOption7(0));
    RETURN_IF_FAILED(renderer.SetColors(&style.colors));
    if (highlight)
        RETURN_IF_FAILED(renderer.SetOption7(0));
    RETURN_IF_FAILED(renderer.SetOption2(option2));
    RETURN_IF_FAILED(renderer.SetOption8(1));
    return SelectStyle(renderer, style);
}

/// In the code page of the thread, as paths are: UTF-8, a double-byte one, or one of single bytes.
size_t ThreadCharacterSize(char first) {
    UINT codePage = 0;
    // With LOCALE_RETURN_NUMBER the code page arrives as a number, not as text, though the size is
    // still given in WCHARs: 4 / 2 = 2.
    GetLocaleInfoW(GetThreadLocale(), LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                   reinterpret_cast<LPWSTR>(&codePage), sizeof(codePage) / sizeof(WCHAR));
    // The value is still 0 if the query failed or the locale has no ANSI code page; the system's
    // code page then decides. UTF-8 is handled apart because the lead-byte test below knows only
    // double-byte pages.
    if ((codePage != 0 ? codePage : GetACP()) == CP_UTF8)
        return Utf8CharacterSize(first);
    return IsDBCSLeadByteEx(CP_THREAD_ACP, static_cast<BYTE>(first)) ? 2 : 1;
}

HRESULT SaveBmp(const char* path, const PictureView& picture) {
    CXWin32File file;
    if (FAILED(file.Create(path)))
        return Fail(E_FILE_CREATE);
    // The pixels follow the headers without a gap, as the encoded data offset says. A failure in
    // Commit counts as a write error too.
    if (FAILED(file.Write(EncodeBmpHeaders(picture.size))) || FAILED(file.Write(picture.pixels)) ||
        FAILED(file.Commit(E_FILE_WRITE)))
        return Fail(E_FILE_WRITE);
    return S_OK;
}

} // namespace

HRESULT CXMenuBitmap::SetMenuSettings(const MenuSettings* settings) {
    if (!settings)
        return Fail(E_INVALIDARG);
    m_settings = *settings;
    m_pageCount = 0;
    m_pageNumberStyle.reset();
    // The plain copy above still points to the caller's style, so the pointer is redirected to the
    // copy held here. It points into this object, which a memberwise copy would get wrong.
    if (settings->pageNumberStyle)
        m_settings.pageNumberStyle = &m_pageNumberStyle.emplace(*settings->pageNumberStyle);
    return S_OK;
}

HRESULT CXMenuBitmap::AddEntry(const char* caption) {
    if (!caption)
        return Fail(E_INVALIDARG);
    // Keeps at most 256 bytes and drops a character that would cross that limit. A page count of 0
    // then makes the next page written repeat the layout.
    m_entries.push_back({std::string(CutText(caption, kCaptionSize - 1, ThreadCharacterSize))});
    m_pageCount = 0;
    return S_OK;
}

HRESULT CXMenuBitmap::WriteEntryPage(size_t index, const char* file) {
    if (index >= m_entries.size() || !file)
        return Fail(E_INVALIDARG);
    RETURN_IF_FAILED(Paginate());
    return WritePage(file, &m_entries[index], m_settings.backgroundColor);
}

HRESULT CXMenuBitmap::WriteBackgroundPage(const char* file, uint32_t color) {
    if (!file)
        return Fail(E_INVALIDARG);
    RETURN_IF_FAILED(Paginate());
    return WritePage(file, nullptr, color);
}

HRESULT CXMenuBitmap::Paginate() {
    // `PlaceEntries` returns at least 1, so 0 can stand for "not laid out". The count is stored
    // last; after a failure it is still 0 and the next call starts over.
    if (m_pageCount != 0)
        return S_OK;
    if (!m_renderer)
        RETURN_IF_FAILED(CreateComponent(CLSID_TextRenderer, m_renderer));
    ITextRenderer& renderer = *m_renderer.Get();
    // 576 - 60 - 60 = 456 rows for captions. A page-number box 30 rows high reduces that to 426.
    int32_t room = kPage.height - kBottomMargin - kTopMargin;
    if (m_pageNumberStyle) {
        // Measured once as "999/999", so that the box has the same size on every page.
        const std::string widest = Format("%03d/%03d", kLargestPageNumber, kLargestPageNumber);
        RETURN_IF_FAILED(SetUp(renderer, *m_pageNumberStyle));
        RETURN_IF_FAILED(Measure(renderer, NormalStyle(*m_pageNumberStyle), widest, m_pageNumberBox));
        room -= m_pageNumberBox.height;
    }
    // Has to follow the page-number measurement, which set the renderer up with other settings.
    RETURN_IF_FAILED(SetUp(renderer, m_settings));
    for (MenuEntry& entry : m_entries) {
        std::string text;
        RETURN_IF_FAILED(SplitLines(entry, text));
        RETURN_IF_FAILED(MeasureText(text, entry.size));
    }
    m_pageCount = PlaceEntries(m_entries, {kLeftMargin, kTopMargin, room});
    return S_OK;
}

HRESULT CXMenuBitmap::MeasureText(const std::string& text, PictureSize& size) {
    PictureSize normal;
    PictureSize highlight;
    // The larger extent of both styles keeps the layout the same whichever entry is highlighted:
    // 200 x 30 and 210 x 28 give 210 x 30. The highlight style is left selected.
    RETURN_IF_FAILED(Measure(*m_renderer.Get(), NormalStyle(m_settings), text, normal));
    RETURN_IF_FAILED(Measure(*m_renderer.Get(), HighlightStyle(m_settings), text, highlight));
    size = {std::max(normal.width, highlight.width), std::max(normal.height, highlight.height)};
    return S_OK;
}

HRESULT CXMenuBitmap::SplitLines(const MenuEntry& entry, std::string& text) {
    HRESULT result = S_OK;
    // After a failure every line fits, which ends the wrapping without another call.
    const auto fits = [&](std::string_view line) {
        PictureSize size;
        if (SUCCEEDED(result))
            result = MeasureText(std::string(line), size);
        return size.width <= kLineWidth;
    };
    text = WrapCaption(entry.caption, fits, ThreadCharacterSize);
    return result;
}

HRESULT CXMenuBitmap::WritePage(const char* file, const MenuEntry* highlighted, uint32_t color) {
    m_canvas.Prepare(kPage);
    m_canvas.Fill(color);
    if (highlighted) {
        for (const MenuEntry& entry : m_entries) {
            // Entries are compared by address, so of two with the same caption only the requested
            // one is highlighted.
            if (entry.page == highlighted->page)
                RETURN_IF_FAILED(DrawEntry(entry, &entry == highlighted));
        }
        if (m_pageNumberStyle)
            RETURN_IF_FAILED(DrawPageNumber(highlighted->page));
    }
    return SaveBmp(file, m_canvas.View());
}

HRESULT CXMenuBitmap::DrawEntry(const MenuEntry& entry, bool highlight) {
    ITextRenderer& renderer = *m_renderer.Get();
    const TextStyle style = highlight ? HighlightStyle(m_settings) : NormalStyle(m_settings);
    std::string text;
    RETURN_IF_FAILED(SetUp(renderer, m_settings));
    // Wrapping measures in both styles and so changes the renderer's style. It must come before
    // `BeginDrawing`, which selects the style to draw with.
    RETURN_IF_FAILED(SplitLines(entry, text));
    RETURN_IF_FAILED(BeginDrawing(renderer, style, m_settings.option2, highlight));
    RETURN_IF_FAILED(renderer.SetOption9(2, 0));
    // Layout counts rows from the top, the canvas from the bottom: an entry at y 60 with height 30
    // goes to row 576 - 60 - 30 = 486.
    return DrawOnCanvas(text, entry.size.height, entry.x, kPage.height - entry.y - entry.size.height);
}

HRESULT CXMenuBitmap::DrawPageNumber(uint32_t page) {
    ITextRenderer& renderer = *m_renderer.Get();
    const PageNumberStyle& settings = *m_pageNumberStyle;
    const TextStyle style = NormalStyle(settings);
    RETURN_IF_FAILED(SetUp(renderer, settings));
    RETURN_IF_FAILED(SelectStyle(renderer, style));
    RETURN_IF_FAILED(BeginDrawing(renderer, style, settings.option2, false));
    RETURN_IF_FAILED(renderer.SetOption9(2, 3));

    // With a box 100 wide, 580 pixels are spare: the indent is 0 for left, 290 for centre and 580
    // for other alignments.
    const int32_t spare = kLineWidth - m_pageNumberBox.width;
    const int32_t indent = settings.alignment == kAlignLeft     ? 0
                           : settings.alignment == kAlignCentre ? spare / 2
                                                                : spare;
    // Pages count from 0 inside and from 1 in print. Padding to three places gives the same number
    // of characters as the measured text.
    const std::string text =
        Format("%3d/%3d", static_cast<int32_t>(page + 1), static_cast<int32_t>(m_pageCount));
    return DrawOnCanvas(text, m_pageNumberBox.height, kLeftMargin + indent, kBottomMargin);
}

HRESULT CXMenuBitmap::DrawOnCanvas(const std::string& text, int32_t rows, int32_t column, int32_t row) {
    PictureSize size;
    const uint8_t* bitmap = nullptr;
    RETURN_IF_FAILED(m_renderer->RenderText(text.c_str(), &size.width, &size.height, &bitmap));
    // An empty text may come without a bitmap, but a size without pixels is an error.
    if (!bitmap && !size.Empty())
        return Fail(E_POINTER);
    // `rows` is the height reserved by the layout, which can differ from the rendered height, as
    // when the other style is taller.
    m_canvas.Paste({size, {bitmap, size.TotalBytes()}}, rows, column, row);
    return S_OK;
}

} // namespace tessaly
