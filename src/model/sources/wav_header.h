#pragma once

#include "runtime/bytes.h"
#include "tessaly/results.h"

#include <array>
#include <functional>

namespace tessaly {

struct WavHeader {
    /// The format tag; 1 is PCM, also for an extensible format whose every bit is PCM.
    uint32_t format = 1;
    uint32_t sampleRate = 0;
    /// Sample frames: one sample of every channel.
    uint32_t sampleCount = 0;
    uint32_t channels = 0;
    uint32_t bitsPerSample = 0;
    uint64_t dataOffset = 0;
    uint32_t dataSize = 0;
};

/// Fills the whole of `bytes` from an offset; the range always lies inside the file.
using ReadFileRange = std::function<HRESULT(uint64_t offset, ByteSpan bytes)>;

/// Walks the chunks up to the samples. E_FILE_READ when the file ends before them or within them;
/// E_INVALIDARG when no usable format chunk precedes them.
HRESULT ParseWavHeader(uint64_t fileSize, const ReadFileRange& read, WavHeader& header);

inline constexpr uint32_t kWavHeaderSize = 44;

/// Whether the samples are those of CD audio: PCM, 44.1 kHz, two channels of 16 bits (IEC 60908).
bool IsCdAudio(const WavHeader& header);

/// What precedes `dataSize` bytes of CD audio in a WAV file.
std::array<uint8_t, kWavHeaderSize> EncodeWavHeader(uint32_t channels, uint32_t dataSize);

} // namespace tessaly
