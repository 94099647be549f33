/*
 * Finds the samples in a WAV file and builds the header for a new one. ParseWavHeader walks the
 * chunks through a FileWindow, fills the WavHeader when it passes the fmt chunk and stops at the
 * data chunk, where AcceptSamples checks the result. A data chunk that comes before any fmt chunk
 * fails, because the frame size is then still zero. EncodeWavHeader works independently of the
 * parser.
 */
#include "model/sources/wav_header.h"

#include "runtime/error.h"

#include <algorithm>
#include <vector>

namespace tessaly {
namespace {

constexpr size_t kChunkHeaderSize = 8;
constexpr size_t kChunkLengthOffset = 4;
constexpr size_t kFormTypeSize = 4;
constexpr size_t kFormatSize = 16;
// These field offsets count from the chunk's content, after its eight-byte header.
constexpr size_t kChannelsOffset = 2;
constexpr size_t kSampleRateOffset = 4;
constexpr size_t kByteRateOffset = 8;
constexpr size_t kFrameSizeOffset = 12;
constexpr size_t kBitsPerSampleOffset = 14;
constexpr size_t kExtensibleFormatSize = 40;
constexpr size_t kValidBitsOffset = 18;
constexpr size_t kSubFormatOffset = 24;

constexpr uint32_t kPcm = 1;
constexpr uint32_t kExtensible = 0xFFFE;
// The PCM sub-format {00000001-0000-0010-8000-00AA00389B71}, as the fmt chunk stores it.
constexpr std::array<uint8_t, 16> kPcmSubFormat = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                                   0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
constexpr uint32_t kCdSampleRate = 44100;
constexpr uint32_t kCdChannels = 2;
constexpr uint32_t kCdBitsPerSample = 16;

/// Serves small reads from one piece of the file, so that many tiny chunks cost few file reads.
class FileWindow {
public:
    FileWindow(uint64_t fileSize, const ReadFileRange& read) : m_fileSize(fileSize), m_read(read) {}

    /// The view lasts until the next call.
    HRESULT View(uint64_t offset, size_t count, ByteView& view) {
        if (offset + count > m_fileSize)
            return Fail(E_FILE_READ);
        // Loads a new window starting at the requested offset unless the whole range is already
        // held. After a load at 0, the window ends at 16384, so 8 bytes at 16380 cause a new read.
        // A request must not exceed kSize, or the window would be too short for it.
        if (offset < m_start || offset + count > m_start + m_bytes.size()) {
            m_start = offset;
            m_bytes.resize(std::min(kSize, m_fileSize - offset));
            RETURN_IF_FAILED(m_read(offset, m_bytes));
        }
        view = ByteView(m_bytes).Sub(offset - m_start, count);
        return S_OK;
    }

private:
    static constexpr uint64_t kSize = 16384;

    uint64_t m_fileSize;
    // Held by reference, so the callback must outlive the window.
    const ReadFileRange& m_read;
    uint64_t m_start = 0;
    std::vector<uint8_t> m_bytes;
};

// An extensible format is PCM when its extension is whole, names the PCM sub-format and fills
// every bit of each sample; any other stays extensible, which no CD records.
HRESULT ReadExtension(FileWindow& file, uint64_t offset, uint32_t length, WavHeader& header) {
    // A short extension is not an error: the format stays extensible, the walk goes on and
    // IsCdAudio later says no.
    if (length < kExtensibleFormatSize)
        return S_OK;
    ByteView format;
    RETURN_IF_FAILED(file.View(offset, kExtensibleFormatSize, format));
    const ConstByteSpan subFormat = format.Sub(kSubFormatOffset, kPcmSubFormat.size()).Span();
    // Samples of 24 valid bits stored in 32 fail this comparison and stay extensible.
    if (std::ranges::equal(subFormat, kPcmSubFormat) && format.Le16(kValidBitsOffset) == header.bitsPerSample)
        header.format = kPcm;
    return S_OK;
}

HRESULT ReadFormat(FileWindow& file, uint64_t offset, uint32_t length, WavHeader& header) {
    if (length < kFormatSize)
        return Fail(E_INVALIDARG);
    ByteView format;
    RETURN_IF_FAILED(file.View(offset, kFormatSize, format));
    header.format = format.Le16(0);
    header.channels = format.Le16(kChannelsOffset);
    header.sampleRate = format.Le32(kSampleRateOffset);
    header.bitsPerSample = format.Le16(kBitsPerSampleOffset);
    // All fields are copied out before this call, because ReadExtension asks for another view and
    // that may refill the window under the current one.
    return header.format == kExtensible ? ReadExtension(file, offset, length, header) : S_OK;
}

// RIFF pads a chunk of odd length with a zero, but not every writer does. No identifier starts
// with a zero, so both kinds of file can be read.
HRESULT SkipChunk(FileWindow& file, uint32_t length, uint64_t& offset) {
    // A chunk of length 5 with content at 100 ends at 105; a zero there moves the next header to
    // 106, anything else leaves it at 105.
    offset += length;
    if (length % 2 != 0) {
        ByteView pad;
        RETURN_IF_FAILED(file.View(offset, 1, pad));
        if (pad.U8(0) == 0)
            ++offset;
    }
    return S_OK;
}

HRESULT AcceptSamples(uint64_t fileSize, uint64_t offset, uint32_t length, WavHeader& header) {
    // Bits are rounded up to whole bytes per sample: two channels of 16 bits make 4 bytes, and two
    // of 12 bits also make 4.
    const uint64_t frameSize = header.channels * DivideRoundingUp(header.bitsPerSample, 8);
    if (frameSize == 0)
        return Fail(E_INVALIDARG);
    if (offset + length > fileSize)
        return Fail(E_FILE_READ);
    header.dataOffset = offset;
    header.dataSize = length;
    // A partial frame at the end is not counted, though dataSize keeps it: 10 bytes in frames of 4
    // give 2 samples.
    header.sampleCount = static_cast<uint32_t>(length / frameSize);
    return S_OK;
}

} // namespace

HRESULT ParseWavHeader(uint64_t fileSize, const ReadFileRange& read, WavHeader& header) {
    header = {};
    FileWindow file(fileSize, read);
    for (uint64_t offset = 0;;) {
        ByteView chunk;
        RETURN_IF_FAILED(file.View(offset, kChunkHeaderSize, chunk));
        offset += kChunkHeaderSize;
        const uint32_t length = chunk.Le32(kChunkLengthOffset);
        if (chunk.Matches(0, "data"))
            return AcceptSamples(fileSize, offset, length, header);
        // RIFF encloses the other chunks, so the walk steps into it past the form type instead of
        // skipping it. Its length is not used and the form type is not checked.
        if (chunk.Matches(0, "RIFF")) {
            offset += kFormTypeSize;
            continue;
        }
        if (chunk.Matches(0, "fmt "))
            RETURN_IF_FAILED(ReadFormat(file, offset, length, header));
        // Also runs after a fmt chunk, and moves by the chunk's stated length, not by the bytes
        // ReadFormat looked at.
        RETURN_IF_FAILED(SkipChunk(file, length, offset));
    }
}

bool IsCdAudio(const WavHeader& header) {
    return header.format == kPcm && header.sampleRate == kCdSampleRate && header.channels == kCdChannels &&
           header.bitsPerSample == kCdBitsPerSample;
}

// Only the channel count and data size vary; the rate and sample width are those of a CD. Two
// channels give a frame of 4 bytes and a byte rate of 176400.
std::array<uint8_t, kWavHeaderSize> EncodeWavHeader(uint32_t channels, uint32_t dataSize) {
    const uint32_t frameSize = channels * kCdBitsPerSample / 8;

    std::array<uint8_t, kWavHeaderSize> header = {};
    // Returns the space after the chunk header, so that later offsets count from the chunk's
    // content.
    const auto beginChunk = [](ByteSpan at, std::string_view identifier, size_t length) {
        StoreBytes(at, 0, AsBytes(identifier));
        StoreLe32(at, kChunkLengthOffset, static_cast<uint32_t>(length));
        return at.subspan(kChunkHeaderSize);
    };
    // The RIFF length leaves out its own eight-byte header: 1000 bytes of data give 1036.
    const ByteSpan form = beginChunk(header, "RIFF", kWavHeaderSize - kChunkHeaderSize + dataSize);
    StoreBytes(form, 0, AsBytes("WAVE"));
    const ByteSpan format = beginChunk(form.subspan(kFormTypeSize), "fmt ", kFormatSize);
    StoreLe16(format, 0, kPcm);
    StoreLe16(format, kChannelsOffset, channels);
    StoreLe32(format, kSampleRateOffset, kCdSampleRate);
    StoreLe32(format, kByteRateOffset, kCdSampleRate * frameSize);
    StoreLe16(format, kFrameSizeOffset, frameSize);
    StoreLe16(format, kBitsPerSampleOffset, kCdBitsPerSample);
    beginChunk(format.subspan(kFormatSize), "data", dataSize);
    return header;
}

} // namespace tessaly
