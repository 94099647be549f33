/*
 * Checks the text rules around file names: how the description of a multi-file set is parsed,
 * which names it may give to its parts, and how a name pattern is expanded with a number. The
 * tests are independent and work on strings alone.
 */
#include "model/images/set_description.h"
#include "model/output/name_pattern.h"
#include "support/test_data.h"

namespace tessaly::test {
namespace {

TEST(SetDescription, IsReadAsWindowsReadsAProfile) {
    // Section and key match without regard to case, the first TOTALFILE in the section wins, and
    // "3 parts" reads as 3. Quotes keep the leading space of a name, and a missing size becomes
    // "0". The list ends at the missing FILE_002, so a huge total costs nothing.
    const SetDescription description = DecodeSetDescription(AsBytes(
        "TOTALFILE=9\n[other]\nTOTALFILE=8\n [ orvanemultiplefile ] \r\n;TOTALFILE=7\n totalfile = 3 parts\n"
        "TOTALFILE=6\nFILE_000_NAME=\" a=b.iso\"\nFILE_000_SIZE=5\nfile_001_name=c"));
    EXPECT_EQ(description.totalFiles, 3);
    ASSERT_EQ(description.parts.size(), 2);
    EXPECT_EQ(description.parts[0].name + '|' + description.parts[0].size, " a=b.iso|5");
    EXPECT_EQ(description.parts[1].name + '|' + description.parts[1].size, "c|0");
    EXPECT_TRUE(DecodeSetDescription(AsBytes("[OrvaneMultipleFile]\nTOTALFILE=2147483647")).parts.empty());
}

TEST(SetDescription, OnlyPlainFileNamesPass) {
    // "console.iso" merely begins like a device name, whereas "nul" and "Com1.001" below are
    // devices whatever their case or extension.
    for (const wchar_t* name : {L"disc.iso.001", L"a..b", L"%s [1]", L"console.iso", L"\u30BD.iso"})
        EXPECT_TRUE(IsPlainFileName(name)) << name;
    for (const wchar_t* name : {L"", L".", L"..", L".. ", L"..\\a", L"a/b", L"C:a", L"a:stream", L"*.iso",
                                L"a?", L"a<", L"a\tb", L"nul", L"Com1.001"})
        EXPECT_FALSE(IsPlainFileName(name)) << name;
}

TEST(NamePattern, TakesOneIntegerConversionAsPrintfDoes) {
    // The number is 26, which is 1a in hex and 032 in octal. In "%06.3ld" the precision switches
    // off zero padding, so spaces fill the width.
    const std::pair<const char*, const char*> cases[] = {
        {"a.wav", "a.wav"}, {"t%02d.wav", "t26.wav"}, {"100%%%d%%", "100%26%"}, {"%5i|", "   26|"},
        {"%-4u|", "26  |"}, {"%+05d", "+0026"},       {"%06.3ld", "   026"},    {"%#06X", "0X001A"},
        {"%x", "1a"},       {"%#o", "032"},           {"%I64d", "26"},
    };
    for (const auto& [pattern, name] : cases)
        EXPECT_EQ(ExpandNamePattern(pattern, 26), name);
    for (const char* pattern :
         {"%s", "%n", "%d%d", "%*d", "%1$d", "%c", "%f", "%p", "a%", "%05", "%99999999999999999999d"})
        EXPECT_EQ(ExpandNamePattern(pattern, 26), std::nullopt) << pattern;
}

} // namespace
} // namespace tessaly::test
