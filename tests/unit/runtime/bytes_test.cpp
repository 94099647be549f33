/*
 * Checks that ByteView reads both byte orders and answers out-of-range requests with zero, an
 * empty view or less text, while the Store functions throw instead of writing part of a value.
 */
#include "runtime/bytes.h"

#include "support/test_data.h"

#include <limits>

namespace tessaly::test {
namespace {

TEST(ByteView, ReadsBothByteOrders) {
    const Bytes bytes = Hex("01 02 03 04 05 06 07 88");
    const ByteView view(bytes);
    EXPECT_EQ(view.Be16(1), 0x0203);
    EXPECT_EQ(view.Be24(1), 0x020304u);
    EXPECT_EQ(view.Be32(4), 0x05060788u);
    EXPECT_EQ(view.Le16(1), 0x0302);
    EXPECT_EQ(view.Le32(4), 0x88070605u);
    EXPECT_EQ(view.Le64(0), 0x8807060504030201u);
    // Five bits from bit 3 of the byte 0x88: shifted right by three it is 0x11.
    EXPECT_EQ(view.Bits(7, 3, 5), 0x11);
}

TEST(ByteView, NeverLeavesItsBytes) {
    constexpr size_t kHuge = std::numeric_limits<size_t>::max();
    const Bytes bytes = Hex("41 42 00 44");
    const ByteView view(bytes);
    EXPECT_EQ(view.Be32(1), 0u);
    EXPECT_EQ(view.Be16(kHuge), 0);
    // A check that added offset and length would wrap from 2 to 1 and pass.
    EXPECT_FALSE(view.Has(2, kHuge));
    EXPECT_EQ(view.Sub(3, 100).Size(), 1u);
    EXPECT_TRUE(view.Sub(5).Empty());
    EXPECT_EQ(view.Text(0, 100), "AB");
    EXPECT_EQ(view.Text(3, 100), "D");
    EXPECT_FALSE(view.Matches(3, "DE"));
}

TEST(StoreBytes, WritesInPlaceOrNotAtAll) {
    Bytes bytes(6);
    StoreBe24(bytes, 0, 0x12345678);
    StoreLe16(bytes, 3, 0xABCD);
    // Four bytes from offset 3 need seven, and there are six; the CD AB already stored there must
    // stay.
    EXPECT_THROW(StoreBe32(bytes, 3, 1), std::out_of_range);
    EXPECT_EQ(bytes, Hex("34 56 78 CD AB 00"));
}

} // namespace
} // namespace tessaly::test
