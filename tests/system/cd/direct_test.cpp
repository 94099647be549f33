/*
 * Drives the track-at-once interface step by step, as a host would that supplies the blocks itself
 * instead of handing over a session. The order is Open, SetSessionParameters, then OpenTrack,
 * Write and CloseTrack for each track, CloseSession, and Close; calls made before Open are refused
 * with E_INVALID_STATE. The tests check the data on the simulated disc, the commands the drive
 * received, the error each refused command turns into, and whether the drive is released
 * afterwards.
 */
#include "system/cd/cd_fixture.h"
#include "tessaly/direct_cd.h"

namespace tessaly::test {
namespace {

// The data block types and track modes of the write parameters.
constexpr uint8_t kRawBlocks = 0;
// OpenTrack gets this with blocks of 2048 bytes, and kRawBlocks with blocks of 2352; WriteTrack
// keeps type, track mode and size in step.
constexpr uint8_t kMode1Blocks = 8;
constexpr uint8_t kAudioTrack = 0;
constexpr uint8_t kDataTrack = 4;

class DirectCd : public testing::Test {
protected:
    /// Ten blocks in two writes.
    Bytes WriteTrack(bool audio) {
        const uint32_t size = audio ? 2352 : 2048;
        // A new seed for each track gives each its own data, so tracks that were swapped or
        // written twice would show.
        const Bytes data = Noise(10 * size, ++m_seed);
        IQVDataWriter* writer = nullptr;
        uint32_t start = 0;
        uint32_t bytes = 0;
        uint32_t next = 0;
        Require(m_cd->OpenTrack(&writer, audio ? kRawBlocks : kMode1Blocks, audio ? kAudioTrack : kDataTrack,
                                &start, size));
        Require(writer->Write(data.data(), 4, nullptr, nullptr));
        // Goes on from the fifth block. `bytes` covers this call alone, 6 * size, while `next`
        // counts from the start of the track: start + 4 + 6. The first write shows that both
        // results may be left out.
        Require(writer->Write(&data[4 * size], 6, &bytes, &next));
        EXPECT_EQ(bytes, 6 * size);
        EXPECT_EQ(next, start + 10);
        return data;
    }

    // The order of these members matters: the rig is built from the library, and m_drive refers to
    // the rig's drive. Destruction runs backwards, so the recorder object goes before the rig and
    // the library.
    Library m_library;
    Rig m_rig{m_library, sim::BlankDisc(CdR)};
    sim::Recorder& m_drive = *m_rig.drive;
    ComPtr<IQVDirectCD_TAO> m_cd = m_library.Create<IQVDirectCD_TAO>(CLSID_OVXDirectCD);
    uint32_t m_seed = 0;
};

TEST_F(DirectCd, WritesSessionsOfTracksOfDifferentKinds) {
    std::vector<int> blockTypes;
    // Notes the block type of each set of write parameters offered to the drive and accepts them
    // all.
    m_drive.Options().acceptsWriteParameters = [&](const sim::WriteParameters& parameters) {
        blockTypes.push_back(parameters.blockType);
        return true;
    };
    ASSERT_EQ(m_cd->Open(m_rig.agent, 0, 0), S_OK);
    EXPECT_TRUE(m_drive.IsLocked());
    std::vector<Bytes> tracks;
    // The first session must leave the disc open for another; the second finalizes it.
    for (const uint8_t mode : {MS_MULTI, MS_FINAL}) {
        m_cd->SetSessionParameters(SESSIONFORMAT_CDROM, mode);
        for (const bool audio : {false, true, true}) {
            tracks.push_back(WriteTrack(audio));
            ASSERT_EQ(m_cd->CloseTrack(), S_OK);
        }
        ASSERT_EQ(m_cd->CloseSession(), S_OK);
    }
    EXPECT_EQ(m_cd->Close(), S_OK);

    for (uint32_t number = 1; number <= tracks.size(); ++number)
        EXPECT_TRUE(SameBytes(m_drive.Disc().TrackData(number), tracks[number - 1]));
    // Six tracks, data, audio, audio and the same again, need only four sets of parameters: the
    // second audio track in a row sends none.
    EXPECT_THAT(blockTypes, ElementsAre(8, 0, 8, 0));
    EXPECT_EQ(m_drive.Count(Opcode::SendOpcInformation), 2u);
    EXPECT_EQ(m_drive.Disc().sessions.size(), 2u);
    EXPECT_TRUE(m_drive.Disc().finalized);
    EXPECT_TRUE(m_drive.IsTrayOpen());
    EXPECT_TRUE(m_rig.IsIdle());
}

// The disc comes with one track in an open session, which is closed first, so the new track is
// number 2. With MS_MULTI the new session stays open and only the earlier one is counted; with
// MS_FINAL both are.
TEST_F(DirectCd, ClosesAnOpenSessionFirstAndMayLeaveItsOwnOpen) {
    for (const uint8_t mode : {MS_FINAL, MS_MULTI}) {
        m_drive.Insert(UsedDisc(Closure::OpenSession));
        ASSERT_EQ(m_cd->Open(m_rig.agent,
                             BURNPARAM_CLOSEOPENSESSIONFIRST | BURNPARAM_OPENSESSION |
                                 BURNPARAM_DONOTEJECTAFTERBURNING,
                             0),
                  S_OK);
        m_cd->SetSessionParameters(SESSIONFORMAT_CDROM, mode);
        const Bytes data = WriteTrack(false);
        EXPECT_EQ(m_cd->CloseTrack(), S_OK);
        EXPECT_EQ(m_cd->CloseSession(), S_OK);
        m_cd->Close();
        EXPECT_TRUE(SameBytes(m_drive.Disc().TrackData(2), data));
        EXPECT_EQ(m_drive.Disc().sessions.size(), mode == MS_FINAL ? 2u : 1u);
        EXPECT_TRUE(m_drive.IsLocked());
    }
}

TEST_F(DirectCd, NeedsExactlyOneOpenRecorderWithASuitableDisc) {
    const uint8_t block[2048] = {};
    EXPECT_EQ(m_cd->SetSessionParameters(0, MS_FINAL), E_INVALID_STATE);
    // The state is checked before the arguments: the missing writer pointer does not change the
    // error.
    EXPECT_EQ(m_cd->OpenTrack(nullptr, kMode1Blocks, kDataTrack, nullptr, 2048), E_INVALID_STATE);
    EXPECT_EQ(As<IQVDataWriter>(m_cd)->Write(block, 1, nullptr, nullptr), E_INVALID_STATE);
    EXPECT_EQ(m_cd->CloseTrack(), E_INVALID_STATE);
    EXPECT_EQ(m_cd->CloseSession(), E_INVALID_STATE);
    EXPECT_EQ(m_cd->Close(), S_OK);
    EXPECT_EQ(m_cd->Open(nullptr, 0, 0), E_INVALIDARG);

    m_drive.Remove();
    EXPECT_EQ(m_cd->Open(m_rig.agent, 0, 0), E_NO_DISC);
    m_drive.Insert(sim::BlankDisc(DvdPlusR));
    EXPECT_EQ(m_cd->Open(m_rig.agent, 0, 0), E_WRONG_MEDIA);
    m_drive.Insert(UsedDisc(Closure::Appendable));
    EXPECT_EQ(m_cd->Open(m_rig.agent, 0, 0), E_DISC_NOT_APPENDABLE);
    EXPECT_TRUE(m_rig.IsIdle());

    m_drive.Insert(sim::BlankDisc(CdRw));
    EXPECT_EQ(m_cd->Open(m_rig.agent, 0, 0), S_OK);
    // An object that is already open reports its own state, while a second object finds the drive
    // taken.
    EXPECT_EQ(m_cd->Open(m_rig.agent, 0, 0), E_INVALID_STATE);
    EXPECT_EQ(m_library.Create<IQVDirectCD_TAO>(CLSID_OVXDirectCD)->Open(m_rig.agent, 0, 0), E_DEVICE_BUSY);
    // Dropping the last reference without Close must still free and unlock the drive.
    m_cd.Reset();
    EXPECT_TRUE(m_rig.IsIdle());
    EXPECT_FALSE(m_drive.IsLocked());
}

TEST_F(DirectCd, SaysWhatTheDriveRefused) {
    ASSERT_EQ(m_cd->Open(m_rig.agent, 0, 0), S_OK);
    const Bytes data = WriteTrack(false);
    const auto writer = As<IQVDataWriter>(m_cd);
    // Starts at 1 so that the 0 expected after an empty write shows that the value was really
    // stored.
    uint32_t next = 1;
    EXPECT_EQ(writer->Write(data.data(), 0, nullptr, &next), S_OK);
    EXPECT_EQ(next, 0u);
    // 2^21 blocks of 2048 bytes are 2^32 bytes, which wraps to 0 in 32 bits. The count has to be
    // refused before such a length is used.
    EXPECT_EQ(writer->Write(data.data(), 1 << 21, nullptr, nullptr), E_INVALIDARG);

    m_drive.FailOpcode(Opcode::Write10, 1);
    EXPECT_EQ(writer->Write(data.data(), 1, nullptr, nullptr), E_WRITE_FAILED);
    m_drive.FailOpcode(Opcode::SynchronizeCache, 1);
    EXPECT_EQ(m_cd->CloseTrack(), E_FLUSH_CACHE_FAILED);
    // Three refusals are spread over two calls, and the second succeeds. With one try a call it
    // would fail too, so CloseTrack has to repeat a refused command. CloseSession below fails
    // after a single refusal.
    m_drive.FailOpcode(Opcode::CloseTrackSession, 3);
    EXPECT_EQ(m_cd->CloseTrack(), E_CLOSE_TRACK_FAILED);
    EXPECT_EQ(m_cd->CloseTrack(), S_OK);
    m_drive.FailOpcode(Opcode::CloseTrackSession, 1);
    EXPECT_EQ(m_cd->CloseSession(), E_CLOSE_SESSION_FAILED);
}

TEST_F(DirectCd, ATestWriteLeavesTheDiscAlone) {
    constexpr uint32_t kFlags = BURNPARAM_TESTWRITE | BURNPARAM_DONOTEJECTAFTERBURNING;
    ASSERT_EQ(m_cd->Open(m_rig.agent, kFlags, 0), S_OK);
    const Bytes data = WriteTrack(false);
    EXPECT_EQ(m_cd->CloseTrack(), S_OK);
    EXPECT_EQ(m_cd->CloseSession(), S_OK);
    m_cd->Close();
    // The test flag must not outlast Close, or a later job on this device would inherit it.
    EXPECT_EQ(m_rig.Agent<IQVDeviceClient>()->GetTestWrite(), 0);

    // Open does not look for this ability; OpenTrack refuses instead of writing for real. No track
    // is open after that, so Write is refused as well. The last check covers both halves: the disc
    // is still blank.
    m_drive.Options().testWrite = false;
    ASSERT_EQ(m_cd->Open(m_rig.agent, kFlags, 0), S_OK);
    EXPECT_EQ(m_cd->OpenTrack(nullptr, kMode1Blocks, kDataTrack, nullptr, 2048), E_NOTIMPL);
    EXPECT_EQ(As<IQVDataWriter>(m_cd)->Write(data.data(), 1, nullptr, nullptr), E_INVALID_STATE);
    EXPECT_TRUE(m_drive.Disc() == sim::BlankDisc(CdR));
}

} // namespace
} // namespace tessaly::test
