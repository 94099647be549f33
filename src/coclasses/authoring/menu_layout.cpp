#include "coclasses/authoring/menu_layout.h"

namespace tessaly {
namespace {

using Fits = std::function<bool(std::string_view)>;

/// Stands for an empty line, which a renderer might give no height.
constexpr std::string_view kBlankLine = "     ";
constexpr int32_t kWidestGap = 20;

size_t SkipBlanks(std::string_view line, size_t from) {
    return std::min(line.find_first_not_of(' ', from), line.size());
}

size_t EndOfNextWord(std::string_view line, size_t from) {
    return std::min(line.find(' ', SkipBlanks(line, from)), line.size());
}

/// A character cut off by the end of the text ends with it.
size_t CharacterEnd(std::string_view text, size_t at, CharacterSize characterSize) {
    return std::min(at + std::max<size_t>(characterSize(text[at]), 1), text.size());
}

/// How much of a non-empty line stays on it: at least one character.
size_t FittingLength(std::string_view line, const Fits& fits, CharacterSize characterSize) {
    if (fits(line))
        return line.size();
    size_t kept = 0;
    size_t end = EndOfNextWord(line, 0);
    for (; end < line.size() && fits(line.substr(0, end)); end = EndOfNextWord(line, end))
        kept = end;
    if (kept != 0)
        return kept;
    // The first word is too wide: its characters come off its end one at a time.
    std::vector<size_t> ends = {CharacterEnd(line, 0, characterSize)};
    while (ends.back() < end)
        ends.push_back(CharacterEnd(line, ends.back(), characterSize));
    ends.pop_back();
    while (ends.size() > 1 && !fits(line.substr(0, ends.back())))
        ends.pop_back();
    return ends.empty() ? end : ends.back();
}

/// The gap shares out `spare` less the entries' own height.
void SpreadPage(std::span<MenuEntry> entries, const MenuArea& area, int32_t spare) {
    for (const MenuEntry& entry : entries)
        spare -= entry.size.height;
    const auto gaps = static_cast<int32_t>(entries.size()) - 1;
    const int32_t gap = gaps > 0 ? std::clamp(spare / gaps, 0, kWidestGap) : 0;
    for (int32_t y = area.top; MenuEntry & entry : entries) {
        entry.x = area.left;
        entry.y = y;
        y += entry.size.height + gap;
    }
}

} // namespace

size_t Utf8CharacterSize(char first) {
    // The lead bytes of RFC 3629.
    constexpr struct {
        uint8_t first, last;
        size_t size;
    } kLeads[] = {{0xC2, 0xDF, 2}, {0xE0, 0xEF, 3}, {0xF0, 0xF4, 4}};
    const auto lead = static_cast<uint8_t>(first);
    for (const auto& range : kLeads) {
        if (lead >= range.first && lead <= range.last)
            return range.size;
    }
    return 1;
}

std::string_view CutText(std::string_view text, size_t size, CharacterSize characterSize) {
    size_t end = 0;
    while (end < text.size()) {
        const size_t next = CharacterEnd(text, end, characterSize);
        if (next > size)
            break;
        end = next;
    }
    return text.substr(0, end);
}

std::string WrapCaption(std::string_view caption, const Fits& fits, CharacterSize characterSize) {
    std::string text;
    for (size_t start = 0; start <= caption.size();) {
        const size_t end = std::min(caption.find('\n', start), caption.size());
        std::string_view line = end > start ? caption.substr(start, end - start) : kBlankLine;
        while (!line.empty()) {
            const size_t kept = FittingLength(line, fits, characterSize);
            text.append(line.substr(0, kept)).push_back('\n');
            line.remove_prefix(SkipBlanks(line, kept));
        }
        start = end + 1;
    }
    text.pop_back();
    text.resize(CutText(text, kWrappedTextSize - 1, characterSize).size());
    return text;
}

uint32_t PlaceEntries(std::span<MenuEntry> entries, const MenuArea& area) {
    const int32_t room = std::max(area.height, 0);
    uint32_t page = 0;
    int32_t left = room;
    for (MenuEntry& entry : entries) {
        entry.size.height = std::clamp(entry.size.height, 0, room);
        // A page begins only once the current one holds an entry.
        if (&entry != &entries.front() && left <= entry.size.height) {
            ++page;
            left = room;
        }
        entry.page = page;
        left -= entry.size.height;
    }
    // Every page is spaced by what the last one has left. Hosts' layouts depend on that.
    while (!entries.empty()) {
        const auto count = std::ranges::count(entries, entries.front().page, &MenuEntry::page);
        SpreadPage(entries.first(count), area, left);
        entries = entries.subspan(count);
    }
    return page + 1;
}

} // namespace tessaly
