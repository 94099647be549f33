/*
 * Runs ParseWavHeader on WAV images built in memory: layouts it must accept, a data length beyond
 * the signed range, and damaged files it must refuse. Parse hands it a reader over the image and
 * fails the test if a read leaves the image. The unsigned-length test supplies its own reader, so
 * a file of more than two gigabytes is claimed without being allocated.
 */
#include "model/sources/wav_header.h"

#include "support/wav_file.h"

namespace tessaly::test {
namespace {

HRESULT Parse(const Bytes& file, WavHeader& header) {
    const auto read = [&](uint64_t offset, ByteSpan bytes) {
        EXPECT_TRUE(ByteView(file).Has(offset, bytes.size()));
        StoreBytes(bytes, 0, ByteView(file).Sub(offset, bytes.size()).Span());
        return S_OK;
    };
    return ParseWavHeader(file.size(), read, header);
}

TEST(WavHeader, FindsTheSamplesBehindOtherChunks) {
    const Bytes odd = RiffChunk("LIST", Noise(5));
    // The same five-byte chunk with and without a trailing zero: the samples must be found behind
    // both.
    Bytes padded = odd;
    padded.push_back(0);
    const Bytes longFormat = RiffChunk("fmt ", Hex("0100 0200 44AC0000 10B10200 0400 1000 0000"));
    for (const Bytes& before : {Bytes(), odd, padded, longFormat, RiffChunk("JUNK", Noise(40000))}) {
        WavHeader header;
        ASSERT_EQ(Parse(MakeWav(Noise(400), before, odd), header), S_OK) << before.size();
        // 44 is the size of the plain header. The 400 data bytes at two channels of 16 bits, four
        // bytes a sample, give the count of 100.
        EXPECT_EQ(header.dataOffset, 44 + before.size());
        EXPECT_EQ(std::tie(header.dataSize, header.sampleCount, header.sampleRate, header.channels,
                           header.bitsPerSample),
                  std::tuple(400u, 100u, 44100u, 2u, 16u));
    }
}

TEST(WavHeader, TakesTheDataLengthAsUnsigned) {
    Bytes head = MakeWav({});
    // Offset 40 holds the data length. 0x90000000 would be negative as a signed 32-bit number;
    // divided by four it gives 0x24000000.
    StoreLe32(head, 40, 0x90000000);
    const auto read = [&](uint64_t, ByteSpan bytes) {
        StoreBytes(bytes, 0, head);
        return S_OK;
    };
    WavHeader header;
    ASSERT_EQ(ParseWavHeader(44 + 0x90000000ull, read, header), S_OK);
    EXPECT_EQ(header.sampleCount, 0x24000000u);
}

TEST(WavHeader, RefusesDamagedFiles) {
    const Bytes good = MakeWav(Noise(8));
    WavHeader header;
    for (size_t size = 0; size < good.size(); ++size)
        EXPECT_EQ(Parse(Bytes(good.data(), good.data() + size), header), E_FILE_READ) << size;
    // The format chunk's identifier and length, the channels, the bits of a sample.
    for (const size_t offset : {12u, 16u, 22u, 34u}) {
        Bytes file = good;
        file[offset] = 0;
        EXPECT_EQ(Parse(file, header), E_INVALIDARG) << offset;
    }
}

} // namespace
} // namespace tessaly::test
