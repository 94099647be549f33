// WAV and BMP files, and the captions of a menu.

#include "fuzz/fuzz_target.h"

#include "coclasses/authoring/bmp.h"
#include "coclasses/authoring/menu_layout.h"
#include "model/sources/wav_header.h"
#include "support/image_files.h"
#include "support/wav_file.h"

namespace tessaly::test {
namespace {

/// Zeros follow `head` up to `fileSize`.
HRESULT ParseWav(ByteView head, uint64_t fileSize, WavHeader& header) {
    const auto read = [=](uint64_t offset, ByteSpan bytes) {
        // Catches a parser that asks for bytes beyond the size it was given. Bytes that lie inside
        // the file but behind `head` read as zeros.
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
    // The eight bytes before the samples are the chunk's header, a name of four and a size of
    // four.
    INVARIANT(file.Has(header.dataOffset, header.dataSize) && file.Matches(header.dataOffset - 8, "data"));
    INVARIANT(header.channels > 0 && header.bitsPerSample > 0);
    // Ten bytes of data at two channels of 16 bits allow two samples, which take 8 bytes; a third
    // would need 12.
    INVARIANT(uint64_t{header.sampleCount} * header.channels * header.bitsPerSample / 8 <= header.dataSize);

    WavHeader copy;
    // The samples themselves are not supplied, so even a huge data size costs no memory.
    INVARIANT(SUCCEEDED(
        ParseWav(EncodeWavHeader(header.channels, header.dataSize), kWavHeaderSize + header.dataSize, copy)));
    INVARIANT(copy.channels == header.channels && copy.dataSize == header.dataSize);
}

/// A photo is scaled and pasted into a frame. Two unused bytes of its file tell to what size and place.
void CheckPixels(const PictureView& photo, ByteView choices) {
    // Four bits and one give 1 to 16 pixels each way.
    const PictureSize size{1 + choices.Bits(0, 0, 4), 1 + choices.Bits(0, 4, 4)};
    Picture scaled;
    const ByteSpan pixels = scaled.Prepare(size);
    ScalePicture(photo, size, pixels);
    INVARIANT(std::ranges::equal(pixels.first(kPixelSize), photo.pixels.first(kPixelSize)));
    INVARIANT(std::ranges::max(pixels) <= std::ranges::max(photo.pixels));
    // Places run from -4 to 11, so the photo can stick out of the frame on every side.
    scaled.Paste(photo, photo.size.height, choices.Bits(1, 0, 4) - 4, choices.Bits(1, 4, 4) - 4);
}

void CheckBmp(ByteView file) {
    constexpr size_t kReservedAt = 6;
    // The headers are first judged with no limit on the file size. The real size comes in below,
    // where it may only decide whether the pixels are all there.
    const BmpLayout claimed = DecodeBmpHeaders(file, UINT64_MAX);
    if (claimed.status != BmpStatus::Usable)
        return;
    const auto [width, height] = claimed.size;
    // Keeps three bytes for each pixel within a signed 32-bit number.
    INVARIANT(width > 0 && height > 0 && int64_t{width} * height <= INT32_MAX / 3);
    const BmpLayout copy = DecodeBmpHeaders(EncodeBmpHeaders(claimed.size), UINT64_MAX);
    INVARIANT(copy.status == BmpStatus::Usable && copy.size.width == width && copy.size.height == height);

    // Rows are padded to a multiple of four: a width of 3 takes 9 bytes, stored as 12, and two
    // rows make the 24 bytes of the seed.
    const size_t bytes = (size_t{3} * width + 3) / 4 * 4 * height;
    const bool usable = DecodeBmpHeaders(file, file.Size()).status == BmpStatus::Usable;
    INVARIANT(usable == file.Has(claimed.dataOffset, bytes));
    if (usable)
        CheckPixels({claimed.size, file.Sub(claimed.dataOffset, bytes).Span()}, file.Sub(kReservedAt));
}

// Wrapping may turn spaces into line breaks or drop them, so captions are compared without either.
std::string WithoutSpacing(std::string text) {
    std::erase_if(text, [](char letter) { return letter == ' ' || letter == '\n'; });
    return text;
}

// Gives the length of the character that begins with this byte.
size_t HighBitLeads(char byte) {
    return (static_cast<uint8_t>(byte) & 0x80) != 0 ? 2 : 1;
}

size_t NoLeads(char /*byte*/) {
    return 1;
}

/// The first byte is the width of a line in bytes; with its top bit set, every byte with its top bit
/// set begins a character of two.
void CheckCaption(ByteView input) {
    const bool doubleBytes = (input.U8(0) & 0x80) != 0;
    const size_t width = input.U8(0) & 0x7F;
    const std::string caption = input.Text(1, input.Size());
    const std::string text = WrapCaption(
        caption, [=](std::string_view line) { return line.size() <= width; },
        doubleBytes ? HighBitLeads : NoLeads);
    INVARIANT(text.size() < kWrappedTextSize);
    for (size_t start = 0, end = 0; start < text.size(); start = end + 1) {
        end = std::min(text.find('\n', start), text.size());
        // No line may be empty, even where the caption has two breaks in a row. A width below one
        // character, such as 0, still lets a line hold that one character.
        INVARIANT(end > start && end - start <= std::max<size_t>(width, doubleBytes ? 2 : 1));
    }
    // A text that has no room for one more character may have been cut, so it need only be the
    // beginning of the caption. With characters of two bytes, that already holds one byte earlier.
    const bool wasCut = text.size() + (doubleBytes ? 2 : 1) >= kWrappedTextSize;
    INVARIANT(wasCut ? WithoutSpacing(caption).starts_with(WithoutSpacing(text))
                     : WithoutSpacing(caption) == WithoutSpacing(text));
}

void Check(ByteView file) {
    CheckWav(file);
    CheckBmp(file);
    CheckCaption(file);
}

// The first caption starts with \b, a width of 8, so its last word must be broken. The second
// starts with 0x83: characters of two bytes, and lines of 3 that hold just one.
std::vector<Bytes> Seeds() {
    return {MakeWav(Noise(16)), MakeWav(Noise(8), RiffChunk("LIST", Noise(5)), RiffChunk("cue ", Noise(4))),
            Joined({CopyOf(EncodeBmpHeaders({3, 2})), Noise(24)}),
            CopyOf(AsBytes("\bA caption of\n\nthree  paragraphs")),
            CopyOf(AsBytes("\x83\x82\xA0\x82\xA0 \x82\xA0"))};
}

} // namespace

const FuzzTarget kMediaFilesTarget = {"media_files", Check, Seeds};

} // namespace tessaly::test
