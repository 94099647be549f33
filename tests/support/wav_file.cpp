/*
 * Builds WAV files in memory by nesting: MakeWav strings chunks together after the form type and
 * wraps the whole as one more chunk.
 */
#include "support/wav_file.h"

namespace tessaly::test {

Bytes RiffChunk(std::string_view identifier, std::span<const uint8_t> content) {
    Bytes chunk(identifier.begin(), identifier.end());
    // The length is little-endian and leaves out the chunk's own header: 300 bytes of content give
    // 2C 01 00 00.
    for (int shift = 0; shift < 32; shift += 8)
        chunk.push_back(static_cast<uint8_t>(content.size() >> shift));
    chunk.insert(chunk.end(), content.begin(), content.end());
    return chunk;
}

Bytes CdAudioFormat() {
    // PCM, two channels, 44,100 Hz, 176,400 bytes a second, 4 bytes a frame, 16 bits.
    return Hex("0100 0200 44AC0000 10B10200 0400 1000");
}

Bytes MakeWav(std::span<const uint8_t> samples, const Bytes& before, const Bytes& after,
              const Bytes& format) {
    Bytes form = {'W', 'A', 'V', 'E'};
    // Extra chunks that are left out are empty vectors and add no bytes.
    for (const Bytes& chunk : {RiffChunk("fmt ", format), before, RiffChunk("data", samples), after})
        form.insert(form.end(), chunk.begin(), chunk.end());
    return RiffChunk("RIFF", form);
}

} // namespace tessaly::test
