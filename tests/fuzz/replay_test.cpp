/*
 * Runs every fuzz target as an ordinary test, on its own seeds and on the inputs stored in the
 * findings folder.
 */
#include "fuzz/fuzz_target.h"

namespace tessaly::test {
namespace {

class Replay : public testing::TestWithParam<const FuzzTarget*> {};

TEST_P(Replay, SeedsHoldWholeAndCutShort) {
    const std::vector<Bytes> seeds = GetParam()->seeds();
    ASSERT_FALSE(seeds.empty());
    for (size_t index = 0; index < seeds.size(); ++index) {
        const ByteView seed(seeds[index]);
        // CopyOf gives each shortened input its own memory, so that reading past its end doesn't
        // quietly land in the rest of the seed.
        for (const size_t size : {seed.Size(), seed.Size() - 1, seed.Size() / 2, size_t{3}})
            EXPECT_NO_THROW(GetParam()->check(CopyOf(seed.Sub(0, size)))) << "seed " << index << ", " << size;
    }
}

INSTANTIATE_TEST_SUITE_P(, Replay, testing::ValuesIn(kFuzzTargets),
                         [](const auto& row) { return std::string(row.param->name); });

TEST(Findings, NoLongerBreakTheirTargets) {
    for (const auto& folder : std::filesystem::directory_iterator(FINDINGS_FOLDER)) {
        const auto* target =
            std::ranges::find(kFuzzTargets, folder.path().filename().string(), &FuzzTarget::name);
        // A folder that matches no target must stop the test here, before the end iterator is
        // dereferenced.
        ASSERT_NE(target, std::end(kFuzzTargets)) << folder.path();
        for (const auto& file : std::filesystem::directory_iterator(folder))
            EXPECT_NO_THROW((*target)->check(LoadFile(file))) << file.path();
    }
}

} // namespace
} // namespace tessaly::test
