/*
 * Reads and writes numbers, text and raw bytes at offsets within a span. The two directions treat
 * a bad range differently: Be and Le return zero for a number that does not fit whole, while the
 * Store functions go through Field, which throws.
 */
#include "runtime/bytes.h"

#include <stdexcept>

namespace tessaly {
namespace {

// The whole field is checked before a byte is written, so a store that does not fit leaves the
// target unchanged.
ByteSpan Field(ByteSpan target, size_t offset, size_t width) {
    if (!ByteView(target).Has(offset, width))
        throw std::out_of_range("field outside its record");
    return target.subspan(offset, width);
}

// The span's length sets the width and higher bits are dropped: 0x12345 in two bytes is stored as
// 45 23.
void WriteLittleEndian(uint64_t value, ByteSpan bytes) {
    for (uint8_t& byte : bytes) {
        byte = static_cast<uint8_t>(value);
        value >>= 8;
    }
}

} // namespace

// A remainder shorter than a record is left out, so 10 bytes in records of 4 give two. The size
// must not be zero, or the offset would never advance.
std::vector<ByteView> ByteView::Records(size_t size) const {
    std::vector<ByteView> records;
    for (size_t offset = 0; Has(offset, size); offset += size)
        records.push_back(Sub(offset, size));
    return records;
}

uint64_t ByteView::Be(size_t offset, size_t width) const {
    if (!Has(offset, width))
        return 0;
    uint64_t value = 0;
    for (const uint8_t byte : m_bytes.subspan(offset, width))
        value = value << 8 | byte;
    return value;
}

uint64_t ByteView::Le(size_t offset, size_t width) const {
    if (!Has(offset, width))
        return 0;
    uint64_t value = 0;
    // Starts at the last byte, the most significant one: 34 12 gives 0x1234.
    for (size_t index = width; index > 0; --index)
        value = value << 8 | m_bytes[offset + index - 1];
    return value;
}

std::string ByteView::Text(size_t offset, size_t width) const {
    const ConstByteSpan field = Sub(offset, width).Span();
    // Ends at the first zero byte, or takes the whole field when there is none.
    return {field.begin(), std::ranges::find(field, 0)};
}

bool ByteView::Matches(size_t offset, std::string_view text) const {
    // The comparison includes the length, so a shorter field does not match.
    return std::ranges::equal(Sub(offset, text.size()).Span(), AsBytes(text));
}

void StoreBytes(ByteSpan target, size_t offset, ConstByteSpan bytes) {
    // Not std::ranges::copy: GCC 12 makes a loop of single bytes of it, which halves a burn's speed.
    std::copy(bytes.begin(), bytes.end(), Field(target, offset, bytes.size()).begin());
}

void StoreBe16(ByteSpan target, size_t offset, uint32_t value) {
    WriteBigEndian(value, Field(target, offset, 2));
}

void StoreBe24(ByteSpan target, size_t offset, uint32_t value) {
    WriteBigEndian(value, Field(target, offset, 3));
}

void StoreBe32(ByteSpan target, size_t offset, uint32_t value) {
    WriteBigEndian(value, Field(target, offset, 4));
}

void StoreLe16(ByteSpan target, size_t offset, uint32_t value) {
    WriteLittleEndian(value, Field(target, offset, 2));
}

void StoreLe32(ByteSpan target, size_t offset, uint32_t value) {
    WriteLittleEndian(value, Field(target, offset, 4));
}

void StoreLe64(ByteSpan target, size_t offset, uint64_t value) {
    WriteLittleEndian(value, Field(target, offset, 8));
}

uint32_t ReadBigEndian(ConstByteSpan bytes) {
    // A span longer than four bytes keeps only its low 32 bits.
    return static_cast<uint32_t>(ByteView(bytes).Be(0, bytes.size()));
}

void WriteBigEndian(uint32_t value, ByteSpan bytes) {
    // Fills from the last byte backwards, so a narrow field keeps the low bytes: 0x12345678 in
    // three bytes is stored as 34 56 78.
    for (size_t index = bytes.size(); index > 0; --index) {
        bytes[index - 1] = static_cast<uint8_t>(value);
        value >>= 8;
    }
}

} // namespace tessaly
