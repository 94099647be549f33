/*
 * Checks reading an image that is stored as several files, and reading one track out of such an
 * image. The fixture writes a set whose parts have awkward sizes, and the tests read across the
 * part boundaries and compare with the unsplit content. The same source object is used as a byte
 * stream, as a block source with a separate header sector, as a pump into a sink, and for segment
 * and layer information. Opening must come first in each case, since the mode chosen there decides
 * which sizes are accepted.
 */
#include "model/images/image_track_source.h"
#include "model/images/multi_file_source_ex.h"
#include "support/image_files.h"

namespace tessaly::test {
namespace {

// The members are built in the order of declaration: the set needs the folder and the content, and
// the source, declared last, is destroyed before the folder that its files lie in.
class MultiFileSource : public testing::Test {
protected:
    template <class Source>
    static Bytes Take(Source& from, uint32_t count) {
        // The count goes in as the number wanted and comes back as the number read, so a read at
        // the end shows up as a shorter result and not as a failure.
        Bytes bytes(count);
        EXPECT_EQ(from.Read(bytes.data(), count, &count), S_OK);
        bytes.resize(count);
        return bytes;
    }

    TempFolder folder;
    const Bytes content = Noise(40 * 2048);
    // The sizes add up to 81920 = 40 * 2048. They give an empty part at 70000 and a 100-byte part
    // from 70000 to 70099, so a read over this stretch touches all four files.
    const std::string path = WriteSet(folder, "a.iso", content, {70000, 0, 100, 11820});
    CPriMultiFileSourceEx source;
};

TEST_F(MultiFileSource, ReadsAndSeeksAcrossParts) {
    ASSERT_EQ(source.Open(IMAGEMODE_DATA, path), S_OK);
    EXPECT_TRUE(SameBytes(Take(source, 90000), content));
    EXPECT_TRUE(Take(source, 1).empty());
    ASSERT_EQ(source.Seek(SEEK_FROM_START, 70050), S_OK);
    // 70050 lies in the 100-byte part, and 60 bytes further is 70110, in the part after it. A
    // relative seek therefore has to change files.
    ASSERT_EQ(source.Seek(SEEK_FROM_POSITION, 60), S_OK);
    EXPECT_EQ(Take(source, 4), Slice(content, 70110, 4));
    // Offset 0 from here is the last byte itself, not the position behind it, so one byte can
    // still be read.
    ASSERT_EQ(source.Seek(SEEK_FROM_LAST_BYTE, 0), S_OK);
    EXPECT_EQ(Take(source, 4), Bytes{content.back()});
    EXPECT_EQ(source.Seek(SEEK_FROM_START, content.size()), E_FAIL);
    ASSERT_EQ(source.Open(), S_OK);
    EXPECT_EQ(Take(source, 4), Slice(content, 0, 4));

    // The source goes by the part sizes found when it was opened. A file that no longer delivers
    // its share must fail the read, because the caller passes no count and could not notice a
    // short one.
    folder.Write("a.iso.002", "shrunk");
    Bytes all(content.size());
    EXPECT_EQ(source.Read(all.data(), 80000, nullptr), E_FILE_READ);
}

TEST_F(MultiFileSource, ModesCheckTheSize) {
    const std::tuple<uint32_t, size_t, HRESULT> cases[] = {
        {IMAGEMODE_DATA, 33 * 2048, S_OK},
        {IMAGEMODE_DATA, 32 * 2048, E_FAIL},
        {IMAGEMODE_DATA, 31 * 2048, E_IMAGE_INVALID},
        {IMAGEMODE_DATA, 33 * 2048 + 1, E_IMAGE_INVALID},
        {IMAGEMODE_RAW, 33 * 2352, S_OK},
        {IMAGEMODE_RAW, 32 * 2352, E_IMAGE_INVALID},
        {IMAGEMODE_RAW, 5, E_IMAGE_INVALID},
        {IMAGEMODE_AS_IS, 1, S_OK},
        {IMAGEMODE_AS_IS, 0, E_FILE_OPEN},
    };
    for (const auto& [mode, size, result] : cases)
        EXPECT_EQ(CPriMultiFileSourceEx().Open(mode, folder.Write("b", Bytes(size))), result) << size;
    // The plain source accepts the 32 blocks that the Ex source refuses with E_FAIL in the table
    // above.
    EXPECT_EQ(CPriMultiFileSource().Open(IMAGEMODE_DATA, folder.Write("b", Bytes(32 * 2048))), S_OK);
}

TEST_F(MultiFileSource, RawBlocksFollowTheHeaderSector) {
    const Bytes raw = Noise(33 * 2352);
    ASSERT_EQ(source.Open(IMAGEMODE_RAW, folder.Write("raw", raw)), S_OK);
    IKCDRDataSource& blocks = *Borrow<IKCDRDataSource>(static_cast<IQVDataSource*>(&source));
    Bytes buffer(40 * 2352);
    uint32_t read = 0;
    uint32_t position = 0;
    // The header sector has to be read first, once, and with the exact block size; until then
    // block reads are refused. The second pass shows that Rewind restores this state. Of the 39
    // blocks asked for, 32 are left after the header, which is also the position reported.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(blocks.ReadBlocks(1, buffer.data(), &read, &position), E_BLOCK_SIZE);
        EXPECT_EQ(blocks.ReadHeaderSector(buffer.data(), 2048, &read), E_BLOCK_SIZE);
        ASSERT_EQ(blocks.ReadHeaderSector(buffer.data(), 2352, &read), S_OK);
        EXPECT_EQ(blocks.ReadHeaderSector(buffer.data(), 2352, &read), E_BLOCK_SIZE);
        ASSERT_EQ(blocks.ReadBlocks(39, &buffer[2352], &read, &position), S_OK);
        EXPECT_TRUE(SameBytes(Slice(buffer, 0, 2352 + read), raw));
        EXPECT_EQ(position, 32);
        ASSERT_EQ(blocks.Rewind(), S_OK);
    }
}

TEST_F(MultiFileSource, PumpsBlocksUntilTheEndOrAStop) {
    struct Collector final : BlockSink {
        Bytes bytes;
        size_t stopAt = 3 * 2048;
        std::array<uint8_t, 2048> block = {};

        uint8_t* NextBuffer() override { return block.data(); }
        bool BlockDone(HRESULT) override {
            bytes.insert(bytes.end(), block.begin(), block.end());
            // True asks the pump to stop. The test is for equality, so it holds once, at the third
            // block, and the second pump runs on to the end.
            return bytes.size() == stopAt;
        }
    } sink;
    ASSERT_EQ(source.Open(IMAGEMODE_DATA, path), S_OK);
    EXPECT_EQ(source.PumpBlocks(sink), S_OK);
    EXPECT_EQ(sink.bytes.size(), sink.stopAt);
    // Continues where the first pump stopped. The 3 blocks from before and the 37 from now must
    // join without a gap or a repeat.
    EXPECT_EQ(source.PumpBlocks(sink), S_OK);
    EXPECT_TRUE(SameBytes(sink.bytes, content));
}

TEST_F(MultiFileSource, SegmentsEndAtTheFirstIncompleteOne) {
    // SEGMENT_001 has no ENDLBA, so the list ends there and the complete SEGMENT_002 is not
    // reached, whatever TOTALSEGMENT says.
    folder.Write(
        "a.iso.adp",
        "[OrvaneADPTYSegmentFile]\nTOTALSEGMENT=3\n[SEGMENT_000]\nSTARTLBA=5\nENDLBA=9\n"
        "ADP_TY=1\n[SEGMENT_001]\nSTARTLBA=10\nADP_TY=0\n[SEGMENT_002]\nSTARTLBA=1\nENDLBA=2\nADP_TY=0");
    ASSERT_EQ(source.Open(IMAGEMODE_AS_IS, path), S_OK);
    ADPTYRange range = {};
    ASSERT_EQ(source.GetRange(0, &range), S_OK);
    EXPECT_EQ(std::tuple(range.startLba, range.endLba, range.adpTy), std::tuple(5u, 9u, 1u));
    EXPECT_EQ(source.GetRange(1, &range), E_INVALIDARG);

    // Deleting takes the .adp file along with the parts, which leaves the folder empty.
    EXPECT_EQ(source.DeleteOpenSet(), S_OK);
    EXPECT_TRUE(FilesIn(folder.Path()).empty());
}

TEST_F(MultiFileSource, SplitRecordPatchesTwoBytesOnce) {
    Bytes image(40 * 2048, 0xFF);
    // Little-endian fields follow the magic: the split point 0x10 = 16, and later the two byte
    // positions to patch, 0x64 = 100 and 0x11172 = 70002. The second lies in the second file,
    // which starts at 70000.
    StoreBytes(image, 66419, Hex("4F49534F56313030 10000000 01000000 6400000000000000 7211010000000000"));
    ASSERT_EQ(source.Open(IMAGEMODE_DATA, WriteSet(folder, "b.iso", image, {70000, 11920})), S_OK);
    auto& layers = *Borrow<IKDVDDLSplitPointInfo>(static_cast<IQVDataSource*>(&source));
    uint32_t splitPoint = 0;
    layers.GetSplitPoint(&splitPoint);
    EXPECT_EQ(splitPoint, 16);
    EXPECT_TRUE(SameBytes(Take(source, 90000), image));

    layers.EnableHeaderPatch(TRUE);
    Bytes patched = image;
    // A patch turns 0xFF into 0xF7, so bit 3 is cleared.
    patched[100] = patched[70002] = 0xF7;
    source.Rewind();
    // Splitting the read at 100 makes the first patched byte the first of a new read. After the
    // next Rewind the same bytes come back unpatched, since the patch holds for one pass.
    EXPECT_TRUE(SameBytes(Joined({Take(source, 100), Take(source, 90000)}), patched));
    source.Rewind();
    EXPECT_TRUE(SameBytes(Take(source, 90000), image));
}

TEST_F(MultiFileSource, NoReadOfAnImageTrackLeavesTheTrack) {
    const auto track = MakeRef<CXDiscImageTrackDataSource>();
    EXPECT_EQ(track->Init(folder.Path("missing").c_str(), 0, 1, {}), E_FILE_OPEN);
    // The range is given by its first and last byte, both included. It covers 65000 to 72055 and
    // so crosses the part boundaries at 70000 and 70100.
    ASSERT_EQ(track->Init(path.c_str(), 65000, 65000 + 3 * 2352 - 1, {.blockSize = 2352}), S_OK);
    Bytes buffer(65536);
    uint32_t read = 0;
    EXPECT_EQ(track->Read(buffer.data(), 1, &read), E_FILE_READ);
    ASSERT_EQ(track->Open(), S_OK);
    EXPECT_TRUE(SameBytes(Take(*track, 9000), Slice(content, 65000, 3 * 2352)));
    // Opening an open track succeeds but does not rewind it, so the read below still finds the
    // end.
    EXPECT_EQ(track->Open(), S_OK);
    EXPECT_TRUE(Take(*track, 1).empty());

    ASSERT_EQ(track->ReadFirst(0, nullptr, nullptr, nullptr), S_OK);
    ASSERT_EQ(track->ReadAt(2, buffer.data(), &read), S_OK);
    EXPECT_TRUE(SameBytes(Slice(buffer, 0, read), Slice(content, 65000 + 2 * 2352, 2352)));
    ASSERT_EQ(track->Seek(SEEK_FROM_LAST_BYTE, 0), S_OK);
    EXPECT_EQ(Take(*track, 2), Slice(content, 65000 + 3 * 2352 - 1, 1));
    // Counting back from the last byte, 7055 reaches the first byte of the track; 7056 would land
    // in front of it.
    EXPECT_EQ(track->Seek(SEEK_FROM_LAST_BYTE, 3 * 2352), E_FAIL);
}

} // namespace
} // namespace tessaly::test
