/*
 * Tests the writers for single files, for title parts of limited size and for split images, and
 * the helpers for length-prefixed items. A typical test writes through StreamWriteChecked, closes
 * the writer and compares the files on disk; split images are read back through
 * CPriMultiFileSource, which needs the .000 description that Close completes. TinyFat sets the
 * part limit to 1000 bytes, so a few kilobytes are enough to split an image. Queue hands blocks to
 * the writer thread, whose failure is reported by Close.
 */
#include "model/images/multi_file_source.h"
#include "model/output/checked_io.h"
#include "model/output/split_writers.h"
#include "support/image_files.h"
#include "support/library.h"

#include <gmock/gmock.h>

namespace tessaly::test {
namespace {

using testing::ElementsAre;

class FileWriter : public testing::Test {
protected:
    /// Every Wine volume calls itself NTFS.
    static std::optional<uint64_t> TinyFat(const std::string&) { return 1000; }

    Bytes ReadSet() const {
        CPriMultiFileSource set;
        EXPECT_EQ(set.Open(IMAGEMODE_AS_IS, path), S_OK);
        Bytes bytes(set.Size());
        EXPECT_EQ(set.ReadAll(bytes), S_OK);
        return bytes;
    }

    std::string Entry(const char* key) const {
        char text[MAX_PATH] = {};
        // A missing key or file gives an empty string.
        GetPrivateProfileStringA("OrvaneMultipleFile", key, "", text, sizeof text, (path + ".000").c_str());
        return text;
    }

    static HRESULT Queue(IAsyncFileWriter& writer, const Bytes& blocks) {
        OwnedRecord record;
        RETURN_IF_FAILED(writer.GetEmptyBlock(record));
        StoreBytes(record->data.Span(), 0, blocks);
        // Counts whole blocks, so the bytes must be a multiple of 2048.
        record->count = static_cast<int32_t>(blocks.size() / 2048);
        return writer.QueueBlock(std::move(record));
    }

    // Must be declared before path, which is built from it.
    TempFolder folder;
    const std::string path = folder.Path("a.ixb");
    const Bytes content = Noise(3 * 2048);
};

TEST_F(FileWriter, AppendsSeeksAndReadsBackInBothModes) {
    for (const bool overlapped : {false, true}) {
        folder.Write("a.ixb", Slice(content, 0, 2048));
        CXFileWriter writer;
        EXPECT_EQ(StreamWriteChecked(content, &writer), E_FILE_WRITE);
        ASSERT_EQ(writer.Open(path, true, 2048, GENERIC_WRITE, overlapped), S_OK);
        uint32_t blocks = 0;
        ASSERT_EQ(writer.WriteBlocks(&content[2048], 2, &blocks), S_OK);
        uint64_t position = 0;
        writer.GetBlockPosition(&position);
        // Counts from the start of the file: one block was there and two were appended.
        EXPECT_EQ(position, 3);

        Bytes back(3 * 2048);
        ASSERT_EQ(writer.SeekBlock(1), S_OK);
        // Asks for three blocks where two are left; the short read succeeds, as does the empty one
        // after it.
        ASSERT_EQ(writer.ReadBlocks(back.data(), 3, &blocks), S_OK);
        EXPECT_TRUE(SameBytes(Slice(back, 0, blocks * 2048), Slice(content, 2048, 4096)));
        EXPECT_EQ(writer.ReadBlocks(back.data(), 1, &blocks), S_OK);
        EXPECT_EQ(blocks, 0);
        ASSERT_EQ(writer.Close(), S_OK);
        EXPECT_TRUE(SameBytes(LoadFile(path), content));
    }
}

TEST_F(FileWriter, TitlePartsFillUpToNine) {
    std::filesystem::create_directory(folder.Path("AUDIO_TS"));
    CXVOBMultiFileWriter writer;
    EXPECT_EQ(StreamWriteChecked(content, &writer), E_INVALID_STATE);
    ASSERT_EQ(writer.OpenSet(3, folder.Path(), false, TitleKind::Aob, 100, false), S_OK);
    // Fills two parts exactly, and no empty third one may appear.
    ASSERT_EQ(StreamWriteChecked(Bytes(200), &writer), S_OK);
    EXPECT_THAT(FilesIn(folder.Path("AUDIO_TS")), ElementsAre("ATS_03_1.AOB", "ATS_03_2.AOB"));
    ASSERT_EQ(writer.Close(), S_OK);

    ASSERT_EQ(writer.OpenSet(3, folder.Path(), true, TitleKind::Aob, 100, true), S_OK);
    uint64_t position = 0;
    writer.GetPosition(&position);
    EXPECT_EQ(position, 200);
    ASSERT_EQ(StreamWriteChecked(Bytes(50), &writer), S_OK);
    ASSERT_EQ(writer.SetPosition(90), S_OK);
    uint32_t written = 0;
    // Nine parts of 100 bytes end at 900, so from 90 on 810 bytes fit. The write keeps those and
    // then fails.
    EXPECT_EQ(writer.Write(&content[90], 1000, &written), E_TOO_MANY_PARTS);
    EXPECT_EQ(written, 810);
    writer.Close();
    EXPECT_EQ(LoadFile(folder.Path("AUDIO_TS\\ATS_03_1.AOB")), Joined({Bytes(90), Slice(content, 90, 10)}));
    EXPECT_EQ(LoadFile(folder.Path("AUDIO_TS\\ATS_03_3.AOB")), Slice(content, 200, 100));
    EXPECT_EQ(LoadFile(folder.Path("AUDIO_TS\\ATS_03_9.AOB")), Slice(content, 800, 100));
}

TEST_F(FileWriter, TheFileSystemDecidesWhereAnImageIsSplit) {
    // The name is matched without regard to case, and no value means that there is no limit to
    // split at.
    EXPECT_EQ(PartLimitOfFileSystem("fat32"), 4ull * 1024 * 1024 * 1024 - 1024);
    EXPECT_EQ(PartLimitOfFileSystem("FAT"), 2ull * 1024 * 1024 * 1024 - 1024);
    EXPECT_EQ(PartLimitOfFileSystem("exFAT"), std::nullopt);

    CXDiscImageMultiFileWriter writer;
    EXPECT_EQ(writer.OpenSet("relative.ixb", false, false), E_FAIL);
    // Leaves an earlier set under the same name; if its .000 file stayed, ReadSet would follow
    // that instead of the new image.
    WriteSet(folder, "a.ixb", content, {10, 10});
    ASSERT_EQ(writer.OpenSet(path, false, true), S_OK);
    ASSERT_EQ(StreamWriteChecked(content, &writer), S_OK);
    ASSERT_EQ(writer.Close(), S_OK);
    EXPECT_TRUE(SameBytes(ReadSet(), content)) << "the description of the earlier image must go";
}

TEST_F(FileWriter, ASplitImageIsDescribedAsWindowsWouldAndCanBeContinued) {
    {
        // Fills one part of 1000 bytes exactly, so there is nothing to describe yet. This writer
        // goes out of scope without a Close.
        CXDiscImageMultiFileWriter writer(TinyFat);
        ASSERT_EQ(writer.OpenSet(path, false, false), S_OK);
        ASSERT_EQ(StreamWriteChecked(Slice(content, 0, 1000), &writer), S_OK);
    }
    EXPECT_THAT(FilesIn(folder.Path()), ElementsAre("a.ixb"));

    CXDiscImageMultiFileWriter writer(TinyFat);
    ASSERT_EQ(writer.OpenSet(path, true, false), S_OK);
    // With the 1000 bytes already there, these make parts of 1000, 1000 and 500.
    ASSERT_EQ(StreamWriteChecked(Slice(content, 1000, 1500), &writer), S_OK);
    // Until Close has completed the description, the set does not count as valid.
    EXPECT_FALSE(CPriMultiFileSource::CheckFileSet(path));
    ASSERT_EQ(writer.Close(), S_OK);
    EXPECT_TRUE(SameBytes(ReadSet(), Slice(content, 0, 2500)));

    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_THAT((std::array{Entry("TOTALFILE"), Entry("FILE_000_SIZE"), Entry("FILE_002_NAME"),
                            Entry("FILE_002_SIZE")}),
                ElementsAre("3", "1000", "a.ixb.002", "500"));
    FILETIME described = {};
    WIN32_FILE_ATTRIBUTE_DATA actual = {};
    // The recorded time must equal the part's last write time, so it has to be taken once nothing
    // more is written to that part.
    ASSERT_TRUE(GetPrivateProfileStructA("OrvaneMultipleFile", "FILE_002_TIME", &described, sizeof described,
                                         (path + ".000").c_str()));
    ASSERT_TRUE(GetFileAttributesExA((path + ".002").c_str(), GetFileExInfoStandard, &actual));
    EXPECT_EQ(CompareFileTime(&described, &actual.ftLastWriteTime), 0);
}

TEST_F(FileWriter, CloseReportsADescriptionThatCannotBeCompleted) {
    CXDiscImageMultiFileWriter writer(TinyFat);
    ASSERT_EQ(writer.OpenSet(path, false, false), S_OK);
    ASSERT_EQ(StreamWriteChecked(content, &writer), S_OK);
    CXWin32File obstacle;
    // Holds the description open so that Close cannot finish it. That this succeeds also shows
    // that the file exists before Close.
    ASSERT_EQ(obstacle.OpenRead(path + ".000"), S_OK);
    EXPECT_EQ(writer.Close(), E_FILE_WRITE);
    EXPECT_FALSE(CPriMultiFileSource::CheckFileSet(path));
}

TEST_F(FileWriter, APartOrADescriptionThatCannotBeFlushedFailsTheWrite) {
    // The build links the first part of set a and the description of set b to a device that takes every
    // write and fails the flush, as a share that writes behind may.
    const std::optional<std::string> run = DeviceFolder();
    if (!run)
        GTEST_SKIP() << "the run has no devices";
    const std::string devices = *run + "split\\";
    const std::string lost = devices + "a.ixb";
    CXDiscImageMultiFileWriter writer(TinyFat);
    ASSERT_EQ(writer.OpenSet(lost, false, true), S_OK);
    // The 6144 bytes need a second part. The first is closed before that is created, so the failed
    // flush leaves no .001 behind.
    EXPECT_EQ(StreamWriteChecked(content, &writer), E_FILE_WRITE) << "the part's close is checked";
    EXPECT_FALSE(std::filesystem::exists(lost + ".001"));

    const std::string undescribed = devices + "b.ixb";
    CXDiscImageMultiFileWriter other(TinyFat);
    const HRESULT opened = other.OpenSet(undescribed, false, true);
    // The failure may come from the open or from the write; either is accepted.
    EXPECT_EQ(SUCCEEDED(opened) ? StreamWriteChecked(content, &other) : opened, E_FILE_WRITE)
        << "the description's close is checked";
    other.Close();
}

TEST_F(FileWriter, QueuedBlocksAreWrittenInOrderAcrossRestarts) {
    CXFileWriter writer;
    ASSERT_EQ(writer.Open(path, false, 2048, GENERIC_WRITE, true), S_OK);
    const Bytes blocks = Noise(1400 * 2048);
    for (size_t block = 0; block < 1400; ++block) {
        // Restarts at blocks 0 and 700, so the first stop comes before any start and must succeed
        // too. Blocks may still be queued at the end, and Close has to write them.
        if (block % 700 == 0) {
            ASSERT_EQ(writer.StopAsyncWrite(), S_OK);
            ASSERT_EQ(writer.StartAsyncWrite(), S_OK);
        }
        ASSERT_EQ(Queue(writer, Slice(blocks, block * 2048, 2048)), S_OK);
    }
    ASSERT_EQ(writer.Close(), S_OK);
    EXPECT_TRUE(SameBytes(LoadFile(path), blocks));
}

TEST_F(FileWriter, AFailureOfTheWriterThreadIsReported) {
    CXFileWriter writer;
    // Opened for reading only, so the write fails on the thread. Queueing the blocks still gives
    // S_OK, which leaves Close to report the failure.
    ASSERT_EQ(writer.Open(folder.Write("read-only", content), false, 2048, GENERIC_READ, false), S_OK);
    ASSERT_EQ(writer.StartAsyncWrite(), S_OK);
    EXPECT_EQ(writer.QueueBlock(nullptr), E_INVALIDARG);
    ASSERT_EQ(Queue(writer, content), S_OK);
    EXPECT_EQ(writer.Close(), E_FILE_WRITE);
}

TEST_F(FileWriter, ItemsCarryTheirLengthAndMustFitTheirBuffer) {
    CXFileWriter writer;
    ASSERT_EQ(writer.Open(path, false, 2048, GENERIC_WRITE, false), S_OK);
    for (const char* item : {"4142", "", "4344454647"})
        ASSERT_EQ(StreamWriteLengthPrefixedItem(Hex(item), &writer), S_OK);
    writer.Close();
    // A length is four bytes, low byte first; an empty item is its length alone.
    EXPECT_EQ(LoadFile(path), Hex("02000000 4142 00000000 05000000 4344454647"));

    // The three readers take buffer, target and length in the same order, so one body serves them
    // all.
    const auto check = [](auto readItem, auto target) {
        Bytes buffer(4);
        uint32_t length = 0;
        EXPECT_EQ(readItem(buffer, target, length), S_OK);
        EXPECT_EQ(Slice(buffer, 0, length), Hex("4142"));
        EXPECT_EQ(readItem(buffer, target, length), S_OK);
        // Zero only if the length is 0 and the 0x41 of the first item is gone from the buffer.
        EXPECT_EQ(length + buffer[0], 0);
        // The third item's five bytes do not fit the buffer of four.
        EXPECT_EQ(readItem(buffer, target, length), E_IMAGE_INVALID);
    };
    CPriMultiFileSource set;
    CXWin32File file;
    ASSERT_EQ(set.Open(IMAGEMODE_AS_IS, path), S_OK);
    ASSERT_EQ(file.OpenRead(path), S_OK);
    const Owned<std::FILE*, std::fclose> stream(std::fopen(path.c_str(), "rb"));
    check(StreamReadLengthPrefixedItem, &set);
    check(ReadLengthPrefixedItem, file.Handle());
    check(FReadLengthPrefixedItem, stream.get());
}

} // namespace
} // namespace tessaly::test
