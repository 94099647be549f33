/*
 * Checks the simulated drive through its replies: sense codes, returned bytes and a few counters.
 * Each test starts with a fresh drive from the fixture, but inside a test the order of commands
 * matters, because a pending medium change, an armed fault, a busy state or a filled buffer shapes
 * the answers that follow.
 */
#include "recorder_fixture.h"

#include <thread>

namespace tessaly::test {
namespace {

using SimRecorder = RecorderTest;

constexpr std::string_view kTestUnitReady = "00 00 00 00 00 00";
constexpr std::string_view kEject = "1B 00 00 00 02 00";

TEST_F(SimRecorder, DeliversOnlyWhatATransportCould) {
    const Bytes inquiry = Hex("12 00 00 00 24 00");
    // The allocation length 24h asks for 36 bytes, and byte 4 agrees: 1Fh, or 31, bytes follow the
    // first five.
    EXPECT_EQ(Slice(Ask(inquiry), 0, 12), Hex("05 80 05 02 1F 00 00 00 54 45 53 53"));
    EXPECT_EQ(Ask("12 00 00 00 05 00").size(), 5U);

    // One byte less than the 36 the command announces is a data phase error, and so is sending 36
    // bytes out to a command that answers with data.
    Bytes small(35);
    EXPECT_EQ(sim::SenseOf(m_drive.Execute({inquiry, host::Direction::In, small})), sense::kDataPhaseError);
    EXPECT_EQ(Send(inquiry, Bytes(36)), sense::kDataPhaseError);
    // Opcode 51h takes a ten-byte block, and only six are given.
    EXPECT_EQ(Send("51 00 00 00 00 00"), sense::kInvalidFieldInCdb);
    EXPECT_EQ(Send("C7 00 00 00 00 00"), sense::kInvalidOpcode);

    Bytes large(m_drive.MaxTransfer() + 1);
    // Beyond the transfer limit there is no sense to decode, only an undelivered status. `Send`
    // would count that as a failure, hence the direct call here and `Ask` after closing.
    EXPECT_EQ(m_drive.Execute({inquiry, host::Direction::In, large}).status, host::Status::Undelivered);
    m_drive.Close();
    Ask(inquiry);
    EXPECT_EQ(m_reply.status, host::Status::Undelivered);
}

TEST_F(SimRecorder, TrayLocksEjectsAndReloads) {
    EXPECT_EQ(Send(kTestUnitReady), sense::kNoMediumTrayClosed);
    Insert(sim::BlankDisc(MediumKind::CdR));
    EXPECT_EQ(Send("1E 00 00 00 01 00"), kGood);
    EXPECT_EQ(Send(kEject), sense::kRemovalPrevented);
    EXPECT_EQ(Send("1E 00 00 00 00 00"), kGood);
    EXPECT_EQ(Send(kEject), kGood);
    EXPECT_EQ(Send(kTestUnitReady), sense::kNoMediumTrayOpen);
    // Ejecting keeps the disc with the drive, so the load command below can bring it back, and
    // that again reports one medium change.
    EXPECT_TRUE(Disc().IsBlank());
    EXPECT_EQ(Send("1B 00 00 00 03 00"), kGood);
    EXPECT_EQ(Send(kTestUnitReady), sense::kMediumChanged);
    EXPECT_EQ(Send(kTestUnitReady), kGood);
}

TEST_F(SimRecorder, InjectedFaultsHitTheChosenCommandAndHaveNoEffect) {
    Insert(sim::BlankDisc(MediumKind::CdR));
    // The index counts from zero over the commands to come: the poll is 0 and passes, the eject is
    // 1 and fails. The next poll succeeds because the tray never opened.
    m_drive.FailCommand(1);
    EXPECT_EQ(Send(kTestUnitReady), kGood);
    EXPECT_EQ(Send(kEject), sense::kInternalFailure);
    EXPECT_EQ(Send(kTestUnitReady), kGood);

    // This fault is tied to an opcode and stays armed, so both ejects fail while the poll between
    // them passes.
    m_drive.FailOpcode(sim::Opcode::StartStopUnit, sim::kForGood, sense::kWriteError);
    EXPECT_EQ(Send(kEject), sense::kWriteError);
    EXPECT_EQ(Send(kTestUnitReady), kGood);
    EXPECT_EQ(Send(kEject), sense::kWriteError);
    // One fault by index and two by opcode make 3. The failed ejects still count as received
    // commands.
    EXPECT_EQ(m_drive.FaultsFired(), 3U);
    EXPECT_EQ(m_drive.Count(sim::Opcode::StartStopUnit), 3U);
    EXPECT_NE(m_drive.Refusals().find("1B 00 00 00 02 00 -> 03 0C 00 injected fault"), std::string::npos);
}

TEST_F(SimRecorder, AnImmediateCommandKeepsTheDriveBusyAndReportsProgress) {
    Insert(sim::DataDisc(MediumKind::CdRw, Noise(2048)));
    m_drive.Options().busyPolls = 3;
    // Bit 10h of byte 1 asks for an immediate return, so success here means only that blanking has
    // begun.
    ASSERT_EQ(Send("A1 11 00 00 00 00 00 00 00 00 00 00"), kGood);
    EXPECT_EQ(Send(kTestUnitReady), sense::kOperationInProgress);
    // The leading 80h marks the progress field as valid. The first of three busy polls shows 4000h
    // of 10000h, a quarter; the second, read through REQUEST SENSE, shows 8000h, a half. The
    // refused eject uses up the third, so the next poll finds the drive ready.
    EXPECT_EQ(GetNumber(m_reply.sense, 15, 3), 0x804000U);
    EXPECT_EQ(Slice(Ask("03 00 00 00 12 00"), 12, 6), Hex("04 07 00 80 80 00"));
    EXPECT_EQ(Send(kEject), sense::kOperationInProgress);
    EXPECT_EQ(Send(kTestUnitReady), kGood);
    EXPECT_TRUE(Disc() == sim::BlankDisc(MediumKind::CdRw));
}

TEST_F(SimRecorder, ModeSelectRefusesWhatIsNoValidPage) {
    EXPECT_EQ(SelectWriteParameters(3, 4, 3), kGood);
    // Block type has to suit write type: 8 is refused with raw writing (3), and 15 with
    // track-at-once (1).
    EXPECT_EQ(SelectWriteParameters(3, 4, 8), sense::kInvalidFieldInParameters);
    EXPECT_EQ(SelectWriteParameters(1, 4, 15), sense::kInvalidFieldInParameters);
    // 84h keeps track mode 4 but sets the multi-session bits to 2, which is refused.
    EXPECT_EQ(SelectWriteParameters(1, 0x84, 8), sense::kInvalidFieldInParameters);
    m_drive.Options().refusedWriteTypes = {sim::WriteType::SessionAtOnce};
    EXPECT_EQ(SelectWriteParameters(2, 4, 8), sense::kInvalidFieldInParameters);
    // Four refusals later the raw setting from the first call still stands, so a refused select
    // changes nothing.
    EXPECT_EQ(m_drive.CurrentWriteParameters().writeType, sim::WriteType::Raw);

    Bytes caching = Ask("5A 00 08 00 00 00 00 01 00 00");
    caching.at(10) = 0x04;
    // The same list fails without the page format bit (10h in byte 1), and then with length 13h,
    // or 19, one short of the 20 bytes of header and page.
    EXPECT_EQ(Send("55 00 00 00 00 00 00 00 14 00", caching), sense::kInvalidFieldInCdb);
    EXPECT_EQ(Send("55 10 00 00 00 00 00 00 13 00", caching), sense::kParameterListLength);
    EXPECT_EQ(Send("55 10 00 00 00 00 00 00 14 00", caching), kGood);
    EXPECT_EQ(Ask("5A 00 08 00 00 00 00 01 00 00"), caching);
    caching.at(11) = 1;
    EXPECT_EQ(Send("55 10 00 00 00 00 00 00 14 00", caching), sense::kInvalidFieldInParameters);
}

TEST_F(SimRecorder, FeaturesAreCurrentForTheirMediaOnly) {
    const struct {
        MediumKind kind;
        uint32_t profile;
        std::vector<uint32_t> current;
    } cases[] = {
        {MediumKind::CdR, 0x09, {0x21, 0x2D, 0x2E}},       {MediumKind::DvdR, 0x11, {0x21, 0x2F}},
        {MediumKind::DvdRwRestricted, 0x13, {0x23, 0x2C}}, {MediumKind::DvdPlusRDl, 0x2B, {0x2B, 0x3B}},
        {MediumKind::DvdPlusRw, 0x1A, {0x23, 0x2A}},       {MediumKind::DvdRam, 0x12, {0x20, 0x23}},
        {MediumKind::BdRe, 0x43, {0x23, 0x40, 0x41}},      {MediumKind::HdDvdRom, 0x50, {0x50}},
    };
    for (const auto& c : cases) {
        Insert(sim::BlankDisc(c.kind));
        // Asks for current features only, starting at 0020h, so the lower-numbered ones stay out
        // of the lists above.
        const Bytes reply = Ask("46 01 00 20 00 00 00 04 00 00");
        EXPECT_EQ(GetNumber(reply, 6, 2), c.profile);
        std::vector<uint32_t> current;
        // Descriptors start after the 8-byte header, and byte 3 of each gives the length beyond
        // its first four bytes: a value of 4 moves on by 8. The loop ends only at a feature
        // numbered 100h or above, so the reply must contain one.
        for (size_t at = 8; GetNumber(reply, at, 2) < 0x100; at += 4 + reply[at + 3])
            current.push_back(GetNumber(reply, at, 2));
        EXPECT_EQ(current, c.current) << c.profile;
    }
}

// Whatever a block holds, the answer is a reply; the sanitizers watch the rest.
TEST_F(SimRecorder, SurvivesArbitraryCommandsOnEveryMedium) {
    const Bytes opcodes = Hex("04 1B 23 25 28 2A 35 42 43 46 51 52 53 5A 5B 5D A1 AC AD B6 BE BF");
    uint32_t seed = 0;
    for (const sim::MediumType& type : sim::MediaTable()) {
        for (const sim::Medium& medium : {sim::BlankDisc(type.kind), sim::DataDisc(type.kind, Noise(4096))}) {
            Insert(medium);
            for (int round = 0; round < 150; ++round) {
                Bytes cdb = Noise(12, ++seed);
                // The remainder picks one of the 22 opcodes: a first byte of 30h is 48, leaves 4
                // and selects 28h.
                cdb[0] = opcodes[cdb[0] % opcodes.size()];
                // Keeps fields small and mostly zero, so that more blocks get past the first field
                // checks: 5Eh becomes 2, while 60h and above become 0.
                for (uint8_t& byte : std::span(cdb).subspan(1))
                    byte = byte < 0x60 ? byte % 4 : 0;
                // A data phase error can mean that the command wanted to return data, so the same
                // block is tried again in that direction.
                if (Send(cdb, Noise(2048, seed)) == sense::kDataPhaseError)
                    Ask(cdb);
            }
        }
    }
}

TEST_F(SimRecorder, APacedDriveTakesItsTimeAndCountsUnderruns) {
    constexpr double kRate = 100e6;
    Insert(sim::BlankDisc(MediumKind::DvdPlusR));
    m_drive.Options().discard = true;
    // At this rate the 32 pieces that fill the buffer, 2,097,152 bytes, drain in about 21 ms. The
    // 40 ms pause outlasts that and causes the single underrun expected below.
    m_drive.Options().bytesPerSecond = kRate;
    const Bytes data(65536, 1);
    for (int32_t piece = 0; piece < 33; ++piece) {
        if (piece == 32) // the buffer has just filled, and lasts 21 ms
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        ASSERT_EQ(Write(piece * 32, 32, data), kGood);
    }
    // The 33 pieces covered blocks 0 to 1055, so address 0 is no longer writable. The refused
    // write adds nothing to the byte count.
    EXPECT_EQ(Write(0, 32, data), sense::kInvalidAddressForWrite);
    EXPECT_EQ(Flush(), kGood);
    EXPECT_EQ(m_drive.Statistics().underruns, 1U);
    EXPECT_EQ(m_drive.Statistics().bytes, 33U * data.size());
    // 33 pieces are 2,162,688 bytes, which take at least 21.6 ms at the set rate.
    EXPECT_GT(m_drive.Statistics().dataPhase.count(), 33 * data.size() / kRate);
    // The data sent was all ones; reading zeros shows that `discard` counts the bytes but does not
    // keep them.
    EXPECT_EQ(Disc().UserData(0, 1), Bytes(2048));
}

} // namespace
} // namespace tessaly::test
