/*
 * Decodes drive replies given in hex into capability words, disc words and session pointers, and
 * chooses speeds from lists. Several replies claim more than they hold or stop in the middle of an
 * entry; the decoders must then use just what is there. The speed lists are passed in directly,
 * without a drive.
 */
#include "device/capability_words.h"
#include "device/disc_words.h"
#include "device/speed_lists.h"
#include "support/test_data.h"

#include <map>

namespace tessaly::test {
namespace {

TEST(CapabilitiesPage, ItsLengthGivesTheMmcLevel) {
    constexpr uint32_t kAll = DEVINFO_MMC | DEVINFO_MMC2 | DEVINFO_MMC3;
    // The page consists of its code and length alone, so the level bits can come from nothing but
    // the length. It is not a plain threshold: 22 gives no level, though 20 and 24 do.
    const std::pair<uint8_t, uint32_t> cases[] = {
        {20, DEVINFO_MMC}, {22, 0}, {24, DEVINFO_MMC | DEVINFO_MMC2}, {32, kAll}};
    for (const auto& [length, level] : cases)
        EXPECT_EQ(WordsOfCapabilitiesPage(Bytes{0x2A, length}).info & kAll, level);
}

TEST(ModePage, FollowsBlockDescriptorsAndEndsWithTheReply) {
    // Behind the header of eight bytes comes a block descriptor of eight, so the page starts at
    // offset 16. AA is page 2A with its top bit set. The page claims 255 bytes, but the stated
    // length 0012 ends the reply after 20, which cuts the page before EE EE.
    const Bytes reply = Hex("0012 00 00 0000 0008  1111111111111111  AA FF 01 02  EE EE");
    EXPECT_TRUE(SameBytes(FindModePage(reply, 0x2A).Span(), Hex("AA FF 01 02")));
    EXPECT_TRUE(FindModePage(reply, 0x05).Empty());
    EXPECT_FALSE(ModePageOffset(ByteView(reply).Sub(0, 19)));
}

TEST(Features, GiveTheirBitsOnlyInTheLayoutsKnown) {
    const struct {
        std::vector<const char*> descriptors;
        uint32_t rw, ex;
    } cases[] = {
        {{"003B 00 04 01000000"}, 0, 0},
        {{"002B 00 04 00000000", "003B 00 04 01000000"}, 0x30000100, 0},
        {{"0033 00 00"}, 0x80080000, 0x800},
        {{"0033 00 00", "001F 00 04 00000000"}, 0x80080000, 0},
        {{"0050 00 04 01000100"}, 0, 0x1C0},
        {{"0050 00 0C 00000000 01010000 00000000"}, 0, 0x40},
        {{"0051 00 08 00010000 01000000"}, 0, 0x28000},
        // What lies behind a short descriptor is the next feature.
        {{"0040 00 04 00000000  FFFFFFFFFFFFFFFF FFFFFFFFFFFFFFFF FFFFFFFFFFFFFFFF"}, 0, 0x1},
        {{"0000 00 FC 0008 0000 005A 0000 0058 0000"}, 0, 0xC0000},
    };
    for (const auto& row : cases) {
        std::map<Feature, Bytes> replies;
        for (const char* descriptor : row.descriptors) {
            const Bytes reply = Hex(std::string("7FFFFFFF 00000000") + descriptor);
            // Byte 9 is the low half of the feature code, behind the header of eight bytes. It is
            // enough as a key because the codes used here are below 0100.
            replies[Feature{reply[9]}] = reply;
        }
        CapabilityWords words;
        // The map's operator[] creates an empty reply for a feature the row does not list. This
        // lets the rows show how features depend on each other: 003B alone gives nothing, and 001F
        // takes the 0x800 away from 0033.
        AddFeatureWords(words, [&](Feature feature) { return FirstFeature(replies[feature], feature); });
        EXPECT_EQ(std::pair(words.rw, words.ex), std::pair(row.rw, row.ex)) << row.descriptors.back();
    }
}

TEST(DiscWords, MediumTypesAndBdLayersAreRecognised) {
    EXPECT_EQ(WordsOfMediumType(0x43).info, DISCINFO_DVDROM);
    EXPECT_EQ(WordsOfMediumType(0x44).info, 0u);
    EXPECT_EQ(WordsOfMediumType(0x2B).info, DISCINFO_DVDPLUSR | DISCINFO_DUALLAYER);

    DiscWords words{.ex = DISCEXINFO_BDROM};
    // What the disc says replaces the BD-ROM assumed before. The 3 in the last byte is the number
    // of layers.
    ApplyBdDiscInformation(words, Hex("0010 0000 4449 000000000000 424452 00 30"));
    EXPECT_EQ(words.ex, DISCEXINFO_BDR | DISCEXINFO_BD_THREE_LAYERS);
}

TEST(FullToc, TheLastUsablePointerCounts) {
    // Entries take 11 bytes. The second B0 pointer is all FF and is passed over, so both addresses
    // come from the first one: 4F3B4A is 79:59:74, or sector 359,849. The last entry breaks off
    // after four bytes and adds no session.
    const SessionPointers pointers = DecodeSessionPointers(Hex("FFFF 0102"
                                                               "01 14 00 A2 000000 00 010000"
                                                               "01 54 00 B0 032000 02 4F3B4A"
                                                               "02 14 00 A2 000000 00 050000"
                                                               "02 54 00 B0 FFFFFF 01 FFFFFF"
                                                               "03 14 00 A2"));
    EXPECT_EQ(pointers.sessions, 2u);
    EXPECT_EQ(pointers.leadOut, 359'849);
    EXPECT_EQ(pointers.nextAddress, (3 * 60 + 32) * 75 - 150);
}

TEST(SpeedLists, ChooseTheFastestSpeedWithinTheRequest) {
    const SpeedLists lists({{1, 0, 4000, 2000}, {2, 0, 8000, 90'000}, {3, 0, 6000, 5000}},
                           CapabilitiesPage{.maxReadSpeed = 9000, .writeSpeeds = {700, 2800, 1400}});
    const struct {
        uint32_t read, write, flags, sentRead, sentWrite;
    } cases[] = {{65535, 65535, 2, UINT32_MAX, 90'000},
                 {9500, 5000, 3, 9000, 5000},
                 {7000, 1999, 3, 6000, 1999},
                 {10, 10, 0, 10, 10}};
    // A request of 65535 means no limit, so it picks 90,000 for writing although that is larger. A
    // write request of 1999 is below all listed speeds and is sent as it is. The first field of
    // the matching descriptor becomes the first byte sent, which stays 0 when none fits.
    for (const auto& row : cases) {
        const StreamingPerformanceDescriptor sent = lists.ChooseStreaming(row.read, row.write).value();
        EXPECT_EQ((std::array<uint32_t, 3>{sent[0], ByteView(sent).Be32(12), ByteView(sent).Be32(20)}),
                  (std::array{row.flags, row.sentRead, row.sentWrite}));
    }
    EXPECT_EQ(lists.ChooseCdWriteSpeed(65535), 2800u);
    // The list is not sorted: 1400 stands behind 2800 and is still found.
    EXPECT_EQ(lists.ChooseCdWriteSpeed(2799), 1400u);
    EXPECT_EQ(lists.ChooseCdWriteSpeed(699), 699u);

    EXPECT_TRUE(SpeedLists(std::vector<SpeedDescriptor>(29), {}).ChooseStreaming(1, 1));
    // A list of 30 entries is dropped as a whole, while one of 29 is still used.
    EXPECT_TRUE(SpeedLists(std::vector<SpeedDescriptor>(30), {}).Empty());
}

} // namespace
} // namespace tessaly::test
