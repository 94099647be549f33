// WAV files.

#include "fuzz/fuzz_target.h"

#include "model/sources/wav_header.h"
#include "support/wav_file.h"

namespace tessaly::test {
namespace {

/// Zeros follow `head` up to `fileSize`.
HRESULT ParseWav(ByteView head, uint64_t fileSize, WavHeader& header) {
    const auto read = [=](uint64_t offset, ByteSpan bytes) {
        INVARIANT(offset + bytes.size() <= fileSize);
        std::ranges::fill(bytes, 0);
        StoreBytes(bytes, 0, head.Sub(offset, bytes.size()).Span());
        return S_OK;
    };
    return ParseWavHeader(fileSize, read, header);
}

void CheckWav(ByteView file) {
    WavHeader header;
    if (FAILED(ParseWav(file, file.Size(), header)))
        return;
    INVARIANT(file.Has(header.dataOffset, header.dataSize) && file.Matches(header.dataOffset - 8, "data"));
    INVARIANT(header.channels > 0 && header.bitsPerSample > 0);
    INVARIANT(uint64_t{header.sampleCount} * header.channels * header.bitsPerSample / 8 <= header.dataSize);

    WavHeader copy;
    INVARIANT(SUCCEEDED(
        ParseWav(EncodeWavHeader(header.channels, header.dataSize), kWavHeaderSize + header.dataSize, copy)));
    INVARIANT(copy.channels == header.channels && copy.dataSize == header.dataSize);
}

void Check(ByteView file) {
    CheckWav(file);
}

std::vector<Bytes> Seeds() {
    return {MakeWav(Noise(16)), MakeWav(Noise(8), RiffChunk("LIST", Noise(5)), RiffChunk("cue ", Noise(4)))};
}

} // namespace

const FuzzTarget kMediaFilesTarget = {"media_files", Check, Seeds};

} // namespace tessaly::test
