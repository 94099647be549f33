/*
 * Checks copying a track source to a stream, to a file handle and to a wave file. A fake source
 * delivers its content in pieces or breaks off as told, and a writer in memory takes the output
 * and can run full, so the tests can fail either end of the copy. They check the form of the
 * blocks written, the error that comes out, the progress reported and that the source is closed
 * again afterwards.
 */
#include "model/output/source_copy.h"

#include "fake_source.h"
#include "model/output/file_writer.h"
#include "runtime/win32_file.h"
#include "support/callbacks.h"
#include "support/image_files.h"

#include <gmock/gmock.h>

namespace tessaly::test {
namespace {

/// A file in memory on a disk that can fill up.
struct MemoryWriter final : CXFileWriter {
    Bytes bytes;
    size_t room = SIZE_MAX;

    // A full disk shows as success with a smaller count, so the copy has to compare counts. The
    // room includes what is already held and must not be set below bytes.size(), since the
    // subtraction is unsigned.
    HRESULT Write(const uint8_t* buffer, uint32_t count, uint32_t* written) override {
        *written = static_cast<uint32_t>(std::min<size_t>(count, room - bytes.size()));
        bytes.insert(bytes.end(), buffer, buffer + *written);
        return S_OK;
    }
};

class SourceCopy : public testing::Test {
protected:
    SourceCopy() { source->content = Noise(100 * 2352); }

    const Ref<FakeSource> source = MakeRef<FakeSource>();
    MemoryWriter writer;
    ProgressRecord progress;
    TempFolder folder;
};

TEST_F(SourceCopy, BlocksTakeTheFormAskedFor) {
    const Bytes data = Noise(33 * 2048);
    const Bytes ragged = Noise(32 * 2048 + 100);
    const Bytes sector = Noise(2352);
    const Bytes sub = Noise(96, 2);
    const struct {
        const char* what;
        uint32_t blockType, blockSize, subChannelType;
        Bytes content, own, sectors;
    } cases[] = {
        {"mode 1", 2, 2048, 0, data, data, InSectors(data, 2048, 16)},
        {"partial block", 4, 2048, 0, ragged, Joined({ragged, Bytes(1948)}), InSectors(ragged, 2048, 24)},
        {"whole form 2", 5, 2352, 0, sector, Slice(sector, 24, 2324), sector},
        {"mixed form", 6, 2332, 0, Noise(2332), Noise(2332), InSectors(Noise(2332), 2332, 16)},
        {"audio with sub-channel", 0, 2448, 2, Joined({sector, sub}), Joined({sector, sub}), sector},
        {"whole mode 1 with sub-channel", 2, 2448, 1, Joined({sector, sub}),
         Joined({Slice(sector, 16, 2048), sub}), sector},
        {"empty", 2, 2048, 0, {}, {}, {}},
    };
    // No read ends on a block boundary by itself now, so the copy has to collect whole blocks from
    // several reads.
    source->mostPerRead = 1000;
    for (const auto& row : cases) {
        source->blockType = row.blockType;
        source->blockSize = row.blockSize;
        source->subChannelType = row.subChannelType;
        source->content = row.content;
        for (const BlockForm form : {BlockForm::Own, BlockForm::Sector}) {
            writer.bytes.clear();
            EXPECT_EQ(CopySourceToStreamBuffered(&writer, source.Get(), {}, form), S_OK) << row.what;
            EXPECT_TRUE(SameBytes(writer.bytes, form == BlockForm::Own ? row.own : row.sectors)) << row.what;
        }
    }
}

TEST_F(SourceCopy, WhatCannotBeCopiedWholeFailsAndClosesTheSource) {
    const auto copy = [this] {
        writer.bytes.clear();
        const HRESULT result = CopySourceToStream(&writer, source.Get(), {}, BlockForm::Sector);
        EXPECT_FALSE(source->open);
        return result;
    };
    writer.room = source->content.size() - 1;
    EXPECT_EQ(copy(), E_FILE_WRITE);
    // The source ends one block early without an error of its own, which becomes E_FILE_READ. Once
    // it reports an error, that one is passed on unchanged.
    source->breaksAt = 99 * 2352;
    EXPECT_EQ(copy(), E_FILE_READ);
    source->resultAtBreak = E_READ_FAILED;
    EXPECT_EQ(copy(), E_READ_FAILED);
    // The break is still set, so E_BLOCK_SIZE also shows that the size is checked before reading
    // gets that far.
    for (const uint32_t blockSize : {0, 2048, 70000}) {
        source->blockSize = blockSize;
        EXPECT_EQ(copy(), E_BLOCK_SIZE);
    }
}

TEST_F(SourceCopy, FilesThatRefuseAWriteFailTheCopy) {
    const std::string path = folder.Write("read-only", "x");
    CXWin32File file;
    ASSERT_EQ(file.OpenRead(path), S_OK);
    // The handle was opened for reading, so the write behind it fails, and that failure has to
    // reach the result of the copy.
    WriteBehind output(file.Handle());
    EXPECT_EQ(CopySourceToFile(output, source.Get(), {}, BlockForm::Own), E_FILE_WRITE);
    EXPECT_EQ(WriteWaveFile(path.c_str(), 2, source.Get(), {}), E_FILE_CREATE);
}

TEST_F(SourceCopy, ProgressCountsChunksAndCanCancel) {
    progress.CancelFrom(30);
    // 100 blocks in chunks of 27 make 4 chunks, and the span of 40 gives 10 percent to each,
    // starting at 10. The cancel is noticed at the third report, when three chunks are already
    // written.
    EXPECT_EQ(CopySourceToStream(&writer, source.Get(), {&progress, 10, 40.0}, BlockForm::Own), E_ABORT);
    EXPECT_THAT(progress.Percents(), testing::ElementsAre(10, 20, 30));
    EXPECT_EQ(writer.bytes.size(), 3 * 27 * 2352);
    EXPECT_FALSE(source->open);
}

TEST_F(SourceCopy, AWaveFileHoldsExactlyTheSamples) {
    // 0x10008 is not a multiple of 2352, so padding of the last block would show. The RIFF size is
    // 36 more, 0x1002C. With 4 channels of 16 bits a frame has 8 bytes and a second 44100 * 8 =
    // 352,800.
    source->content = Noise(0x10008);
    ASSERT_EQ(WriteWaveFile(folder.Path("a.wav").c_str(), 4, source.Get(), {}), S_OK);
    const Bytes header =
        Hex("52494646 2C000100 57415645 666D7420 10000000 0100 0400 44AC0000 20620500 0800 1000"
            "64617461 08000100");
    EXPECT_TRUE(SameBytes(LoadFile(folder.Path("a.wav")), Joined({header, source->content})));
}

} // namespace
} // namespace tessaly::test
