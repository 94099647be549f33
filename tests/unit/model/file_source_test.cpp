/*
 * Tests the sources that read WAV and ISO files and the one that makes gaps of zeros, mainly at
 * their ends and in the wrong state. The fixture writes a WAV file with 3000 bytes of samples, and
 * another chunk behind them, to a temporary folder. Take reads from an open source and returns
 * just the bytes delivered, expecting S_OK even at the end.
 */
#include "model/sources/file_source.h"

#include "fake_source.h"
#include "model/sources/gap_source.h"
#include "support/wav_file.h"

namespace tessaly::test {
namespace {

Bytes Take(IQVDataSource& source, uint32_t count) {
    Bytes bytes(count, 0xEE);
    EXPECT_EQ(source.Read(bytes.data(), count, &count), S_OK);
    bytes.resize(count);
    return bytes;
}

struct FileSource : testing::Test {
    TempFolder folder;
    Bytes samples = Noise(3000);
    std::string wav = folder.Write("a.wav", MakeWav(samples, {}, RiffChunk("LIST", Noise(5000, 2))));
};

TEST_F(FileSource, ChunksBehindTheSamplesNeverBecomeAudio) {
    const auto track = MakeRef<CXTrack>();
    ASSERT_EQ(track->SetSourceFile(wav.c_str(), BLOCKTYPE_AUDIO, SUBCHANNEL_NONE), S_OK);
    ASSERT_EQ(track->Open(), S_OK);
    Bytes padded = samples;
    // The 3000 bytes reach into a second block, which is filled up with zeros; the third block
    // asked for is not delivered.
    padded.resize(2 * 2352);
    EXPECT_TRUE(SameBytes(ReadFrom(*track, 0, 3).bytes, padded));

    IQVDataSource* source = nullptr;
    track->GetDataSource(&source);
    // Offset 1 is the byte before the last, so two remain; 3000 would lie one before the first.
    EXPECT_EQ(source->Seek(SEEK_FROM_LAST_BYTE, 1), S_OK);
    EXPECT_EQ(Take(*source, 100), Bytes(samples.end() - 2, samples.end()));
    EXPECT_EQ(Take(*source, 100), Bytes());
    EXPECT_EQ(source->Seek(SEEK_FROM_LAST_BYTE, 3000), E_FAIL);
    source->Seek(SEEK_FROM_START, 10);
    source->Seek(SEEK_FROM_POSITION, 5);
    EXPECT_EQ(Take(*source, 1), Bytes{samples[15]});
}

TEST_F(FileSource, ACloneIsClosedAndOfTheSameClass) {
    const auto source = MakeRef<CXWavDataSource>();
    ASSERT_EQ(source->SetFile(wav.c_str(), BLOCKTYPE_AUDIO, SUBCHANNEL_NONE), S_OK);
    ASSERT_EQ(source->Open(), S_OK);
    IQVDataSource* clone = nullptr;
    ASSERT_EQ(source->Clone(&clone), S_OK);
    Ref<IQVDataSource>{clone}; // a passing hold, such as a track takes, must not end it
    EXPECT_EQ(Borrow<IQVAudioAttrInfo>(clone)->GetSampleCount(), 750u);
    EXPECT_EQ(clone->Read(samples.data(), 1, nullptr), E_FILE_READ);
    ASSERT_EQ(clone->Open(), S_OK);
    EXPECT_EQ(Take(*clone, 4000), samples);
    EXPECT_EQ(clone->Release(), 0u);

    EXPECT_EQ(source->Open(), E_FILE_OPEN);
    EXPECT_EQ(source->SetFile("other", BLOCKTYPE_MODE1, SUBCHANNEL_RAW), E_FILE_OPEN);
    // The refused SetFile has still changed the format, 2048 + 96 = 2144, but not the open file.
    EXPECT_EQ(source->GetBlockSize(), 2144u);
    EXPECT_EQ(Take(*source, 4000), samples);
}

TEST_F(FileSource, AFileThatShrankOrVanishedIsAFailure) {
    const std::string path = folder.Write("a.iso", samples);
    const auto source = MakeRef<CXISOFileDataSource>();
    ASSERT_EQ(source->SetFile(path.c_str(), BLOCKTYPE_MODE1, SUBCHANNEL_NONE), S_OK);
    // Shrinks the file between SetFile and Open: the missing byte fails the read instead of
    // shortening it.
    std::filesystem::resize_file(path, 2999);
    ASSERT_EQ(source->Open(), S_OK);
    EXPECT_EQ(source->Read(samples.data(), 3000, nullptr), E_FILE_READ);
    source->Close();
    std::filesystem::remove(path);
    EXPECT_EQ(source->Open(), E_FILE_OPEN);
    EXPECT_EQ(source->Seek(SEEK_FROM_START, 0), E_FILE_READ);
}

TEST(GapSource, GivesZerosUpToItsSizeWithoutMoving) {
    CXForm1GapDataSource gap;
    EXPECT_EQ(gap.Init(0, 2352), E_FAIL);
    ASSERT_EQ(gap.Init(150, 2352), S_OK);
    EXPECT_EQ(gap.Seek(SEEK_FROM_START, 0), E_INVALID_STATE);
    ASSERT_EQ(gap.Open(), S_OK);
    EXPECT_EQ(Take(gap, 2352), Bytes(2352));
    // The gap has 150 * 2352 = 352800 bytes, so 800 remain, but only if the read before left the
    // position at 0.
    gap.Seek(SEEK_FROM_POSITION, 352000);
    EXPECT_EQ(Take(gap, 2352), Bytes(800));
    EXPECT_EQ(Take(gap, 2352), Bytes(800));
    gap.Seek(SEEK_FROM_START, 400000);
    EXPECT_EQ(Take(gap, 2352), Bytes());
}

} // namespace
} // namespace tessaly::test
