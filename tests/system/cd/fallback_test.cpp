/*
 * Burns small jobs on simulated recorders that refuse a write type, a cue sheet or a block type,
 * and checks which write procedure the burn turns to next. A CdBench holds the drive, its disc and
 * the job; the refusals are set before the burn, and Attempts() then gives the procedures tried,
 * in order. Success is judged by what the disc holds, and several tests also check that the host's
 * own settings read as before.
 */
#include "system/cd/cd_fixture.h"

namespace tessaly::test {
namespace {

bool Never(sim::ByteSpan) {
    return false;
}

TEST(CdFallback, TriesTheOtherProceduresInOrderAndRestoresTheSession) {
    using enum WriteType;
    const struct {
        uint8_t method;
        sim::RecorderOptions drive;
        // With 1, refused cue sheets send a DAO job straight to TAO, where 0 tries SAO in between.
        uint8_t noCueSheetRetry;
        // A refused raw attempt leaves no entry here, so a job that asks for raw on a drive
        // without it lists SAO first.
        std::vector<std::string> attempts;
        bool succeeds = true;
    } rows[] = {
        {WRITEMETHOD_DAO, {.acceptsCueSheet = Never}, 0, {"DAO", "SAO", "TAO"}},
        {WRITEMETHOD_DAO, {.acceptsCueSheet = Never}, 1, {"DAO", "TAO"}},
        {4, {.acceptsCueSheet = Never}, 0, {"DAO", "TAO"}},
        {WRITEMETHOD_DAO, {.refusedWriteTypes = {SessionAtOnce}}, 0, {"DAO", "TAO"}},
        {WRITEMETHOD_TAO, {.refusedWriteTypes = {TrackAtOnce}}, 0, {"TAO", "SAO"}},
        {WRITEMETHOD_RAW, {.refusedWriteTypes = {Raw}}, 0, {"SAO"}},
        {WRITEMETHOD_RAW, {.refusedWriteTypes = {Raw, SessionAtOnce}}, 0, {"SAO", "TAO"}},
        {WRITEMETHOD_RAW, {.refusedWriteTypes = {Raw}, .acceptsCueSheet = Never}, 0, {"SAO", "TAO"}},
        {WRITEMETHOD_TAO, {.refusedWriteTypes = {TrackAtOnce, SessionAtOnce}}, 0, {"TAO", "SAO"}, false},
    };
    for (const auto& row : rows) {
        // The subtraction gives the row's index because row is a reference into the array, not a
        // copy.
        SCOPED_TRACE(&row - rows);
        CdBench bench(Mode::Dao, sim::BlankDisc(CdR), row.drive);
        bench.AddSource(BLOCKTYPE_MODE1, 20);
        bench.AddSource(BLOCKTYPE_AUDIO, 21);
        bench.parameters->SetWriteMethod(row.method);

        const HRESULT result =
            As<XOVIBurnFactory5>(bench.factory)
                ->Burn(bench.session, bench.rig.agent, nullptr, 0, 0, 0, 0, row.noCueSheetRetry, 1);

        EXPECT_EQ(SUCCEEDED(result), row.succeeds) << bench.Drive().Refusals();
        EXPECT_EQ(bench.Attempts(), row.attempts);
        // A burn that has run out of procedures must not have recorded anything.
        EXPECT_TRUE(row.succeeds ? bench.HoldsSession() : bench.Disc().IsBlank());
        EXPECT_FALSE(bench.Disc().finalized);
        // Falling back must not show in the host's parameters: the method asked for is still there
        // after another one did the work.
        EXPECT_EQ(bench.parameters->GetWriteMethod(), row.method);
        EXPECT_EQ(bench.parameters->GetMultiSessionMode(), MS_MULTI);
        EXPECT_TRUE(bench.IsHandedBack());
    }
}

TEST(CdFallback, ARefusedCueSheetMayLeaveOpenADiscThatWasToCloseButNeverTheReverse) {
    const struct {
        uint8_t asked;
        std::vector<std::string> attempts;
        /// By the attempt that the drive accepts.
        std::vector<bool> closes;
    } rows[] = {
        {MS_FINAL, {"DAO", "DAO", "SAO", "SAO", "TAO"}, {true, false, true, false, true}},
        {MS_MULTI, {"DAO", "SAO", "TAO"}, {false, false, false}},
    };
    for (const auto& row : rows) {
        for (size_t accepted = 1; accepted <= row.attempts.size(); ++accepted) {
            SCOPED_TRACE(testing::Message() << "mode " << int{row.asked} << ", attempt " << accepted);
            CdBench bench(Mode::Dao);
            bench.AddSource(BLOCKTYPE_AUDIO, 20);
            bench.parameters->SetMultiSessionMode(row.asked);
            // The count includes the attempt under way. With accepted = 2 and MS_FINAL, the sheets
            // of the first DAO are refused, those of the second pass, and closes[1] says that the
            // disc stays open. With accepted = 5 the sheets of the four earlier attempts are
            // refused and TAO does the work.
            bench.Drive().Options().acceptsCueSheet = [&](sim::ByteSpan) {
                return bench.Attempts().size() == accepted;
            };
            ASSERT_EQ(bench.Burn(), S_OK) << bench.Drive().Refusals();
            EXPECT_TRUE(bench.HoldsSession());
            EXPECT_EQ(bench.Attempts(), std::vector(row.attempts.begin(), row.attempts.begin() + accepted));
            EXPECT_EQ(bench.Disc().finalized, row.closes[accepted - 1]);
            EXPECT_EQ(bench.parameters->GetMultiSessionMode(), row.asked);
        }
    }
}

TEST(CdFallback, WhicheverCueSheetIsAcceptedTheBlocksMatchIt) {
    const struct {
        uint32_t blockType;
        bool cdText;
        // How many cue sheets the first attempt offers before the burn starts a second one.
        size_t variants;
    } rows[] = {{BLOCKTYPE_AUDIO, true, 6},
                {BLOCKTYPE_MODE1, false, 6},
                {BLOCKTYPE_MODE1_RAW, false, 5},
                {BLOCKTYPE_MODE2_MIXED, false, 6}};
    for (const auto& row : rows) {
        for (size_t refused = 0; refused <= row.variants; ++refused) {
            SCOPED_TRACE(testing::Message() << "type " << row.blockType << ", refused " << refused);
            CdBench bench(Mode::Dao);
            bench.AddSource(row.blockType, 30);
            if (row.cdText)
                bench.AddTitles({"Disc"});
            bench.Drive().FailOpcode(Opcode::SendCueSheet, refused, sim::sense::kInvalidFieldInParameters);
            ASSERT_EQ(bench.Burn(), S_OK) << bench.Drive().Refusals();
            // With six variants, five refusals still end in the first attempt, and a sixth brings
            // on the second.
            EXPECT_EQ(bench.Attempts().size(), refused < row.variants ? 1u : 2u);
            EXPECT_TRUE(bench.HoldsSession());
        }
    }
}

TEST(CdFallback, TextIsOfferedAgainWithASubChannelBlockType) {
    CdBench bench(Mode::Dao, sim::BlankDisc(CdR), {.refusedBlockTypes = {0}});
    bench.AddSource(BLOCKTYPE_AUDIO, 20);
    bench.AddTitles({"Disc"});
    ASSERT_EQ(bench.Burn(), S_OK) << bench.Drive().Refusals();
    // The burn may not get through by dropping the text.
    EXPECT_EQ(bench.Disc().CdText(0), "Disc");
}

TEST(CdFallback, NeverStartsOverOnceATrackIsWritten) {
    for (const uint8_t method : {WRITEMETHOD_TAO, WRITEMETHOD_DAO}) {
        // The Mode 1 track is recorded, then the audio track meets the refused block type 0. As
        // the disc is no longer blank, the burn must fail instead of trying another procedure.
        CdBench bench(Mode::Dao, sim::BlankDisc(CdR),
                      {.refusedWriteTypes = {WriteType::SessionAtOnce}, .refusedBlockTypes = {0}});
        bench.AddSource(BLOCKTYPE_MODE1, 20);
        bench.AddSource(BLOCKTYPE_AUDIO, 20);
        bench.parameters->SetWriteMethod(method);
        EXPECT_TRUE(FAILED(bench.Burn()));
        EXPECT_EQ(bench.Attempts().back(), "TAO");
        EXPECT_EQ(bench.Disc().tracks.size(), 1u);
        EXPECT_TRUE(bench.IsHandedBack());
    }
}

} // namespace
} // namespace tessaly::test
