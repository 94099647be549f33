/*
 * Runs the report writers on replies given in hex or filled with noise and compares the lines they
 * produce. Lines turns the output into indented text and checks on the way that it is printable
 * ASCII. Small adapters give the mode page and disc structure writers the same signature as the
 * others, so that one table can hold them all.
 */
#include "device/dumps/reply_lines.h"
#include "support/test_data.h"

#include <gmock/gmock.h>

#include <map>

namespace tessaly::test {
namespace {

using testing::EndsWith;
using testing::HasSubstr;

using Reporter = std::function<void(const Report&, ByteView)>;

/// One blank a level, and "-" for a separator.
std::string Lines(const Reporter& reporter, const Bytes& reply) {
    std::string text;
    // An unnumbered line shrinks to a dash in the text, but its real content is still checked for
    // printable characters first.
    const auto take = [&](int32_t level, const std::string& line, bool numbered) {
        EXPECT_TRUE(std::ranges::all_of(line, [](char letter) { return letter >= ' ' && letter <= '~'; }))
            << line;
        text += std::string(level, ' ') + (numbered ? line : "-") + "\n";
    };
    reporter(Report(take, 0), reply);
    return text;
}

// The last argument selects the reading for tape drives, whose header fields differ from those of
// disc drives.
void DiscPages(const Report& report, ByteView reply) {
    ReportModePages(report, reply, false);
}

void TapePages(const Report& report, ByteView reply) {
    ReportModePages(report, reply, true);
}

// Whatever structure is asked for, the answer is the same reply, so one set of bytes runs through
// the decoders of many formats.
void Dvd(const Report& report, ByteView reply) {
    ReportDvdStructures(report, [reply](uint8_t, uint8_t, uint32_t) { return reply; });
}

void Bd(const Report& report, ByteView reply) {
    ReportBdStructures(report, [reply](uint8_t, uint8_t, uint32_t) { return reply; });
}

// Fills start with zeros up to size and appends end, so end begins exactly at offset size. A start
// longer than size would be cut.
Bytes Padded(std::string_view start, size_t size, std::string_view end = "") {
    Bytes bytes = Hex(start);
    bytes.resize(size);
    std::ranges::copy(Hex(end), std::back_inserter(bytes));
    return bytes;
}

// Comparing the end of the text shows where a walk stopped, since one entry too many or too few
// changes the last lines.
TEST(ReportLines, WalksEndWithTheDataWhateverItClaims) {
    // In the reply with too many speeds, the page starts at 8 and its length of 22 hex ends it at
    // 44. The count at 38 claims 65535 speeds, but between 40 and 44 there is room for one entry,
    // with 1B90 or 7056 as its speed. The walk then continues with page 3B at 44.
    const struct {
        const char* what;
        Reporter reporter;
        // The stated length bounds a walk as well as the bytes present. The OPC reply says 002A
        // and so ends at 44: the first table fills 34 to 41, and the second has two bytes left and
        // is not reported, although the rest of it follows.
        Bytes reply;
        const char* ending;
    } cases[] = {
        {"a profile list longer than the reply", ReportFeatures,
         Hex("FFFFFFFF 0000 0010  0000 03 FC 0010 0100 0011 0000 001B"),
         " Profile list: [0x10],  0x11 , \n"
         " [DVD-ROM],  DVD-R Sequential recording (Write DVD using sequential recording , \n-\n"},
        {"a feature without its fields, and bytes behind the stated end", ReportFeatures,
         Hex("0000000C 0000 0000  0020 04 00  0029 00 00  0001 00 00"),
         "Version 1\n Feature 0x20, Random writable Feature\n-\nFeature #0x29\nVersion 0\n-\n"},
        {"block descriptors longer than the reply", DiscPages, Hex("FFFF 71 00 0000 FFF0  0800"),
         "Door open\n-\n"},
        {"a sub-page, whose length lies elsewhere", DiscPages,
         Hex("0010 00 00 0000 0000  4501 0004 00000000  0800"),
         "Unrecognized (un-parsed) Mode Page: 0x5\n-\nMode Page #0x8\nParameter savable: false\nCaching Parameters\n"},
        {"a page that ends before its speed list", DiscPages, Padded("0026 00 00 0000 0000  2A1E", 40),
         " Current write speed : 0kBps\n Do not support speed list\n"},
        {"more speeds than the page holds", DiscPages,
         Padded("002C 00 00 0000 0000  2A22", 38, "FFFF 0001 1B90  BB00"),
         " Write speed descriptor number: 65535\n  Speed[0]: {CAV (pure)} ->  7056 kbtes/sec\n"
         "-\nMode Page #0x3b\nParameter savable: true\nUnrecognized (un-parsed) Mode Page: 0x3b\n"},
        {"more OPC tables than the reply holds", ReportDiscInformation,
         Padded("002A", 33, "FF  02C2 010203040506  FFFF 0000 0000 0000"),
         "(LBA = -150(0xffffff6a)\nOPC table #0: Speed(706 kBps) [0x1, 0x2, 0x3, 0x4, 0x5, 0x6].\n"},
        {"more formats than the reply holds", ReportFormatCapacities,
         Hex("000000F8  00230540 01 000800  00230540 98 000000  0000"),
         "== Un-formatted media ==\n == All addressable block ==\n Total block = 2295104, Byte per block = 2048\n"
         "== Format list (total entry = 31) ==\n"
         " == Format Type = 38 ==\n Number of blocks = 2295104\n Type dependent parameter = 0\n"},
        {"more descriptors than the reply holds", ReportNominalPerformance,
         Hex("FFFFFFFF 02000000  00000000 00000569 00230540 00000AD2  00000000"),
         "======= Write Performance #0 =======\n Start performance = 1385\n End performance = 2770\n"},
    };
    // In the sub-page case, 45 is page 5 with the sub-page bit, and its length is the 0004 behind
    // the sub-page number. Skipping 4 + 4 bytes leads to page 8; taking the 01 for the length
    // would miss it.
    for (const auto& row : cases)
        EXPECT_THAT(Lines(row.reporter, row.reply), EndsWith(row.ending)) << row.what;
}

TEST(ReportLines, AnyBytesOfAnyLengthGivePrintableLines) {
    const Reporter reporters[] = {ReportFeatures,
                                  DiscPages,
                                  TapePages,
                                  ReportWriteSpeeds,
                                  ReportNominalPerformance,
                                  ReportDiscInformation,
                                  ReportFormatCapacities,
                                  Dvd,
                                  Bd};
    for (const Reporter& reporter : reporters) {
        // The short sizes end inside the reply headers. The text is not compared here: the tests
        // are the printable check in Lines and that each walk comes to an end.
        for (const uint32_t size : {0, 1, 3, 7, 9, 12, 23, 35, 130, 500}) {
            Lines(reporter, Noise(size, size + 1));
            // With nothing but FF, length and count fields claim their maximum.
            Lines(reporter, Bytes(size, 0xFF));
        }
    }
}

// The bar code holds %n, a line feed and a zero byte. Used as a format, %n would make printf write
// to memory, and the line feed would split the line, so the text must be passed as data with dots
// for unprintable bytes. The 40 in byte 7 marks the bar code as valid.
TEST(ReportLines, DiscTextIsNeitherFormatNorLineEnd) {
    EXPECT_THAT(
        Lines(ReportDiscInformation, Padded("0020 00 01 00 00 00 40", 24, "25 6E 0A 00  00000000 0000")),
        HasSubstr("No session\nNo disc id available\nDisc Bar Code: %n..\nRestricted use\n"));
}

// The 01 in the header announces a descriptor of 16 bytes with a 64-bit block count, here 2^32 +
// 2. Header byte 92 holds write protection in its top bit, then buffer mode 1 and speed 2. In the
// page, C0 splits into dde 1 and red 2.
TEST(ReportLines, TapeHeaderAndPagesWithALongBlockDescriptor) {
    EXPECT_THAT(
        Lines(TapePages, Hex("0026 83 92 0100 0010  0000000100000002 19 000000 00008000"
                             "0F0E 00 C0 00000010 00000011 00000000")),
        EndsWith("Total Block number: 4294967298 blocks\nDensity code: 0x19\nBlock length: 32768 bytes\n"
                 "============ Sequential access device ======\nMedia type for SCC = CompacTape III\n"
                 "Speed for SCC = 2\nBuffer mode for SCC = 1\nWrite protected for SCC = Write protected\n"
                 "-\n-\nMode Page #0xf\nParameter savable: false\n"
                 "Sequential access device compression mode page\n"
                 " dde = 1\n red = 2\n compression_algorithm = 16\n decompression_algorithm = 17\n"));
}

TEST(ReportLines, StructuresThatOnlyRealDiscsHave) {
    // The stated BCA length BE counts two bytes that precede the data, hence 190 - 2 = 188. The
    // manufacture ID is joined from fields 3 and 4, and the %s inside it must come out unchanged.
    const std::map<uint8_t, Bytes> disc = {
        {0x03, Hex("00BE 0000")},
        {0x0E,
         Hex("0022 0000  01 40 C1 FD9ED8 52 00  02 85 0E 0D 99 AB 80 00  03 414243257344 00  04 303100000000 00")},
        {0x0F, Hex("0014 0000  0000 1234 32303236 3132 3236 3133 3035 3539")},
        {0x90, Hex("0008 0000  02 10 0008 0010")},
    };
    const auto report = [&](const Report& lines, ByteView) {
        ReportDvdStructures(lines, [&](uint8_t format, uint8_t, uint32_t) {
            // A format that is not in the map is answered with an empty view, and the report has
            // to go on to the next one.
            return disc.contains(format) ? ByteView(disc.at(format)) : ByteView();
        });
    };
    const std::string text = Lines(report, {});
    for (
        const char* lines :
        {" online-format-layer=0 default-format-layer=1\n format_layer #0: 0x0008\n format_layer #1: 0x0010\n",
         " BCA information: length = 188\n",
         " Last address of data recordable area = 0xfd9ed8 (16621272)\n Extension Code = 2 (0x2)\n",
         " Write strategy Code (0xd)(0x99)(0xab)(0x80)\n Field ID3 = 3\n Manufacture ID = ABC%sD01\n Field ID4 = 4\n",
         " Random number = 4660\n Date/Time = 2026/12/26, 13:05:59\n"})
        EXPECT_THAT(text, HasSubstr(lines));
}

} // namespace
} // namespace tessaly::test
