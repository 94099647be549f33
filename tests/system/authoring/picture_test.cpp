/*
 * Runs authoring jobs through the fixture's video object and checks the pictures they use: menu
 * pages, plain backgrounds and pictures given by path. A test fills the parameters and titles,
 * authors, then compares the result code, the files in a folder and the calls noted in the
 * journal. Titles and calls pile up within a test, so a test that authors again clears them where
 * they would blur its checks. Positions are pixels on a page of 720 by 576, counted from the top
 * left.
 */
#include "authoring_test.h"

#include <cstring>
#include <sstream>

namespace tessaly::test {
namespace {

using testing::Contains;
using testing::ElementsAre;

// The frame header gives the height before the width, so 0003 and 0005 make a picture 5 wide and 3
// high.
const Bytes kJpeg = Hex("FFD8 FFE0 0004 0000 FFC0 000B 08 0003 0005 01 011100 FFD9");

class AuthoredPictures : public AuthoringTest {
protected:
    /// The pages of a VCD stay in the work folder.
    HRESULT WritePages(uint32_t mode = PICTUREMODE_MENU_PAGES) {
        params.discKind = AUTHOR_KIND_VCD;
        params.pictureMode = mode;
        return CreateImage();
    }

    /// As many of `character` as make it longer than a caption can be.
    static std::string CaptionOf(const std::string& character) {
        std::string caption;
        // "1. " leaves 253 of the 256 bytes, so 254 is the first length that must be cut. Whole
        // characters may overshoot it: three-byte ones end at 255, four-byte ones at 256.
        while (caption.size() < 254)
            caption += character;
        return caption;
    }

    /// That the renderer got the caption of `character` cut to whole characters within 256 bytes with its
    /// "1. ", and broken into lines between characters.
    void ExpectWholeCharacters(const std::string& character) const {
        const std::string caption = CaptionOf(character);
        // The division drops a character that would fit only in part: for two, three or four bytes
        // 253 comes down to 252.
        const size_t kept = (256 - 3) / character.size() * character.size();
        EXPECT_EQ(Calls("Measure").front(), "Measure(1. " + caption.substr(0, kept) + ")");
        size_t lines = 0;
        for (const std::string& call : Calls()) {
            if (!call.starts_with("Measure(") && !call.starts_with("Draw("))
                continue;
            std::istringstream text(call.substr(call.find('(') + 1, call.size() - call.find('(') - 2));
            for (std::string line; std::getline(text, line); ++lines) {
                std::string_view characters = line;
                // The number, blanks and whole characters are taken off the front. A line broken
                // inside a character keeps stray bytes that match none of these.
                if (characters.starts_with("1."))
                    characters.remove_prefix(2);
                while (characters.starts_with(' '))
                    characters.remove_prefix(1);
                while (characters.starts_with(character))
                    characters.remove_prefix(character.size());
                EXPECT_TRUE(characters.empty()) << line;
            }
        }
        EXPECT_GT(lines, 2 * Calls("Draw").size());
    }

    /// Left, top, right and bottom of all that is not the background.
    static std::array<int, 4> Ink(const Bytes& page, int fromY, int toY) {
        // The box starts inside out, so the first pixel found sets all four sides. If there is
        // none, the right side stays at -1.
        std::array<int, 4> box = {720, 576, -1, -1};
        for (int y = fromY; y < toY; ++y) {
            for (int x = 0; x < 720; ++x) {
                // Rows are stored from the bottom up after 54 bytes of headers, and 720 * 3 = 2160
                // divides by 4, so they have no padding. The top left pixel is at 54 + 575 * 2160
                // = 1,242,054.
                if (std::memcmp(&page.at(54 + ((575 - y) * 720 + x) * 3), "\x40\x20\x10", 3) != 0)
                    box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), y};
            }
        }
        return box;
    }
};

TEST_F(AuthoredPictures, ABackgroundPageHasFixedHeadersAndTheHostsByteOrder) {
    params.backgroundColor = 0x112233;
    AddTitle({"a", "b"});
    ASSERT_EQ(WritePages(PICTUREMODE_BACKGROUND), S_OK);
    // Numbers are little-endian: 36FC1200 is the file size, 54 + 720 * 576 * 3 = 1,244,214, and
    // C0D40100 is 120,000 pixels a metre.
    Bytes expected =
        Hex("424D 36FC1200 00000000 36000000 28000000 D0020000 40020000 0100 1800 00000000 00000000"
            "C0D40100 C0D40100 00000000 00000000");
    while (expected.size() < 1'244'214)
        expected.insert(expected.end(), {0x11, 0x22, 0x33});
    EXPECT_TRUE(SameBytes(LoadFile(work.Path("~adt0000.bmp")), expected));
    // Two items share the one background; a second file would mean a page for each item.
    EXPECT_THAT(FilesIn(work.Path()), ElementsAre("~adt0000.bmp"));
    EXPECT_EQ(Calls("Picture").size(), 2);
    EXPECT_EQ(params.menu.pageNumberStyle, nullptr);
}

TEST_F(AuthoredPictures, EachItemGetsAPageWithItselfHighlighted) {
    params.hasPageNumberStyle = 1;
    // The %s must come through untouched, which it would not if a caption served as a format. The
    // empty caption gets a name counted from 0, so the third item is Track_0002.
    AddTitle(
        {"100%s sure", "A caption that is so very long that it cannot stay on one line of the page", ""});
    AddTitle({"Coda"});
    ASSERT_EQ(WritePages(), S_OK);
    const Texts drawn = Calls("Draw");
    ASSERT_EQ(drawn.size(), 4 * 5);
    EXPECT_THAT(Texts(drawn.begin(), drawn.begin() + 5),
                ElementsAre("Draw(1. 100%s sure)", testing::HasSubstr("\n"), "Draw(3. Track_0002)",
                            "Draw(4. Coda)", "Draw(  1/  1)"));

    const Bytes first = LoadFile(work.Path("~adt0000.bmp"));
    const Bytes last = LoadFile(work.Path("~adt0003.bmp"));
    // The highlighted entry fills its line from the margins on, 40 and 60. On the last page the
    // highlight is on entry 4, so the first entry shows only its text, which starts lower.
    EXPECT_THAT(Ink(first, 0, 96), ElementsAre(40, 60, testing::_, 95));
    EXPECT_GT(Ink(last, 0, 96)[1], 60);
    EXPECT_THAT(Ink(last, 576 - 84, 576),
                ElementsAre(testing::Gt(320), testing::_, testing::Lt(440), testing::Lt(516)));
    // An empty strip, with its box of 720, 576, -1, -1, would pass the limits above; this proves
    // that a number was drawn.
    EXPECT_GE(Ink(last, 576 - 84, 576)[2], 0);
}

TEST_F(AuthoredPictures, PagesAreLaidOutOnceAndLeaveRoomForTheirNumber) {
    params.hasPageNumberStyle = 1;
    // Lines of 36 pixels and a number of 24 leave a page 576 - 60 - 60 - 24 = 432 pixels, and a page
    // takes another entry only while more than its height is left: 11 entries a page.
    AddTitle(Texts(12, "Item"));
    ASSERT_EQ(WritePages(), S_OK);
    // Each item still gets its own picture. Eleven entries leave 432 - 396 = 36 pixels, not more
    // than an entry's height, so the twelfth moves to page 2.
    Texts numbers(11, "Draw(  1/  2)");
    numbers.emplace_back("Draw(  2/  2)");
    EXPECT_EQ(Calls("Draw(  "), numbers);
    EXPECT_EQ(Calls("Measure(999/999)").size(), 1);

    journal.Clear();
    titles.clear();
    // This makes the entry taller than the page. It must still go on page 1, since no further page
    // would have more room.
    params.menu.highlightOption4 = 1200;
    AddTitle({"W"});
    ASSERT_EQ(WritePages(), S_OK);
    EXPECT_THAT(Calls("Draw(  "), ElementsAre("Draw(  1/  1)"));
}

TEST_F(AuthoredPictures, TheRendererGetsEachValueOfTheSettings) {
    params.menu = {.rendererData = "Face",
                   .option2 = 2,
                   .backgroundColor = 0xA,
                   .textColor = 0xB,
                   .edgeColor = 0xC,
                   .highlightBackgroundColor = 0xD,
                   .highlightTextColor = 0xE,
                   .highlightEdgeColor = 0xF,
                   .alignment = 3,
                   .option4 = 20,
                   .option6 = 6,
                   .highlightOption4 = 30,
                   .highlightOption6 = 7,
                   .option5 = 1,
                   .option6Extra = 8,
                   .highlightOption5 = 0x10002,
                   .highlightOption6Extra = 9,
                   .option11 = 11,
                   .pageNumberStyle = &pageNumber};
    // The menu holds only the address of pageNumber, so it can be filled later, as long as that is
    // before authoring.
    pageNumber = {.rendererData = "Digits",
                  .option2 = 3,
                  .backgroundColor = 0x1A,
                  .textColor = 0x1B,
                  .edgeColor = 0x1C,
                  .option4 = 22,
                  .option5 = 2,
                  .option6 = 5,
                  .option6Extra = 4,
                  .option11 = 12,
                  .alignment = 1};
    params.hasPageNumberStyle = 1;
    AddTitle({"a", "b"});
    ASSERT_EQ(WritePages(), S_OK);
    // Joined without gaps, the calls of a run must follow each other directly, while the runs may
    // stand anywhere.
    std::string calls;
    for (const std::string& call : Calls())
        calls += call;
    // Option 5 arrives with 0x100 set and without its upper half: 1 becomes 0x101 and 0x10002
    // becomes 0x102. The extra value of option 6 arrives as 0 beside 0x101, though 8 was given,
    // but as 9 and 4 beside 0x102.
    for (
        const char* run :
        {"SetOption8(0)SetOption7(0)SetOption2(2)SetOption11(11)SetOption10(1, 1)SetAlignment(3)SetSettings(Face)",
         "SetOption7(0)SetColors(b, a, c, c)SetOption2(2)SetOption8(1)SetOption5(0x101)SetOption6(6, 0)"
         "SetOption4(20)SetOption9(2, 0)Draw(2. b)",
         "SetColors(e, d, f, f)SetOption7(0)SetOption2(2)SetOption8(1)SetOption5(0x102)SetOption6(7, 9)"
         "SetOption4(30)SetOption9(2, 0)Draw(1. a)",
         "SetOption8(0)SetOption7(0)SetOption2(3)SetOption11(12)SetOption10(1, 1)SetAlignment(1)SetSettings(Digits)"
         "SetOption5(0x102)SetOption6(5, 4)SetOption4(22)Measure(999/999)",
         "SetOption8(0)SetOption7(0)SetOption2(3)SetOption11(12)SetOption10(1, 1)SetAlignment(1)SetSettings(Digits)"
         "SetOption5(0x102)SetOption6(5, 4)SetOption4(22)SetOption7(0)SetColors(1b, 1a, 1c, 1c)SetOption2(3)"
         "SetOption8(1)SetOption5(0x102)SetOption6(5, 4)SetOption4(22)SetOption9(2, 3)Draw(  1/  1)"})
        EXPECT_THAT(calls, testing::HasSubstr(run));
}

TEST_F(AuthoredPictures, ANameThatFillsItsFieldIsCut) {
    AddTitle({std::string(300, 'i')});
    ASSERT_EQ(WritePages(PICTUREMODE_BACKGROUND), S_OK);
    EXPECT_EQ(Calls("Measure").front(), "Measure(1. " + std::string(253, 'i') + ")");
}

TEST_F(AuthoredPictures, DoubleByteCaptionsAreCutAndBrokenBetweenCharacters) {
    // In code page 932 these two bytes are one character.
    const std::string character = "\x82\xA0";
    AddTitle({CaptionOf(character)});
    const LCID before = GetThreadLocale();
    // The Japanese locale gives the thread code page 932; under another one a cut between the two
    // bytes could be right.
    ASSERT_TRUE(SetThreadLocale(MAKELCID(MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT), SORT_DEFAULT)));
    const HRESULT result = WritePages();
    // Restored before the result is checked, because a failed ASSERT leaves the test at once and
    // later tests would run in Japanese.
    SetThreadLocale(before);
    ASSERT_EQ(result, S_OK);
    ExpectWholeCharacters(character);
}

TEST_F(AuthoredPictures, Utf8CaptionsAreCutAndBrokenBetweenCharacters) {
    if (GetACP() != CP_UTF8)
        GTEST_SKIP() << "runs as a test of its own, in a locale whose code page is UTF-8";
    for (const std::string character : {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9D\x84\x9E"}) {
        titles.clear();
        AddTitle({CaptionOf(character)});
        // ExpectWholeCharacters looks at the first Measure call, which must belong to this round.
        journal.Clear();
        ASSERT_EQ(WritePages(), S_OK);
        ExpectWholeCharacters(character);
    }
}

TEST_F(AuthoredPictures, APageThatCannotBeFlushedFailsTheImage) {
    // The build links the first page of this folder to a device that takes every write and fails the
    // flush, as a share that writes behind may.
    const std::string pages = BinFolder() + "devices\\pages\\";
    // Without the folder the job would fail for another reason and prove nothing about the flush.
    ASSERT_TRUE(std::filesystem::is_directory(pages)) << "the build made no such folder";
    AddTitle({"a"});
    params.discKind = AUTHOR_KIND_VCD;
    params.pictureMode = PICTUREMODE_BACKGROUND;
    EXPECT_EQ(video->CreateAuthoredImage(&params, output.Path("image").c_str(), "Text", pages.c_str(), 0, 0,
                                         &progress),
              E_FILE_WRITE);
    EXPECT_THAT(Calls("Build"), testing::IsEmpty());
    EXPECT_THAT(FilesIn(output.Path()), testing::IsEmpty());
}

TEST_F(AuthoredPictures, TextLargerThanThePageStaysInsideItsMargins) {
    params.menu.highlightOption4 = 1200;
    AddTitle({"W"});
    ASSERT_EQ(WritePages(), S_OK);
    // The ink stops above the lower margin, at 576 - 60 - 1 = 515, but runs to the last column.
    EXPECT_THAT(Ink(LoadFile(work.Path("~adt0000.bmp")), 0, 576), ElementsAre(40, 60, 719, 515));
}

TEST_F(AuthoredPictures, ALaterJobUsesItsOwnPagesAndRemovesTheEarlierOnes) {
    AddTitle({"a"});
    ASSERT_EQ(WritePages(), S_OK);
    const TempFolder other;
    params.discKind = AUTHOR_KIND_DVD;
    params.pictureMode = PICTUREMODE_BACKGROUND;
    for (const uint8_t grey : {0x11, 0x22}) {
        // The factor puts one byte into all three colours, 0x11 giving 0x111111, so a page left
        // from the first round would show in the second.
        params.backgroundColor = grey * 0x010101;
        ASSERT_EQ(
            video->AuthorDVDVideo(&params, output.Path().c_str(), other.Path().c_str(), 0, 0, &progress),
            S_OK);
        EXPECT_TRUE(SameBytes(LoadFile(output.Path("VIDEO_TS/VTS_01_1.VOB")), Bytes(kPageBytes, grey)));
    }
    EXPECT_EQ(FilesIn(other.Path()), Texts());
    EXPECT_TRUE(NothingIsLeft());
}

TEST_F(AuthoredPictures, AJpegIsDecodedOnceByItsComponentAndAlwaysClosed) {
    AddTitle({output.Write("a.JPeg", kJpeg)});
    ASSERT_EQ(AuthorVideo(), S_OK);
    EXPECT_TRUE(SameBytes(LoadFile(output.Path("VIDEO_TS/VTS_01_1.VOB")), Bytes(kPageBytes, 0x80)));
    EXPECT_THAT(Calls(), Contains(testing::StartsWith("Picture(5x3")));
    EXPECT_EQ(Calls("Decode").size(), 1);

    // Each step fails in turn; its code must come back unchanged and Close must run exactly once,
    // even when Close is what fails.
    for (const char* failing : {"GetInfo", "Decode", "Close"}) {
        journal.Clear();
        journal.FailCalls(failing, E_ACCESSDENIED);
        EXPECT_EQ(AuthorVideo(), E_ACCESSDENIED);
        EXPECT_EQ(Calls("Close").size(), 1);
    }
    EXPECT_TRUE(NothingIsLeft());
}

TEST_F(AuthoredPictures, ABadPictureGivesAClearResult) {
    const Bytes good = MakeBmp(2, 2, Bytes(16));
    // The good file has 54 + 2 * 8 = 70 bytes, as rows of 6 are padded to 8. The slices stop one
    // byte short of the headers and of the pixels. The .png holds a valid bitmap, so its extension
    // decides. A path of 260 characters leaves no room for the terminator within MAX_PATH.
    const std::pair<std::string, HRESULT> cases[] = {
        {output.Path("missing.bmp"), E_FILE_OPEN},
        {output.Write("a.png", good), E_PICTURE_FORMAT},
        {output.Write("header.bmp", Slice(good, 0, 53)), E_PICTURE_READ},
        {output.Write("short.bmp", Slice(good, 0, 69)), E_PICTURE_READ},
        {output.Write("negative.bmp", MakeBmp(2, -2, Bytes(16))), E_PICTURE_FORMAT},
        {output.Write("huge.jpg", Hex("FFD8 FFC0 000B 08 FFFF FFFF 01 011100")), E_PICTURE_FORMAT},
        {std::string(260, 'p'), E_INVALIDARG},
    };
    for (const auto& [path, expected] : cases) {
        titles.clear();
        AddTitle({path});
        EXPECT_EQ(AuthorVideo(), expected) << path;
    }
}

} // namespace
} // namespace tessaly::test
