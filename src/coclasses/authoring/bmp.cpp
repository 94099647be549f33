/*
 * Reads and writes the 54 bytes of headers in front of a 24-bit BMP's pixels. Both directions
 * share the field offsets and required values below, so a change to one of these affects reading
 * and writing alike.
 */
#include "coclasses/authoring/bmp.h"

namespace tessaly {
namespace {

constexpr size_t kFileSizeAt = 2;
constexpr size_t kDataOffsetAt = 10;
constexpr size_t kInfoSizeAt = 14;
constexpr size_t kWidthAt = 18;
constexpr size_t kHeightAt = 22;
constexpr size_t kPlanesAt = 26;
constexpr size_t kBitCountAt = 28;
constexpr size_t kCompressionAt = 30;
constexpr size_t kHorizontalDensityAt = 38;
constexpr size_t kVerticalDensityAt = 42;

constexpr std::string_view kSignature = "BM";
constexpr uint32_t kInfoSize = 40;
constexpr uint32_t kBitCount = 24;
constexpr uint32_t kPixelsPerMetre = 120'000;

} // namespace

BmpLayout DecodeBmpHeaders(ByteView headers, uint64_t fileSize) {
    // The length is checked first, as all later reads lie within these 54 bytes.
    if (!headers.Has(0, kBmpHeadersSize) || !headers.Matches(0, kSignature) ||
        headers.Le32(kInfoSizeAt) != kInfoSize)
        return {BmpStatus::Damaged};
    // BMP dimensions are signed; a negative height marks rows stored from the top down.
    const PictureSize size{static_cast<int32_t>(headers.Le32(kWidthAt)),
                           static_cast<int32_t>(headers.Le32(kHeightAt))};
    if (headers.Le16(kPlanesAt) != 1 || headers.Le16(kBitCountAt) != kBitCount ||
        headers.Le32(kCompressionAt) != 0 || !size.Acceptable())
        return {BmpStatus::Unsupported};
    const uint32_t dataOffset = headers.Le32(kDataOffsetAt);
    // A gap after the headers is allowed: pixels at 70 with 100 bytes need a file of at least 170
    // bytes.
    if (dataOffset < kBmpHeadersSize || dataOffset + size.TotalBytes() > fileSize)
        return {BmpStatus::Damaged};
    return {BmpStatus::Usable, size, dataOffset};
}

std::array<uint8_t, kBmpHeadersSize> EncodeBmpHeaders(PictureSize size) {
    // Fields not stored below stay 0, including the compression field, which the decoder requires
    // to be 0.
    std::array<uint8_t, kBmpHeadersSize> headers = {};
    StoreBytes(headers, 0, AsBytes(kSignature));
    StoreLe32(headers, kFileSizeAt, static_cast<uint32_t>(kBmpHeadersSize + size.TotalBytes()));
    StoreLe32(headers, kDataOffsetAt, kBmpHeadersSize);
    StoreLe32(headers, kInfoSizeAt, kInfoSize);
    StoreLe32(headers, kWidthAt, size.width);
    StoreLe32(headers, kHeightAt, size.height);
    StoreLe16(headers, kPlanesAt, 1);
    StoreLe16(headers, kBitCountAt, kBitCount);
    StoreLe32(headers, kHorizontalDensityAt, kPixelsPerMetre);
    StoreLe32(headers, kVerticalDensityAt, kPixelsPerMetre);
    return headers;
}

} // namespace tessaly
