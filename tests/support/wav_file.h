#pragma once

#include "support/test_data.h"

namespace tessaly::test {

/// One RIFF chunk, without the pad byte that an odd length calls for.
Bytes RiffChunk(std::string_view identifier, std::span<const uint8_t> content);

/// The content of the "fmt " chunk of CD audio: PCM, two channels, 44,100 Hz, 16 bits.
Bytes CdAudioFormat();

/// A WAV file of CD audio. `before` and `after` are further chunks around the "data" chunk.
Bytes MakeWav(std::span<const uint8_t> samples, const Bytes& before = {}, const Bytes& after = {},
              const Bytes& format = CdAudioFormat());

} // namespace tessaly::test
