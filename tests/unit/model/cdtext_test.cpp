/*
 * Checks the store of CD-Text items and the packs built from several stores. The fixture keeps one
 * store for the disc and one for each of three tracks; Build gives the builder lookups into them
 * and unpacks the resulting frames into 16-byte packs, which the tests compare with expected ones.
 * Without a language nothing is built, so the fixture sets one for block 0.
 */
#include "model/cdtext/cdtext_store.h"

#include "cdformat/crc16.h"
#include "cdformat/rw_symbols.h"
#include "model/cdtext/pack_builder.h"
#include "support/test_data.h"

namespace tessaly::test {
namespace {

using namespace std::string_literals;

TEST(CDTextStore, KeepsOneItemOfATypeInABlock) {
    CXCDTextStore store;
    store.SetItem(CDTextItem::Text(TITLE, 0, "A"));
    store.SetItem(CDTextItem::Genre(2, 0x00, 0x1A, nullptr));
    store.SetItem(CDTextItem::Text(TITLE, 0, "B"));
    store.SetLanguage(2, 0x08);
    // Block 8 is outside the eight blocks 0 to 7, so its language stays undefined.
    store.SetLanguage(8, 0x09);
    // Taken before the removal, so it must still have the genre.
    const CXCDTextStore copy = store.Copy();
    store.RemoveItem(GENRE, 2);

    EXPECT_EQ(store.GetItem(0, TITLE)->data, Hex("42 00"));
    // Block 2 still has its language, but a block without items does not count.
    EXPECT_FALSE(store.HasBlock(2) || copy.HasBlock(1));
    EXPECT_EQ(copy.GetItem(2, GENRE)->data, Hex("00 1A"));
    EXPECT_STREQ(GetCDTextLanguageName(copy.GetLanguage(2)), "German");
    EXPECT_STREQ(GetCDTextLanguageName(copy.GetLanguage(8)), "Undefined");
    EXPECT_STREQ(GetCDTextLanguageName(0x0B), "Unknown");
    EXPECT_STREQ(GetCDTextPackTypeName(true, 0x8E), "ISRC");
    EXPECT_STREQ(GetCDTextPackTypeName(false, 0x8E), "UPC_EAN");
}

class CDTextPacks : public testing::Test {
protected:
    CDTextPacks() { m_stores[0].SetLanguage(0, 0x09); }

    /// Every pack of every frame, without its checked CRC.
    std::vector<Bytes> Build(uint32_t tracks, HRESULT expected = S_OK) {
        CXCDTextPackBuilder builder({tracks, [&](uint32_t block) { return m_stores[0].GetLanguage(block); },
                                     [&](uint32_t track, uint32_t block, uint32_t type) {
                                         return m_stores[track].GetItem(block, type);
                                     }});
        EXPECT_EQ(builder.Build(), expected);
        std::vector<Bytes> packs;
        for (CPWSubChannel96& frame : builder.GetPacks()) {
            // 96 symbols of 6 bits make 72 bytes, which are 4 packs of 18: 16 of content and 2 of
            // inverted CRC.
            std::array<uint8_t, 72> data;
            UnpackRWSymbols(frame.GetData().first<96>(), data);
            for (size_t at = 0; at < 72; at += 18) {
                packs.emplace_back(&data[at], &data[at + 16]);
                EXPECT_EQ(CRC16(packs.back()) ^ 0xFFFF, ByteView(data).Be16(at + 16));
            }
        }
        return packs;
    }

    static Bytes Pack(std::string_view head, std::string_view text) {
        Bytes pack = Hex(head);
        pack.insert(pack.end(), text.begin(), text.end());
        pack.resize(16);
        return pack;
    }

    // Reads type, track, sequence number and the byte of width flag, block and position as one
    // number.
    static std::vector<uint32_t> Heads(const std::vector<Bytes>& packs, size_t count) {
        std::vector<uint32_t> heads;
        for (size_t i = 0; i < count; ++i)
            heads.push_back(ByteView(packs.at(i)).Be32(0));
        return heads;
    }

    std::array<CXCDTextStore, 4> m_stores;
};

TEST_F(CDTextPacks, TextsRunOnAndTheListRepeatsToFillItsFrames) {
    m_stores[0].SetItem(CDTextItem::Text(TITLE, 0, "Album"));
    m_stores[1].SetItem(CDTextItem::Text(TITLE, 0, "First"));
    m_stores[2].SetItem(CDTextItem::Text(TITLE, 0, "The second and last!"));
    // Six packs do not fill whole frames of four, so the list comes twice and makes three frames.
    // The 0C in the third pack says that 12 characters of its text stand in the pack before.
    const std::vector<Bytes> once = {
        Pack("80 00 00 00", "Album\0First"s),
        Pack("80 02 01 00", "The second a"),
        Pack("80 02 02 0C", "nd last!"),
        Hex("8F 00 03 00  00 01 02 00 03 00 00 00 00 00 00 00"),
        Hex("8F 01 04 00  00 00 00 00 00 00 00 03 05 00 00 00"),
        Hex("8F 02 05 00  00 00 00 00 09 00 00 00 00 00 00 00"),
    };
    std::vector<Bytes> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(Build(2), twice);

    m_stores[0].ResetLanguages();
    EXPECT_TRUE(Build(2).empty());
}

TEST_F(CDTextPacks, ATrackWithoutTextKeepsItsPlace) {
    m_stores[1].SetItem(CDTextItem::Text(TITLE, 0, "One"));
    m_stores[3].SetItem(CDTextItem::Text(TITLE, 0, "Three"));
    m_stores[0].SetItem(CDTextItem::Text(PERFORMER, 0, "We"));
    m_stores[2].SetItem(CDTextItem::Text(PERFORMER, 0, "I"));
    m_stores[2].SetItem(CDTextItem::DoubleByte(MESSAGE, 0, Hex("82 A0 00 00")));
    m_stores[1].SetItem(CDTextItem::Text(ISRC, 0, "X"));
    const auto packs = Build(3);
    // Neither track 2 nor the disc has a title, so a lone terminator keeps the track's place.
    EXPECT_EQ(packs.at(0), Pack("80 01 00 00", "One\0\0Three"s));
    // Tracks 1 and 3 have no performer and get the disc's.
    EXPECT_EQ(packs.at(1), Pack("81 00 01 00", "We\0We\0I\0We"s));
    // 80h marks double-byte text, where an empty item takes two zero bytes.
    EXPECT_EQ(packs.at(2), Pack("85 01 02 80", "\0\0\x82\xA0"s));
    EXPECT_EQ(packs.at(3), Pack("8E 00 03 00", "\0X"s));
}

TEST_F(CDTextPacks, BlocksStayTogetherAndEachKindCountsItsOwnWay) {
    m_stores[0].SetLanguage(1, 0x69);
    m_stores[0].SetItem(CDTextItem::Genre(0, 0, 0x1A, "Twenty-four letters long"));
    m_stores[0].SetItem(CDTextItem::Binary(TOC_INFO1, 0, Noise(36)));
    m_stores[0].SetItem(CDTextItem::DoubleByte(TITLE, 1, Noise(30)));
    m_stores[1].SetItem(CDTextItem::Text(TITLE, 1, "Narrow"));
    const auto packs = Build(1);
    // The genre's position leaves out its 2 code bytes (12 - 2 = 0Ah) and stops at 0Fh.
    // Double-byte text counts characters, 12 / 2 = 6, so 96h is 80h for the width, 10h for block 1
    // and position 6. The narrow title starts a new pack instead of sharing one with double-byte
    // text.
    EXPECT_EQ(Heads(packs, 16),
              (std::vector<uint32_t>{0x87000000, 0x8700010A, 0x8700020F, 0x88000300, 0x88010400, 0x88050500,
                                     0x8F000600, 0x8F010700, 0x8F020800, 0x80000090, 0x80000196, 0x8000029C,
                                     0x80010310, 0x8F000410, 0x8F010510, 0x8F020610}));
    // Block 0 ended at sequence number 8 and block 1 at 6, as the numbers start anew in each
    // block.
    EXPECT_EQ(packs.at(14), Hex("8F 01 05 10  00 00 00 00 00 00 00 03 08 06 00 00"));
    EXPECT_EQ(packs.at(15), Hex("8F 02 06 10  00 00 00 00 09 69 00 00 00 00 00 00"));
}

TEST_F(CDTextPacks, MoreThan256PacksInABlockFail) {
    // With its terminator the text fills 253 packs, and the 3 packs of type 8F make 256. One more
    // letter needs a 254th.
    m_stores[0].SetItem(CDTextItem::Text(MESSAGE, 0, std::string(253 * 12 - 1, 'x')));
    EXPECT_EQ(Build(1).size(), 256u);
    m_stores[0].SetItem(CDTextItem::Text(MESSAGE, 0, std::string(253 * 12, 'x')));
    EXPECT_TRUE(Build(1, E_FAIL).empty());
}

} // namespace
} // namespace tessaly::test
