#pragma once

#include <algorithm>
#include <cstdint>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

using ByteSpan = std::span<uint8_t>;
using ConstByteSpan = std::span<const uint8_t>;

/// The way to read bytes that cannot be trusted: drive replies, files, tape labels.
///
/// Nothing reads outside the view, in any build. A field that does not lie wholly inside reads as
/// zero and a range is clipped; ask `Has` where a missing field must be an error.
class ByteView {
public:
    constexpr ByteView() = default;

    template <std::ranges::contiguous_range Range>
    requires std::convertible_to<const Range&, ConstByteSpan>
    constexpr ByteView(const Range& bytes) : m_bytes(bytes) {}

    constexpr size_t Size() const { return m_bytes.size(); }
    constexpr bool Empty() const { return m_bytes.empty(); }
    constexpr ConstByteSpan Span() const { return m_bytes; }

    constexpr bool Has(size_t offset, size_t count) const {
        return offset <= Size() && count <= Size() - offset;
    }

    constexpr ByteView Sub(size_t offset, size_t count = std::dynamic_extent) const {
        return offset > Size() ? ByteView() : m_bytes.subspan(offset, std::min(count, Size() - offset));
    }

    /// The view cut into records of `size` bytes; an incomplete last one is left out.
    std::vector<ByteView> Records(size_t size) const;

    constexpr uint8_t U8(size_t offset) const { return offset < Size() ? m_bytes[offset] : 0; }
    constexpr bool Bit(size_t offset, unsigned bit) const { return Bits(offset, bit, 1) != 0; }
    constexpr uint8_t Bits(size_t offset, unsigned lowest, unsigned count) const {
        return static_cast<uint8_t>((U8(offset) >> lowest) & ((1u << count) - 1));
    }

    uint16_t Be16(size_t offset) const { return static_cast<uint16_t>(Be(offset, 2)); }
    uint32_t Be24(size_t offset) const { return static_cast<uint32_t>(Be(offset, 3)); }
    uint32_t Be32(size_t offset) const { return static_cast<uint32_t>(Be(offset, 4)); }
    uint16_t Le16(size_t offset) const { return static_cast<uint16_t>(Le(offset, 2)); }
    uint32_t Le32(size_t offset) const { return static_cast<uint32_t>(Le(offset, 4)); }
    uint64_t Le64(size_t offset) const { return Le(offset, 8); }
    uint64_t Be(size_t offset, size_t width) const;
    uint64_t Le(size_t offset, size_t width) const;

    /// The characters of a field up to its first zero, if it has one.
    std::string Text(size_t offset, size_t width) const;
    bool Matches(size_t offset, std::string_view text) const;

private:
    ConstByteSpan m_bytes;
};

inline ConstByteSpan AsBytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// A store that does not fit its target writes nothing and throws std::out_of_range.
void StoreBytes(ByteSpan target, size_t offset, ConstByteSpan bytes);
void StoreBe16(ByteSpan target, size_t offset, uint32_t value);
void StoreBe24(ByteSpan target, size_t offset, uint32_t value);
void StoreBe32(ByteSpan target, size_t offset, uint32_t value);
void StoreLe16(ByteSpan target, size_t offset, uint32_t value);
void StoreLe32(ByteSpan target, size_t offset, uint32_t value);
void StoreLe64(ByteSpan target, size_t offset, uint64_t value);

/// The value of one to four bytes, most significant first; 0 for none.
uint32_t ReadBigEndian(ConstByteSpan bytes);
/// Fills `bytes` with the low bytes of `value`, most significant first.
void WriteBigEndian(uint32_t value, ByteSpan bytes);

constexpr uint64_t DivideRoundingUp(uint64_t amount, uint64_t unit) {
    return amount / unit + (amount % unit != 0 ? 1 : 0);
}

} // namespace tessaly
