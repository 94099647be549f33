/*
 * Checks how menu captions are wrapped and cut, and how entries are spread over pages. Text widths
 * are plain byte counts and the size of a character comes from a function passed in, so no font or
 * code page is needed.
 */
#include "coclasses/authoring/menu_layout.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

/// Here every byte with its top bit set begins a character of two.
size_t HighBitLeads(char byte) {
    return (static_cast<uint8_t>(byte) & 0x80) != 0 ? 2 : 1;
}

size_t NoLeads(char /*byte*/) {
    return 1;
}

// A line fits if it has at most width bytes.
std::string Wrapped(std::string_view caption, size_t width, CharacterSize characterSize = NoLeads) {
    return WrapCaption(
        caption, [width](std::string_view line) { return line.size() <= width; }, characterSize);
}

TEST(MenuLayout, CaptionsBreakAtBlanksOrElseInsideAWord) {
    EXPECT_EQ(Wrapped("one two  three four", 7), "one two\nthree\nfour");
    // A word too long for a line is cut at 5, and its rest starts a line of its own: "fgh ij"
    // would need 6.
    EXPECT_EQ(Wrapped("abcdefgh ij k", 5), "abcde\nfgh\nij k");
    EXPECT_EQ(Wrapped("abcde  ", 5), "abcde");
    // An empty line comes back as blanks, five at this width and a single one at width 0.
    EXPECT_EQ(Wrapped("a\n\nb", 5), "a\n     \nb");
    // Nothing fits a width of 0, yet each line still takes one character, so wrapping always moves
    // on.
    EXPECT_EQ(Wrapped("ab c\n", 0), "a\nb\nc\n ");
    // The text is cut off at 1300 characters with 1299 breaks between them.
    EXPECT_EQ(Wrapped(std::string(2000, 'x'), 0).size(), 2599);
}

TEST(MenuLayout, CaptionsAreCutAndBrokenBetweenCharacters) {
    // The literal is split because a hex escape would swallow the letter a as another digit.
    EXPECT_EQ(Wrapped("\x82\xA0\x82\xA0\x82\xA0"
                      "a",
                      3, HighBitLeads),
              "\x82\xA0\n\x82\xA0\n\x82\xA0"
              "a");
    EXPECT_EQ(Wrapped("a\x82\xA0", 1, HighBitLeads), "a\n\x82\xA0");
    // 1299 whole characters of two bytes are kept.
    EXPECT_EQ(Wrapped(std::string(3000, '\x82'), 5000, HighBitLeads).size(), 2598);
    EXPECT_EQ(CutText("ab\x82\xA0", 3, HighBitLeads), "ab");
    EXPECT_EQ(CutText("ab\x82\xA0", 4, HighBitLeads), "ab\x82\xA0");
    EXPECT_EQ(CutText("ab\x82", 3, HighBitLeads), "ab\x82");
    EXPECT_EQ(CutText("ab\x82\xA0", 3, NoLeads), "ab\x82");

    // In UTF-8: a, e acute, the euro sign and a musical symbol, of one to four bytes.
    const std::string utf8 = "a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E";
    // Characters end at bytes 1, 3, 6 and 10, so a limit of 5 keeps 3.
    for (const auto& [size, kept] :
         {std::pair<size_t, size_t>{2, 1}, {3, 3}, {5, 3}, {6, 6}, {9, 6}, {10, 10}})
        EXPECT_EQ(CutText(utf8, size, Utf8CharacterSize), utf8.substr(0, kept)) << size;
    EXPECT_EQ(Wrapped(utf8, 3, Utf8CharacterSize), "a\xC3\xA9\n\xE2\x82\xAC\n\xF0\x9D\x84\x9E");
    EXPECT_EQ(CutText("\xA9\xF8\xC3", 3, Utf8CharacterSize), "\xA9\xF8\xC3") << "stray bytes stand alone";
}

TEST(MenuLayout, PagesAreSpacedByWhatTheLastOneHasLeft) {
    using Places = std::vector<std::pair<uint32_t, int32_t>>;
    // The area starts at y 60 and is 456 high. Four entries of 100 fit, a fifth does not, and 400
    // + 56 fills it exactly and already moves on. An entry higher than a page gets one to itself,
    // with no empty page before it.
    const std::pair<std::vector<int32_t>, Places> cases[] = {
        {{100, 100}, {{0, 60}, {0, 180}}},
        {{110, 110}, {{0, 60}, {0, 186}}},
        {{100, 100, 100, 100, 100}, {{0, 60}, {0, 160}, {0, 260}, {0, 360}, {1, 60}}},
        {{400, 56}, {{0, 60}, {1, 60}}},
        {{10, 9000, 10}, {{0, 60}, {1, 60}, {2, 60}}},
        {{9000}, {{0, 60}}},
    };
    for (const auto& [heights, expected] : cases) {
        std::vector<MenuEntry> entries;
        for (const int32_t height : heights)
            entries.push_back({.size = {1, height}});
        // The result is the number of pages, one more than the last page's index.
        EXPECT_EQ(PlaceEntries(entries, {40, 60, 456}), expected.back().first + 1);
        Places places;
        for (const MenuEntry& entry : entries)
            places.emplace_back(entry.page, entry.y);
        EXPECT_EQ(places, expected);
    }
}

} // namespace
} // namespace tessaly::test
