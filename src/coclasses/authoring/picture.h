#pragma once

#include "runtime/bytes.h"

namespace tessaly {

inline constexpr size_t kPixelSize = 3;

/// The size of a picture of 24-bit pixels, whose rows are padded to a multiple of 4 bytes.
struct PictureSize {
    int32_t width = 0;
    int32_t height = 0;

    constexpr bool Empty() const { return width <= 0 || height <= 0; }
    constexpr size_t RowBytes() const { return Empty() ? 0 : (width * kPixelSize + 3) & ~size_t{3}; }
    constexpr size_t TotalBytes() const { return RowBytes() * static_cast<size_t>(height); }
    /// Whether a picture file may claim this size.
    constexpr bool Acceptable() const { return !Empty() && TotalBytes() <= kLargestBytes; }

    static constexpr size_t kLargestBytes = size_t{1} << 30;
};

struct PictureView {
    PictureSize size;
    ConstByteSpan pixels;
};

class Picture {
public:
    /// Makes room for that size, in the present buffer unless it is far too large. The pixels are
    /// left to the caller.
    ByteSpan Prepare(PictureSize size);
    /// Bits 16-23 of `color` become each pixel's first byte.
    void Fill(uint32_t color);
    /// Copies the first `rows` rows of `source` to that column and row; what does not fit is left out.
    void Paste(const PictureView& source, int32_t rows, int32_t column, int32_t row);

    PictureView View() const { return {m_size, ConstByteSpan(m_buffer).first(m_size.TotalBytes())}; }

private:
    PictureSize m_size;
    std::vector<uint8_t> m_buffer;
};

/// Bilinear scaling that keeps the corners. Neither size may be empty. The padding is not written.
void ScalePicture(const PictureView& source, PictureSize size, ByteSpan target);

} // namespace tessaly
