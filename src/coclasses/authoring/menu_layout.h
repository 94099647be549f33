#pragma once

#include "coclasses/authoring/picture.h"

#include <functional>

namespace tessaly {

/// With its terminator.
inline constexpr size_t kWrappedTextSize = 2600;

/// The bytes of a character that begins with `first`, in the code page of the texts.
using CharacterSize = size_t (*)(char first);

/// In UTF-8: by its lead byte. Any other byte stands alone.
size_t Utf8CharacterSize(char first);

/// The longest start of `text` that has at most `size` bytes and ends between two characters.
std::string_view CutText(std::string_view text, size_t size, CharacterSize characterSize);

/// Breaks a caption into lines that `fits` accepts, at blanks where it can, and else between two
/// characters. A character that is too wide by itself gets a line of its own. The lines are joined by
/// line feeds.
std::string WrapCaption(std::string_view caption, const std::function<bool(std::string_view line)>& fits,
                        CharacterSize characterSize);

struct MenuEntry {
    std::string caption;
    PictureSize size;
    uint32_t page = 0;
    /// The top-left corner, counted from that of the page.
    int32_t x = 0;
    int32_t y = 0;
};

struct MenuArea {
    int32_t left;
    int32_t top;
    int32_t height;
};

/// Gives measured entries their page and place, and limits their height to the area's. Returns the
/// number of pages.
uint32_t PlaceEntries(std::span<MenuEntry> entries, const MenuArea& area);

} // namespace tessaly
