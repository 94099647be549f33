#pragma once

#include "coclasses/authoring/menu_layout.h"
#include "runtime/com/interface_table.h"
#include "tessaly/components/text_renderer.h"
#include "tessaly/menu_settings.h"

#include <optional>

namespace tessaly {

/// With its terminator.
inline constexpr size_t kCaptionSize = 257;

/// Spreads captions over menu pages and writes those as BMP files. The text renderer component
/// measures and draws every text.
class CXMenuBitmap {
public:
    CXMenuBitmap() = default;
    CXMenuBitmap(const CXMenuBitmap&) = delete;
    CXMenuBitmap& operator=(const CXMenuBitmap&) = delete;

    /// Copies the settings and their page-number style.
    HRESULT SetMenuSettings(const MenuSettings* settings);
    /// A caption longer than `kCaptionSize` allows is cut between two characters.
    HRESULT AddEntry(const char* caption);
    /// The page that holds this entry, with the entry highlighted.
    HRESULT WriteEntryPage(size_t index, const char* file);
    HRESULT WriteBackgroundPage(const char* file, uint32_t color);

private:
    /// Does nothing again until the settings or the entries change.
    HRESULT Paginate();
    /// These two need the renderer set up for captions. The size serves both styles.
    HRESULT MeasureText(const std::string& text, PictureSize& size);
    HRESULT SplitLines(const MenuEntry& entry, std::string& text);

    /// Without a highlighted entry, the background alone.
    HRESULT WritePage(const char* file, const MenuEntry* highlighted, uint32_t color);
    HRESULT DrawEntry(const MenuEntry& entry, bool highlight);
    HRESULT DrawPageNumber(uint32_t page);
    HRESULT DrawOnCanvas(const std::string& text, int32_t rows, int32_t column, int32_t row);

    MenuSettings m_settings = {};
    std::optional<PageNumberStyle> m_pageNumberStyle;
    PictureSize m_pageNumberBox;
    /// 0 until the entries are paginated.
    uint32_t m_pageCount = 0;
    Picture m_canvas;
    std::vector<MenuEntry> m_entries;
    ComPtr<ITextRenderer> m_renderer;
};

} // namespace tessaly
