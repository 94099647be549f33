/*
 * Writes a DVD-Video image to a simulated tape and then parses, shortens, damages or verifies that
 * tape. The fixture writes the tape anew for each test, so a test may change its blocks freely.
 * The same tape has to give the same results on both kinds of drive.
 */
#include "dlt/dlt_output.h"

#include "model/images/multi_file_source.h"
#include "runtime/component_loader.h"
#include "sim/tape/tape_drive.h"
#include "support/callbacks.h"
#include "support/dvd_video.h"
#include "support/rig.h"

#include <gmock/gmock.h>

namespace tessaly::test {
namespace {

using testing::HasSubstr;
using testing::Not;

// The limit caps what one command can move, and with it the length of the blocks on a tape.
sim::UnitOptions TapeDriveMoving(uint32_t maxTransfer) {
    return {.deviceType = sim::kSequentialAccessDevice, .maxTransfer = maxTransfer};
}

/// A job, and a drive whose tape holds it: the HDR2 of IMAGE.DAT is block 20 and its data start at 22. Each
/// test runs on a drive that keeps quiet about short blocks and on one that reports them.
class DltOutput : public testing::TestWithParam<sim::ShortBlocks> {
protected:
    DltOutput() : rig(library, TapeDriveMoving(65536), GetParam()) {
        BindComponentLoaders(BinFolder());
        DDPPARAM param;
        SetDdpParamDefaults(param);
        Require(output.Init(imagePath.c_str(), &param));
        Require(output.OutputToDLT(rig.Agent<IQVDevice_SeqAccess>(), nullptr, 0));
    }

    HRESULT Parse(IXLogUtil2* sink = nullptr) {
        // The temporary object has had no Init, so the parser must learn everything from the tape
        // and cannot use the job held in output. The idle check also runs after a failed parse,
        // which must not leave the drive busy.
        const HRESULT result = CXDltOutput().ParseTape(rig.Agent<IQVDevice_SeqAccess>(), 0, sink);
        EXPECT_TRUE(rig.IsIdle());
        return result;
    }

    std::vector<sim::TapeBlock>& Blocks() { return rig.drive->Tape().blocks; }

    // The order of these members matters: the image is written into folder, and rig is built with
    // library. Destruction runs the other way, so rig goes before the library it was given.
    TempFolder folder;
    const std::string imagePath = folder.Write("video.iso", DvdVideoImage());
    Library library;
    RigOf<sim::TapeDrive> rig;
    CXDltOutput output;
    TextLog log;
};

TEST_P(DltOutput, ParserDumpsAGoodTapeToItsEnd) {
    EXPECT_EQ(Parse(&log), S_OK);
    for (const char* line :
         {"56 4F 4C 31 4B 54 34 37 31 39",
          "== DUMP HDRx in Hex format BlockCount(0) ==", "RecordLength(128) Blocklength(128)",
          "RecordLength(2048) Blocklength(32768)", "44 56 44 56 49 44 45 4F 2D 56 4D 47",
          "Block Parsing (Block Index = 7)...\n==Find file marker", "30 30 30 30 30 37 44 45 43 46"})
        EXPECT_TRUE(log.text.find(line) != std::string::npos) << line;
    EXPECT_EQ(log.text.find("error case"), std::string::npos);
    EXPECT_EQ(rig.drive->Position(), Blocks().size());
}

TEST_P(DltOutput, ParserReadsMastersOfAnyBlockLengthWhole) {
    // 28,672 bytes is what the pass-through of some systems moves: 13 sectors of 2054 bytes, 14 of 2048.
    for (const uint32_t writtenBy : {65536u, 28672u, 16384u, 4096u}) {
        // Each tape is read under the limit it was written with and under 65536. A reader that
        // could move more must still accept the shorter blocks. At 4096 bytes, a block holds two
        // sectors of 2048 bytes but only one of 2054.
        for (const uint8_t version : {uint8_t{0}, uint8_t{DDP_HEADER_210}}) {
            SCOPED_TRACE(testing::Message() << writtenBy << " bytes, header version " << int{version});
            RigOf<sim::TapeDrive> writer(library, TapeDriveMoving(writtenBy), GetParam());
            DDPPARAM param;
            SetDdpParamDefaults(param);
            param.headerVersion = version;
            param.needCss = version != 0;
            Require(output.Init(imagePath.c_str(), &param));
            Require(output.OutputToDLT(writer.Agent<IQVDevice_SeqAccess>(), nullptr, 0));
            for (const uint32_t parsedBy : {writtenBy, 65536u}) {
                RigOf<sim::TapeDrive> reader(library, TapeDriveMoving(parsedBy), GetParam());
                reader.drive->Load(writer.drive->Tape());
                // The log gathers the text of all parses, so without this one old message would
                // fail the check below for later tapes too.
                log.text.clear();
                EXPECT_EQ(CXDltOutput().ParseTape(reader.Agent<IQVDevice_SeqAccess>(), 0, &log), S_OK);
                EXPECT_EQ(reader.drive->Position(), writer.drive->Tape().blocks.size());
                EXPECT_THAT(log.text, Not(HasSubstr("fail to get data")));
            }
        }
    }
}

TEST_P(DltOutput, ParserFailsOnATapeThatEndsAnywhereEarly) {
    // Each pass drops the last block and parses what is left, down to a tape of a single block.
    while (Blocks().size() > 1) {
        Blocks().pop_back();
        EXPECT_EQ(Parse(), E_TAPE_MEDIUM_CHANGED) << Blocks().size();
    }
    Blocks().emplace_back();
    EXPECT_EQ(Parse(&log), E_TAPE_MEDIUM_CHANGED);
    EXPECT_THAT(log.text, HasSubstr("!! error case: DUMP HDRx in Hex format BlockCount(0) =="));
    // Both numbers are the same HRESULT, once in hex and once as a signed decimal.
    EXPECT_THAT(log.text, HasSubstr("Fail to parse... Error_Code(0x8004147a)(-2147216262)"));
}

TEST_P(DltOutput, ParserPassesOneReadErrorButNotALastingOneOrImpossibleLengths) {
    rig.drive->FailOpcode(sim::Opcode::Read6, 1, sim::sense::kUnrecoveredReadError, 23);
    EXPECT_EQ(Parse(), S_OK);
    // A lasting fault stays in place until ClearFaults. Its sense decides the result: a read error
    // is reported as a medium error, and a failure without sense as a changed medium.
    for (const sim::Sense sense : {sim::sense::kUnrecoveredReadError, sim::sense::kNone}) {
        rig.drive->FailOpcode(sim::Opcode::Read6, sim::kForGood, sense, 23);
        EXPECT_EQ(Parse(), sense == sim::sense::kNone ? E_TAPE_MEDIUM_CHANGED : E_TAPE_MEDIUM_ERROR);
        rig.drive->ClearFaults();
    }
    for (const std::string_view lengths : {"3276800000", "0000002048", "9999902048"}) {
        // Five digits of block length begin at byte 5 of the HDR2 label, and five of record length
        // follow. The cases are a record length of 0, a block length of 0, and a block length of
        // 99999, which is no multiple of 2048 and more than this drive moves.
        std::ranges::copy(lengths, &Blocks()[20][5]);
        EXPECT_EQ(Parse(), E_TAPE_MEDIUM_ERROR) << lengths;
    }
}

TEST_P(DltOutput, SourceThatReadsShorterThanItsSizeIsAFailure) {
    struct EndsEarly : CPriMultiFileSource {
        HRESULT ReadBytes(ByteSpan buffer, uint32_t& read) override {
            // The read at position 0 gets the whole buffer and later ones at most 2048 bytes. The
            // result code is still that of the base class, so the shortfall shows only in the
            // count.
            return CPriMultiFileSource::ReadBytes(buffer.first(Position() == 0 ? buffer.size() : 2048), read);
        }
    } source;
    Require(source.Open(IMAGEMODE_DATA, imagePath));
    EXPECT_EQ(output.VerifyTape(rig.Agent<IQVDevice_SeqAccess>(), nullptr, source), E_FILE_READ);
    EXPECT_TRUE(rig.IsIdle());
}

TEST_P(DltOutput, SplitSearchUsesTheCellsOfTheImage) {
    uint32_t chosen = 0;
    EXPECT_EQ(output.FindCellBoundarySplit(50, chosen), S_OK);
    EXPECT_EQ(chosen, 64u);
    // An object without Init has no image to search. The call fails but still stores the request,
    // which replaces the 64 from before.
    EXPECT_TRUE(FAILED(CXDltOutput().FindCellBoundarySplit(50, chosen)));
    EXPECT_EQ(chosen, 50u);
}

INSTANTIATE_TEST_SUITE_P(Drives, DltOutput,
                         testing::Values(sim::ShortBlocks::Silent, sim::ShortBlocks::Reported),
                         [](const auto& row) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names.
                             return row.param == sim::ShortBlocks::Silent ? "Silent" : "ReportingShortBlocks";
                         });

} // namespace
} // namespace tessaly::test
