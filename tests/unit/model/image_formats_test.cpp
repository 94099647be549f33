/*
 * Builds disc images in memory and checks what recognition and decoding make of them, for the IXB,
 * IXA and ISO formats. Decode chains the two steps, so a test sees one result whichever of them
 * refuses the file. The IXB tests share the TwoTracks fixture and change single fields or bytes of
 * it, then compare the decoded record, its re-encoded tables or the error code. The IXA and ISO
 * tests cover the other two ways of knowing a format, by magic and by size.
 */
#include "model/images/image_formats.h"

#include "support/image_files.h"

namespace tessaly::test {
namespace {

HRESULT Decode(const Bytes& file, DiscImage& image) {
    ImageFormat format = {};
    const HRESULT result = RecogniseImage(file, file.size(), format);
    return FAILED(result) ? result : DecodeImage(format, file, file.size(), image);
}

// For files that must decode. The check is an EXPECT because gtest's ASSERT macros need a function
// returning void, so after a failure the caller still goes on with whatever image was filled in.
DiscImage Decoded(const Bytes& file) {
    DiscImage image;
    EXPECT_EQ(Decode(file, image), S_OK);
    return image;
}

// The numbers depend on one another. Track 2 runs from 500 to its next writable block 503, so it
// holds 3 of its 90 blocks and 87 are free. With the 2 blocks of track 1 that makes the 5 blocks
// of data, so changing a length, start or writable address means changing the data too.
IxbFile TwoTracks() {
    return {.sessions = 2,
            .mcn = "4006381333931",
            .discInfo = 0x00080200,
            .layers = 1,
            .layerBreak = 0x1234,
            .discExInfo = 0x200,
            .languages = {8, 0x69, 0xFFFFFFFF},
            .items = {{{0, 0, 0x80}, Hex("41 42 00")}, {{1, 2, 0x8E}, Hex("42 30 00 00")}},
            .tracks = {{.control = 3, .length = 2, .pregap = 150, .isrc = "USABC2400001"},
                       {.control = 4,
                        .kind = 2,
                        .dataMode = 1,
                        .start = 500,
                        .length = 90,
                        .session = 2,
                        .number = 2,
                        .nextWritable = 503,
                        .freeBlocks = 87,
                        .packet = 1,
                        .lastRecorded = 501}},
            .data = Noise(5 * 2352)};
}

TEST(ImageFormats, IxbTablesAreReadAndWrittenFieldByField) {
    const IxbFile file = TwoTracks();
    const DiscImage image = Decoded(file.Build());
    const SourceRecord& source = image.source;
    // The sum is 1847: a 256-byte header, a 4-byte count, then 8 text blocks of 4 bytes plus a
    // 4-byte length for 3 text owners (disc and two tracks) times 15 item types. The 3 and 4 bytes
    // of item text and two 54-byte track records follow.
    EXPECT_EQ(image.dataOffset, 256 + 4 + 8 * (4 + 3 * 15 * 4) + 3 + 4 + 2 * 54);
    EXPECT_EQ(std::tuple(source.sessionCount, source.discInfo, source.layerCount, source.splitAddress,
                         source.discExInfo),
              std::tuple(2u, 0x00080200u, 1u, 0x1234u, 0x200u));
    ASSERT_EQ(source.tracks.size(), 2);
    const TrackRecord& track = source.tracks[1];
    EXPECT_EQ(std::tuple(track.control, track.kind, track.dataMode, track.start, track.length, track.packet),
              std::tuple(4, 2u, 1, 500u, 90u, true));
    EXPECT_EQ(std::tuple(track.nextWritable, track.freeBlocks, track.lastRecorded, source.tracks[0].pregap),
              std::tuple(503u, 87u, 501u, 150u));
    // An item's key in the fixture is block, track, type, while the decoded texts are indexed by
    // track first and then asked for a block. So {1, 2, 0x8E} is found at texts[2], block 1.
    EXPECT_EQ(*source.texts.at(0).GetItem(0, TITLE), CDTextItem::Text(TITLE, 0, "AB"));
    EXPECT_EQ(*source.texts.at(2).GetItem(1, ISRC), CDTextItem::DoubleByte(ISRC, 1, Hex("42 30 00 00")));

    EXPECT_TRUE(SameBytes(EncodeImageTables(source), file.Tables()));
}

TEST(ImageFormats, EarlierVersionsLackTheLaterFields) {
    IxbFile file = TwoTracks();
    file.magic = "ovxdiscimage";
    file.blockSize = 2048;
    const auto fieldsOf = [&file](uint32_t version) {
        file.version = version;
        const DiscImage image = Decoded(file.Build());
        return std::tuple(image.blockSize, image.source.splitAddress, image.source.discExInfo);
    };
    // Version 0 has none of the three fields: the stored 2048 is ignored in favour of 2352.
    // Version 1 adds the block size and layer break, version 2 the extended disc information.
    EXPECT_EQ(fieldsOf(0), std::tuple(2352u, std::nullopt, 0u));
    EXPECT_EQ(fieldsOf(1), std::tuple(2048u, 0x1234u, 0u));
    // Both values mean "not given" even in a version that has the fields: a block size of 0 falls
    // back to 2352, and 0xFFFFFFFF leaves the split address empty.
    file.blockSize = 0;
    file.layerBreak = 0xFFFFFFFF;
    EXPECT_EQ(fieldsOf(2), std::tuple(2352u, std::nullopt, 0x200u));
}

TEST(ImageFormats, TextItemsKeepTheirWidthAndGetALanguage) {
    IxbFile file = TwoTracks();
    // These items all lie in block 2, whose language entry in the fixture is 0xFFFFFFFF and reads
    // back as 9. Two zero bytes mark an empty double-byte text, the unterminated "41" gains a
    // zero, 1024 bytes are still accepted, and the binary genre item is left as it is.
    file.items = {{{2, 1, 0x80}, Hex("00 00")},
                  {{2, 1, 0x81}, Hex("41")},
                  {{2, 1, 0x82}, Bytes(1024, 'x')},
                  {{2, 0, 0x87}, Hex("00 17 52 00")}};
    SourceRecord source = Decoded(file.Build()).source;
    EXPECT_EQ(source.texts[0].GetLanguage(2), 9);
    EXPECT_TRUE(source.texts[1].GetItem(2, TITLE)->IsDoubleByte());
    EXPECT_EQ(source.texts[1].GetItem(2, PERFORMER)->data, Hex("41 00"));
    EXPECT_EQ(source.texts[1].GetItem(2, SONGWRITER)->data.size(), 1024);
    EXPECT_EQ(source.texts[0].GetItem(2, GENRE)->data, Hex("00 17 52 00"));

    // Three bytes are not a whole number of double-byte characters. Encoding pads them to four and
    // adds a two-byte terminator, which gives the six bytes expected below.
    source.texts[1].SetItem(CDTextItem::DoubleByte(TITLE, 2, Hex("42 30 44")));
    Bytes again = EncodeImageTables(source);
    // The encoder returns the tables alone, so zeros stand where the sector data would be. Without
    // them the file would be too short for its tracks.
    again.resize(again.size() + file.data.size());
    EXPECT_EQ(*Decoded(again).source.texts[1].GetItem(2, TITLE),
              CDTextItem::DoubleByte(TITLE, 2, Hex("42 30 44 00 00 00")));
}

TEST(ImageFormats, IxbValuesThatDoNotFitTheFileAreRefused) {
    const Bytes sound = TwoTracks().Build();
    // The tables end with the 54-byte record of track 2, so offsets from here reach that track's
    // fields.
    const size_t lastRecord = TwoTracks().Tables().size() - 54;
    const struct {
        const char* what;
        size_t offset;
        uint32_t value;
        HRESULT result;
    } cases[] = {
        {"no tracks", 12, 0, E_FILE_OPEN},
        {"track count", 12, 0xFFFFFFFF, E_IMAGE_INVALID},
        {"session count", 16, 0x80000000, E_IMAGE_INVALID},
        {"tiny blocks", 45, 1, E_IMAGE_INVALID},
        {"huge blocks", 45, 0x10001, E_IMAGE_INVALID},
        {"blocks larger than stored", 45, 2448, E_IMAGE_INVALID},
        {"text blocks", 256, 9, E_IMAGE_INVALID},
        {"item length", 264, 1025, E_IMAGE_INVALID},
        {"one block too many", lastRecord + 26, 504, E_IMAGE_INVALID},
        {"end before start", lastRecord + 26, 499, E_IMAGE_INVALID},
        {"a pregap that wraps", lastRecord + 22, 0xFFFFFFFF, E_IMAGE_INVALID},
        {"more than 100 minutes", lastRecord + 22, 450'000 - 2 - 150 - 89, E_IMAGE_INVALID},
        {"just 100 minutes", lastRecord + 22, 450'000 - 2 - 150 - 90, S_OK},
        {"a length that wraps", lastRecord + 10, 0xFFFFFFFF, E_IMAGE_INVALID},
    };
    // One image is reused for the whole table, so a decode must also cope with what an earlier one
    // left in it. For the 100-minute rows the limit is 100 * 60 * 75 = 450,000 blocks: pregap 150,
    // length 2, the changed pregap and length 90 may reach it exactly, and one more is refused.
    DiscImage image;
    for (const auto& damage : cases) {
        Bytes file = sound;
        StoreLe32(file, damage.offset, damage.value);
        EXPECT_EQ(Decode(file, image), damage.result) << damage.what;
    }
    // Cuts the file at each byte of the tables, then in steps of 2351. That is one less than a
    // block, so the later cuts fall inside blocks, the last one 5 bytes before the end.
    for (size_t size = 0; size < sound.size(); size += size < lastRecord + 54 ? 1 : 2351)
        EXPECT_TRUE(FAILED(Decode(Bytes(sound.begin(), sound.begin() + size), image))) << size;
    EXPECT_EQ(Decode(Bytes(sound.begin(), sound.begin() + lastRecord + 53), image), E_FILE_READ);
}

TEST(ImageFormats, IxaIsKnownByItsMagicWhateverItsSize) {
    // With its header, 127 sectors make 147 blocks of 2048 bytes.
    const Bytes file = MakeIxa("02 FF000200 00000319 00000334", Noise(127 * 2352));
    const DiscImage image = Decoded(file);
    ASSERT_EQ(image.source.tracks.size(), 2);
    const TrackRecord& second = image.source.tracks[1];
    EXPECT_EQ(std::tuple(second.start, second.length, second.kind, second.number, second.IsAudio()),
              std::tuple(100u, 27u, 5u, 2u, false));
    EXPECT_EQ(std::tuple(image.dataOffset, image.blockSize, image.source.discInfo),
              std::tuple(2352u, 2352u, 0x100u));

    DiscImage refused;
    EXPECT_EQ(Decode(MakeIxa("00", Noise(2352)), refused), E_FILE_OPEN);
    // An end address of 2 asks for two sectors where one is stored. The next line ends before it
    // starts.
    EXPECT_EQ(Decode(MakeIxa("01 00000200 00000202", Noise(2352)), refused), E_IMAGE_INVALID);
    EXPECT_EQ(Decode(MakeIxa("01 00000201 00000200", Noise(2352)), refused), E_IMAGE_INVALID);
}

TEST(ImageFormats, IsoIsKnownByItsSizeAndMayNameItsLayerBreak) {
    DiscImage image;
    EXPECT_EQ(Decode(Bytes(15 * 2048), image), E_FILE_OPEN);
    EXPECT_EQ(Decode(Bytes(40 * 2048 + 1), image), E_FILE_OPEN);
    // Sizes of 16 and 32 blocks are recognised as ISO but fail in decoding, which needs the 33rd
    // block.
    EXPECT_EQ(Decode(Bytes(16 * 2048), image), E_FAIL);
    EXPECT_EQ(Decode(Bytes(32 * 2048), image), E_FAIL);

    Bytes file(33 * 2048);
    image = Decoded(file);
    EXPECT_TRUE(image.lacksSplitRecord);
    EXPECT_EQ(std::tuple(image.source.tracks.at(0).length, image.source.tracks[0].IsAudio()),
              std::tuple(33u, false));
    // 66419 is byte 883 of block 32, and 33651 below is byte 883 of block 16. The later record
    // wins although the first one is still in the file, and its 0xFFFFFFFF says that there is no
    // layer break, which differs from having no record.
    StoreBytes(file, 66419, AsBytes("OISOV100\x20"));
    EXPECT_EQ(Decoded(file).source.splitAddress, 0x20);
    StoreBytes(file, 33651, AsBytes("OISOV100\xFF\xFF\xFF\xFF"));
    image = Decoded(file);
    EXPECT_FALSE(image.source.splitAddress || image.lacksSplitRecord);
}

} // namespace
} // namespace tessaly::test
