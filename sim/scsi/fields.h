#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tessaly::sim {

using Bytes = std::vector<uint8_t>;
using ByteSpan = std::span<const uint8_t>;

/// The big-endian number of `size` bytes at `offset`.
inline uint32_t GetNumber(ByteSpan bytes, size_t offset, size_t size) {
    uint32_t value = 0;
    for (uint8_t byte : bytes.subspan(offset, size))
        value = value << 8 | byte;
    return value;
}

inline void PutNumber(std::span<uint8_t> bytes, size_t offset, size_t size, uint64_t value) {
    for (size_t i = size; i-- > 0; value >>= 8)
        bytes[offset + i] = static_cast<uint8_t>(value);
}

/// `bits` when the condition holds, else none.
constexpr uint8_t BitsIf(bool condition, uint8_t bits) {
    return condition ? bits : 0;
}

/// Lays out a reply field after field, big-endian, in the order of the standard's table.
class Fields {
public:
    Fields& U8(uint64_t value) { return Number(1, value); }
    Fields& U16(uint64_t value) { return Number(2, value); }
    Fields& U24(uint64_t value) { return Number(3, value); }
    Fields& U32(uint64_t value) { return Number(4, value); }
    Fields& Zeros(size_t count) { return PadTo(m_bytes.size() + count); }

    Fields& PadTo(size_t size) {
        m_bytes.resize(size);
        return *this;
    }

    Fields& Append(ByteSpan bytes) {
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
        return *this;
    }

    /// Cut or filled with `fill` to `width` characters.
    Fields& Text(std::string_view text, size_t width, char fill = ' ') {
        for (size_t i = 0; i < width; ++i)
            U8(static_cast<uint8_t>(i < text.size() ? text[i] : fill));
        return *this;
    }

    /// Sets the length field of `size` bytes at `offset` to the number of bytes that follow it.
    Fields& SetLength(size_t offset, size_t size) {
        PutNumber(m_bytes, offset, size, m_bytes.size() - offset - size);
        return *this;
    }

    const Bytes& Data() const { return m_bytes; }

private:
    Fields& Number(size_t size, uint64_t value) {
        Zeros(size);
        PutNumber(m_bytes, m_bytes.size() - size, size, value);
        return *this;
    }

    Bytes m_bytes;
};

} // namespace tessaly::sim
