/*
 * Checks conversions between LBA, MSF and BCD, and the arithmetic and text of CXMsfTime, mostly at
 * the edges of their ranges.
 */
#include "cdformat/msf.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

TEST(TimeCode, ConvertsBothWaysAcrossTheLeadIn) {
    // LBA 0 is 00:02:00, 150 blocks in. Below -150 the time wraps to 99:59:74 and counts down to
    // 90:00:00 at -45150.
    const std::pair<int32_t, Msf> cases[] = {{0, {0, 2, 0}},       {-150, {0, 0, 0}},
                                             {-151, {99, 59, 74}}, {-45150, {90, 0, 0}},
                                             {4349, {0, 59, 74}},  {404849, {89, 59, 74}}};
    for (const auto& [lba, time] : cases) {
        EXPECT_EQ(LbaToMsf(lba), time) << lba;
        EXPECT_EQ(MsfToLba(time.minute, time.second, time.frame), lba);
    }
    // The flag picks the other reading of 90:00:00: 405000 - 150 instead of -45150.
    EXPECT_EQ(MsfToLba(90, 0, 0, true), 404850);
    EXPECT_EQ(LbaToMsf(-45151), (Msf{0xFF, 0xFF, 0xFF}));
    // No 2-second offset here: 4576 = 4500 + 75 + 1.
    EXPECT_EQ(LbaToMsfAbsolute(4576), (Msf{1, 1, 1}));
}

TEST(TimeCode, BcdLeavesWhatDoesNotFit) {
    EXPECT_EQ(BinToBcd(59), 0x59);
    EXPECT_EQ(BinToBcd(100), 100);
    EXPECT_EQ(BcdToBin(0x74), 74);
}

TEST(TimeCode, TwoTextsCanBeHeldAtOnce) {
    CXMsfTime start, length, end;
    start.SetMsf(1, 2, 3);
    length.SetLba(75);
    end.Add(start, length);
    const auto& first = start.Format();
    const auto& second = end.Format();
    EXPECT_EQ(first, "01:02:03");
    EXPECT_EQ(second, "01:03:03");
    // The target is also an operand.
    end.Subtract(end, start);
    EXPECT_EQ(end.Format(), "00:03:00");
}

} // namespace
} // namespace tessaly::test
