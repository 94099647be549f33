/*
 * Checks the scaling and pasting of 24-bit pictures and the decoding of BMP headers against byte
 * strings written out in hex. Picture rows are padded to a multiple of four bytes, so a row of two
 * pixels takes eight. The header cases start from one good header and overwrite a few bytes at a
 * time.
 */
#include "coclasses/authoring/bmp.h"
#include "support/test_data.h"

namespace tessaly::test {
namespace {

Bytes Scaled(PictureSize from, const Bytes& pixels, PictureSize to) {
    // Bytes the scaler leaves alone stay EE, which makes untouched row padding visible in the
    // result.
    Bytes target(to.TotalBytes(), 0xEE);
    ScalePicture({from, pixels}, to, target);
    return target;
}

TEST(Picture, ScalingRoundsDownAtEachStepAndLeavesThePadding) {
    // Columns are blended before rows. For the centre pixel's first byte, 00 and 03 give 01, 10
    // and 21 give 18, and then 01 and 18 give 0C. A single average of all four would give 0D.
    const Bytes square = Hex("00 01 FF 03 02 FF 0000   10 04 00 21 07 00 0000");
    EXPECT_EQ(Scaled({2, 2}, square, {3, 3}), Hex("00 01 FF 01 01 FF 03 02 FF EEEEEE"
                                                  "08 02 7F 0C 03 7F 12 04 7F EEEEEE"
                                                  "10 04 00 18 05 00 21 07 00 EEEEEE"));
    EXPECT_EQ(Scaled({2, 2}, square, {1, 1}), Hex("00 01 FF EE"));
    EXPECT_EQ(Scaled({2, 1}, square, {4, 1}), Hex("00 01 FF 01 01 FF 02 01 FF 03 02 FF"));

    // Column times width exceeds 32 bits here.
    const Bytes wide = Noise(70'000 * 3);
    // A row of 210,000 bytes is a multiple of four and has no padding, so source and target can be
    // compared whole.
    EXPECT_TRUE(SameBytes(Scaled({70'000, 1}, wide, {70'000, 1}), wide));
}

TEST(Picture, PastingIsClippedOnEverySide) {
    const Bytes source = Hex("111111 222222 0000 333333 444444 0000");
    const struct {
        int32_t rows, column, row;
        const char* expected;
    } cases[] = {
        {2, 1, 1, "000000 000000 0000 000000 111111 0000"},
        {9, -1, -1, "444444 000000 0000 000000 000000 0000"},
        {1, 0, 0, "111111 222222 0000 000000 000000 0000"},
        {2, INT32_MAX, INT32_MIN, "000000 000000 0000 000000 000000 0000"},
    };
    // Column and row place the source's first pixel on the canvas. At (-1, -1) just its last
    // pixel, 44, falls inside, and a request for nine rows is cut to the two that exist.
    for (const auto& [rows, column, row, expected] : cases) {
        Picture canvas;
        canvas.Prepare({2, 2});
        canvas.Fill(0);
        canvas.Paste({{2, 2}, source}, rows, column, row);
        EXPECT_TRUE(SameBytes(canvas.View().pixels, Hex(expected))) << column;
    }
}

TEST(Bmp, HeadersAreCheckedAgainstTheFile) {
    const Bytes good = Hex("424D 00000000 00000000 3A000000 28000000 05000000 02000000 0100 1800 00000000"
                           "00000000 00000000 00000000 00000000 00000000");
    // Five pixels take 15 bytes, padded to 16, so the two rows end exactly with the file. A data
    // offset of 3B or a third row would run past it.
    constexpr uint64_t kFileSize = 58 + 2 * 16;
    const BmpLayout layout = DecodeBmpHeaders(good, kFileSize);
    EXPECT_EQ(layout.status, BmpStatus::Usable);
    EXPECT_EQ(layout.dataOffset, 58);

    using enum BmpStatus;
    // A width of 55555556 times three bytes is 100000002 in hex, of which 32 bits keep only the 2,
    // so the row size has to be computed in a wider type. Offset 35 is 53 and lies inside the 54
    // bytes of headers.
    const std::tuple<size_t, const char*, BmpStatus> changes[] = {
        {1, "41", Damaged},
        {10, "35", Damaged},
        {10, "3B", Damaged},
        {10, "FFFFFFFF", Damaged},
        {14, "7C", Damaged},
        {22, "03", Damaged},
        {18, "00", Unsupported},
        {22, "FEFFFFFF", Unsupported},
        {18, "56555555", Unsupported},
        {18, "FFFFFF7F FFFFFF7F", Unsupported},
        {26, "02", Unsupported},
        {28, "08", Unsupported},
        {30, "01", Unsupported},
    };
    for (const auto& [offset, bytes, status] : changes) {
        Bytes headers = good;
        StoreBytes(headers, offset, Hex(bytes));
        EXPECT_EQ(DecodeBmpHeaders(headers, kFileSize).status, status) << offset << ": " << bytes;
    }
}

} // namespace
} // namespace tessaly::test
