/*
 * Writes a complete job to a simulated tape, damages the blocks between writing and reading back,
 * and checks which mismatch the verification reports. Tests pass a function that edits the block
 * list to VerifyAfter, and MismatchAt turns the number of the damaged block into the expected
 * result. Both rest on the block layout given above the fixture, so a change to what the job
 * writes moves the numbers in these tests.
 */
#include "system/ddp/ddp_test.h"

namespace tessaly::test {
namespace {

/// The tape of a copy-managed job, by block: VOL1 0; DDPID 1-11 with its records at 4-7; VOBTABLE.DAT
/// 12-19 with its data at 15; CONTROL.DAT 20-27 with its data at 23; IMAGE.DAT 28-41 with its data at
/// 31-37; the closing mark 42.
class Verification : public DdpTest {
protected:
    Verification() {
        UseCopyManagement();
        Require(Init());
    }

    /// Writes the job, and lets `damage` at the tape before it is read back.
    HRESULT VerifyAfter(const std::function<void(Blocks&)>& damage) {
        bool done = false;
        Drive().SetHook([&](const host::Command& command) {
            // The first READ(6) marks the end of writing, and the flag keeps later reads from
            // damaging the tape again. The hook holds references to `done` and `damage`, so it
            // must not run once this method has returned.
            if (sim::Opcode{command.cdb[0]} == sim::Opcode::Read6 && !std::exchange(done, true))
                damage(Drive().Tape().blocks);
            return std::nullopt;
        });
        const HRESULT result = ToTape();
        Drive().ClearFaults();
        return result;
    }

    // The result names the file being read when the fault shows: blocks 0 to 11 are descriptors,
    // 12 to 27 the two files, and 28 onwards the image together with the closing mark.
    static HRESULT MismatchAt(size_t block) {
        return block < 12   ? E_VERIFY_DESCRIPTOR_MISMATCH
               : block < 28 ? E_VERIFY_FILE_MISMATCH
                            : E_VERIFY_IMAGE_MISMATCH;
    }

    static constexpr size_t kBlocks = 43;
};

TEST_F(Verification, CatchesOneDamagedByteInEachKindOfFile) {
    const struct {
        size_t block, byte;
        const char* what;
    } cases[] = {
        {0, 5, "volume serial"},   {1, 4, "file name"},
        {4, 95, "DDPID record"},   {5, 20, "table entry"},
        {6, 40, "control entry"},  {7, 127, "image entry"},
        {9, 59, "block count"},    {15, 95, "last VOB row"},
        {23, 17, "format sector"}, {23, 32863, "last control sector"},
        {29, 9, "block length"},   {31, 0, "first prefix"},
        {34, 20000, "video"},      {37, 4 * 2054 - 1, "last byte of the image"},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(VerifyAfter([&](Blocks& tape) { tape.at(each.block).at(each.byte) ^= 1; }),
                  MismatchAt(each.block))
            << each.what;
    }
}

TEST_F(Verification, IgnoresOnlyFillingAndDates) {
    const auto damage = [](Blocks& tape) {
        ASSERT_EQ(tape.size(), kBlocks);
        // Each byte lies just outside what is compared. The last VOB row ends at byte 95, the
        // image's last block holds 4 * 2054 = 8216 bytes of data, and byte 46 of block 28 belongs
        // to a date in the label.
        tape[15][96] ^= 1;
        tape[37][4 * 2054] ^= 1;
        tape[28][46] ^= 1;
    };
    EXPECT_EQ(VerifyAfter(damage), S_OK);
}

TEST_F(Verification, CatchesAnyLostBlockAndAnEndAnywhere) {
    for (size_t block = 0; block < kBlocks; ++block) {
        SCOPED_TRACE(block);
        // A lost block moves the next one into its place. Without block 27 the label of IMAGE.DAT
        // stands where a mark of CONTROL.DAT is due, and the mismatch still counts for the file.
        EXPECT_EQ(VerifyAfter([&](Blocks& tape) { tape.erase(tape.begin() + block); }), MismatchAt(block));
        EXPECT_EQ(VerifyAfter([&](Blocks& tape) { tape.resize(block); }), MismatchAt(block));
    }
}

TEST_F(Verification, CatchesMissingFilesAndBlocksTooManyOrOfAnotherLength) {
    const auto without = [](size_t first, size_t end) {
        return [=](Blocks& tape) { tape.erase(tape.begin() + first, tape.begin() + end); };
    };
    EXPECT_EQ(VerifyAfter(without(12, 20)), E_VERIFY_FILE_MISMATCH);
    EXPECT_EQ(VerifyAfter(without(20, 28)), E_VERIFY_FILE_MISMATCH);
    EXPECT_EQ(VerifyAfter(without(28, 42)), E_VERIFY_IMAGE_MISMATCH);
    // The last data block of each file: one more block then stands where a mark is due. In block
    // 37 the filling is ignored, but its length is not.
    for (const size_t block : {7, 15, 23, 37}) {
        EXPECT_EQ(VerifyAfter([&](Blocks& tape) { tape.insert(tape.begin() + block, Bytes(tape[block])); }),
                  MismatchAt(block));
        EXPECT_EQ(VerifyAfter([&](Blocks& tape) { tape[block].pop_back(); }), MismatchAt(block));
        EXPECT_EQ(VerifyAfter([&](Blocks& tape) { tape[block].push_back(0); }), MismatchAt(block));
    }
}

TEST_F(Verification, EndsOnLabelsWithImpossibleLengthsAndOnALastingReadError) {
    // An HDR2 label holds the block length in bytes 5 to 9 and the record length in bytes 10 to
    // 14. The first pair has records of length 0, and in the second 99999 is no multiple of 2054.
    for (const std::string_view lengths : {"3286400000", "9999902054"}) {
        EXPECT_EQ(VerifyAfter([&](Blocks& tape) { std::ranges::copy(lengths, &tape[29][5]); }),
                  E_VERIFY_IMAGE_MISMATCH);
    }
    Drive().FailOpcode(sim::Opcode::Read6, sim::kForGood, sim::sense::kUnrecoveredReadError, 33);
    EXPECT_EQ(ToTape(), E_TAPE_MEDIUM_ERROR);
}

} // namespace
} // namespace tessaly::test
