/*
 * Pins three DVD size calculations to exact block counts. Each call takes disc flags and numbers
 * as plain arguments, so the tests share no state.
 */
#include "engines/dvd/dvd_sizes.h"

#include "tessaly/flags.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

TEST(DvdSizes, RecordedSizeGrowsByAMillimetreWithinItsLimits) {
    // Two layers give twice one layer, 1'066'065 becoming 2'132'130, up to a limit: 2 * 2'296'256
    // exceeds 0x3FB000 (4'173'824), so that is returned instead.
    const struct {
        uint32_t blocks, oneLayer, twoLayers;
    } cases[] = {
        {525'170, 579'095, 1'158'190}, {1'000'000, 1'066'065, 2'132'130}, {2'205'602, 2'296'256, 0x3FB000}};
    for (const auto& [blocks, oneLayer, twoLayers] : cases) {
        EXPECT_EQ(_GetRecordedSize(DISCINFO_DVDR, blocks), oneLayer);
        EXPECT_EQ(_GetRecordedSize(DISCINFO_DVDR | DISCINFO_DUALLAYER, blocks), twoLayers);
    }
}

TEST(DvdSizes, MinimumSizeDependsOnTheLayers) {
    EXPECT_EQ(_GetMinimumSize(DISCINFO_DVDPLUSR, 100, 1385), 324'896u);
    // 400'000 + 20 * 1385 is 427'700, above the one-layer minimum that the 100 blocks fall back
    // on.
    EXPECT_EQ(_GetMinimumSize(DISCINFO_DVDPLUSR, 400'000, 1385), 427'700u);
    EXPECT_EQ(_GetMinimumSize(DISCINFO_DVDPLUSR | DISCINFO_DUALLAYER, 400'000, 1385), 649'792u);
}

TEST(DvdSizes, PaddingEndsOnTheNextEccBlock) {
    EXPECT_EQ(_GetBlocksPerWrite(DISCINFO_DVDR, 16), 16u);
    EXPECT_EQ(_GetBlocksPerWrite(DISCINFO_DVDR, 17), 32u);
    EXPECT_EQ(_GetBlocksPerWrite(DISCINFO_ERASABLE, 1), 32u);
}

} // namespace
} // namespace tessaly::test
