/*
 * Checks single tracks: how blocks from a source become sectors of the form asked for, and how a
 * track handles its ISRC, an unusable source and the record of a copied track. Expected sectors
 * are put together by Sector with the same builders that the library offers, then compared with
 * what ReadFrom returns. The tests change the fake source behind the track between reads, so they
 * depend on the track looking at its source again.
 */
#include "model/session/track.h"

#include "fake_source.h"
#include "model/session/track_info.h"

namespace tessaly::test {
namespace {

struct Track : testing::Test, FakeSession {};

using SectorBuilder = void (*)(int32_t, SectorSpan);

// The builder runs last because it completes the sector from what is already there, and the Form 2
// marks have to be in place by then. Without a builder the data stands alone among zeros, which is
// the cooked form.
Bytes Sector(ConstByteSpan data, size_t offset, SectorBuilder build, int32_t lba, bool markForm2 = false) {
    Bytes sector(2352);
    StoreBytes(sector, offset, data);
    if (markForm2)
        sector[18] = sector[22] = 0x20;
    if (build)
        build(lba, SectorSpan(sector));
    return sector;
}

TEST_F(Track, EveryTypeGivesPlainSectorsInEitherFormWithAnySubChannel) {
    const struct {
        uint32_t type;
        size_t offset;
        size_t size;
        SectorBuilder build;
    } cases[] = {
        {BLOCKTYPE_AUDIO, 0, 2352, nullptr},
        {BLOCKTYPE_MODE0, 16, 2336, BuildZeroSector},
        {BLOCKTYPE_MODE1, 16, 2048, BuildMode1Sector},
        {BLOCKTYPE_MODE2, 16, 2336, BuildMode2Sector},
        {BLOCKTYPE_MODE2_FORM1, 24, 2048, BuildMode2Form1Sector},
        {BLOCKTYPE_MODE2_FORM2, 24, 2324, BuildMode2Form2Sector},
        {BLOCKTYPE_MODE2_MIXED, 16, 2332, nullptr},
        {BLOCKTYPE_MODE1_RAW, 0, 2352, BuildMode1Sector},
        {BLOCKTYPE_MODE2_RAW, 0, 2352, BuildMode2Sector},
    };
    for (const auto& row : cases) {
        for (uint32_t choice = 0; choice < 8; ++choice) {
            SCOPED_TRACE(testing::Message() << "type " << row.type << ", choice " << choice);
            // The three bits pick the form, whether the source carries a sub-channel, and whether
            // the reader asks for one, so all eight combinations are tried.
            const uint32_t form = choice & 1, given = choice & 2, asked = choice >> 2;
            CXTrack& track = Add(row.type, 3, given);
            FakeSource& source = *sources.back();
            // In the mixed type the data starts at sector byte 16, so byte 2 is the submode at
            // byte 18. Bit 0x20 makes a block Form 2, which gives one Form 1 block followed by two
            // of Form 2.
            source.content[2] = 0x08;
            source.content[source.blockSize + 2] = source.content[2 * source.blockSize + 2] = 0x28;
            // The source loses its last 1000 bytes while the expected copy has zeros there: a last
            // block that is cut short is filled up with zeros.
            Bytes padded = source.content;
            std::fill(padded.end() - 1000, padded.end(), 0);
            source.content.resize(padded.size() - 1000);

            Bytes expected;
            for (int32_t i = 0; i < 3; ++i) {
                const ConstByteSpan block =
                    ConstByteSpan(padded).subspan(i * source.blockSize, source.blockSize);
                SectorBuilder build = row.build;
                if (row.type == BLOCKTYPE_MODE2_MIXED)
                    build = i == 0 ? BuildMode2Form1Sector : BuildMode2Form2Sector;
                Bytes sector =
                    Sector(block.first(row.size), row.offset, form == READFORM_RAW ? build : nullptr,
                           1000 + i, row.type == BLOCKTYPE_MODE2_FORM2);
                // Appends the 96 sub-channel bytes if the source has them. The resize then cuts
                // them off when they were not asked for, or adds zeros when they were asked for
                // but not given.
                sector.insert(sector.end(), block.begin() + row.size, block.end());
                sector.resize(asked ? 2448 : 2352);
                expected.insert(expected.end(), sector.begin(), sector.end());
            }
            ASSERT_EQ(track.Open(), S_OK);
            const Blocks read = ReadFrom(track, 1000, 4, form, asked);
            EXPECT_EQ(read.result, S_OK);
            EXPECT_TRUE(SameBytes(read.bytes, expected));
            // The fourth block does not exist, yet the three others must come from a single read
            // of the source.
            EXPECT_EQ(source.reads, 1);
            EXPECT_EQ(ReadFrom(track, 1003, 1, form, asked).count, 0u);
        }
    }
}

TEST_F(Track, WholeSectorsChangeOnlyWhenTheyMove) {
    CXTrack& track = Add(BLOCKTYPE_MODE1, 0);
    FakeSource& source = *sources.back();
    const Bytes data = Noise(2048);
    source.blockSize = 2352;
    source.content = Sector(data, 16, BuildMode1Sector, 20);
    // The damaged last byte tells a copied sector from a rebuilt one. At its own address 20 the
    // sector passes through with the damage, and at 21 it is built anew and comes out correct.
    source.content.back() ^= 1;
    track.Open();
    EXPECT_TRUE(SameBytes(ReadFrom(track, 20, 1).bytes, source.content));
    track.Seek(SEEK_FROM_START, 0);
    EXPECT_TRUE(SameBytes(ReadFrom(track, 21, 1).bytes, Sector(data, 16, BuildMode1Sector, 21)));

    EXPECT_EQ(track.SetBlockSize(2048), S_OK);
    EXPECT_EQ(track.SetBlockSize(2336), E_INVALIDARG);
    track.Seek(SEEK_FROM_START, 0);
    EXPECT_TRUE(SameBytes(ReadFrom(track, 0, 1).bytes, data));
    source.blockType = BLOCKTYPE_MODE2;
    EXPECT_EQ(ReadFrom(track, 0, 1).result, E_FAIL);
}

TEST_F(Track, ShortReadsAreJoinedButABrokenSourceFails) {
    for (const uint32_t type : {BLOCKTYPE_AUDIO, BLOCKTYPE_MODE1}) {
        CXTrack& track = Add(type, 150);
        FakeSource& source = *sources.back();
        // Closing and opening again starts each run at the beginning, with the source's current
        // settings.
        const auto readAll = [&] {
            track.Close();
            track.Open();
            return ReadFrom(track, 0, 150);
        };
        const Blocks whole = readAll();
        ASSERT_EQ(whole.count, 150u);
        source.mostPerRead = 1000;
        EXPECT_TRUE(SameBytes(readAll().bytes, whole.bytes));
        // One byte is missing from what the source holds. Unlike content that ends inside a block,
        // this is a broken read and must not be filled up with zeros.
        source.breaksAt = source.content.size() - 1;
        EXPECT_EQ(readAll().result, E_FILE_READ);
        source.resultAtBreak = E_READ_FAILED;
        EXPECT_EQ(readAll().result, E_READ_FAILED);
    }
}

TEST_F(Track, AnUnusableSourceIsRefused) {
    CXTrack& track = Add(BLOCKTYPE_MODE1, 0);
    sources.back()->blockSize = 0;
    uint64_t blocks = 0;
    EXPECT_EQ(track.GetBlockCount(&blocks), E_BLOCK_SIZE);
    EXPECT_EQ(ReadFrom(track, 0, 1).result, E_BLOCK_SIZE);
    sources.back()->blockType = BLOCKTYPE_MODE1;
    // 2400 bytes fit neither the data nor a whole sector of mode 1, with or without 96 bytes of
    // sub-channel.
    sources.back()->blockSize = 2400;
    EXPECT_EQ(ReadFrom(track, 0, 1).result, E_BLOCK_SIZE);
    track.SetDataSource(nullptr);
    EXPECT_EQ(track.Open(), E_FILE_OPEN);
    EXPECT_EQ(ReadFrom(track, 0, 1).result, E_INVALID_STATE);
    EXPECT_EQ(session->Layout(0, 150), E_INVALIDARG);
}

TEST_F(Track, ABadIsrcClearsTheFlagAndKeepsTheCharacters) {
    CXTrack& track = Add(BLOCKTYPE_AUDIO, 1);
    // In turn: lower case, one character too few, one too many, a letter in the year, and null. A
    // digit in the owner code, as in the valid one below, is allowed.
    for (const char* bad : {"usabc2400001", "USABC240000", "USABC24000012", "USABCX400001",
                            static_cast<const char*>(nullptr)}) {
        ASSERT_EQ(track.SetISRC("USAB12400001"), S_OK);
        EXPECT_EQ(track.SetISRC(bad), E_FAIL);
        EXPECT_FALSE(track.IsISRCValid());
    }
    // The getters write their 2, 3, 2 and 5 characters without a terminator, so the dashes between
    // them survive. A terminator would cut the string short.
    char parts[] = "..-...-..-.....";
    track.GetISRCCountry(parts);
    track.GetISRCOwner(parts + 3);
    track.GetISRCYear(parts + 7);
    track.GetISRCSerial(parts + 10);
    EXPECT_STREQ(parts, "US-AB1-24-00001");
}

TEST_F(Track, ACopiedTrackTellsWhereItLayUntilItIsLaidOut) {
    CXTrack& track = Add(BLOCKTYPE_AUDIO, 1);
    // The track shares this record and does not copy it: the changes made to its fields below show
    // up in the track at once.
    const auto record = MakeRef<CXTrackInfo>(TrackRecord{.start = 500, .length = 100});
    track.SetTrackInfo(record.Get());
    ITrack1& copied = *Borrow<ITrack1>(static_cast<IQVTrack*>(&track));
    const auto length = [&] {
        uint64_t blocks = 0;
        copied.GetLength(&blocks);
        return blocks;
    };
    uint32_t last = 0;
    copied.GetLastAddress(&last);
    EXPECT_EQ(std::tuple(track.GetStartAddress(), last, length()), std::tuple(500u, 599u, 100u));
    // The last recorded block beats the stored length: 579 - 500 + 1 = 80. Once there are free
    // blocks, the next writable address beats both: 560 - 500 = 60.
    record->Fields().lastRecorded = 579;
    EXPECT_EQ(length(), 80u);
    record->Fields().freeBlocks = 1;
    record->Fields().nextWritable = 560;
    EXPECT_EQ(length(), 60u);

    // Layout replaces the copied address with the track's own place: -150 plus the gap of 150 is
    // 0.
    session->Layout(-150, 150);
    EXPECT_EQ(track.GetStartAddress(), 0u);
}

} // namespace
} // namespace tessaly::test
