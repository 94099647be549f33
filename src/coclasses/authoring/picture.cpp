#include "coclasses/authoring/picture.h"

namespace tessaly {
namespace {

constexpr size_t kMostSpareBytes = 65'536;

/// A place on one axis of the source: `fraction` of `steps` on the way from `index` to the next pixel.
struct Sample {
    Sample(int32_t position, int32_t targetLength, int32_t sourceLength) : steps(targetLength - 1) {
        if (steps == 0)
            return;
        const uint64_t scaled = static_cast<uint64_t>(position) * (sourceLength - 1);
        index = scaled / steps;
        fraction = scaled % steps;
    }

    /// The next pixel is looked at only when it has weight, so never beyond the edge.
    template <class ValueAt>
    uint8_t Blend(const ValueAt& valueAt) const {
        if (fraction == 0)
            return valueAt(index);
        return static_cast<uint8_t>((valueAt(index) * (steps - fraction) + valueAt(index + 1) * fraction) /
                                    steps);
    }

    uint64_t steps;
    size_t index = 0;
    uint64_t fraction = 0;
};

} // namespace

ByteSpan Picture::Prepare(PictureSize size) {
    const size_t needed = size.TotalBytes();
    if (needed > m_buffer.size() || m_buffer.size() - needed > kMostSpareBytes) {
        *this = {};
        m_buffer.resize(needed);
    }
    m_size = size;
    return ByteSpan(m_buffer).first(needed);
}

void Picture::Fill(uint32_t color) {
    std::vector<uint8_t> line(m_size.RowBytes());
    for (int32_t column = 0; column < m_size.width; ++column)
        StoreBe24(line, column * kPixelSize, color);
    for (int32_t row = 0; row < m_size.height; ++row)
        StoreBytes(m_buffer, row * line.size(), line);
}

void Picture::Paste(const PictureView& source, int32_t rows, int32_t column, int32_t row) {
    const int64_t left = std::max(column, 0);
    const int64_t right = std::min<int64_t>(int64_t{column} + source.size.width, m_size.width);
    const int64_t end = std::min<int64_t>(int64_t{row} + std::min(rows, source.size.height), m_size.height);
    if (left >= right)
        return;
    for (int64_t at = std::max(row, 0); at < end; ++at) {
        const size_t from = (at - row) * source.size.RowBytes() + (left - column) * kPixelSize;
        const ByteView line = ByteView(source.pixels).Sub(from, (right - left) * kPixelSize);
        StoreBytes(m_buffer, at * m_size.RowBytes() + left * kPixelSize, line.Span());
    }
}

void ScalePicture(const PictureView& source, PictureSize size, ByteSpan target) {
    const size_t sourceRowBytes = source.size.RowBytes();
    std::vector<Sample> columns;
    columns.reserve(static_cast<size_t>(size.width));
    for (int32_t x = 0; x < size.width; ++x)
        columns.emplace_back(x, size.width, source.size.width);

    for (int32_t y = 0; y < size.height; ++y) {
        const Sample vertical(y, size.height, source.size.height);
        size_t at = y * size.RowBytes();
        for (const Sample& horizontal : columns) {
            for (size_t part = 0; part < kPixelSize; ++part) {
                target[at++] = vertical.Blend([&](size_t row) {
                    return horizontal.Blend([&](size_t column) {
                        return source.pixels[row * sourceRowBytes + column * kPixelSize + part];
                    });
                });
            }
        }
    }
}

} // namespace tessaly
