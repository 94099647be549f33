#include "support/memory_source.h"
#include "support/rig.h"
#include "support/wav_file.h"

#include "sim/recorder/discs.h"

namespace tessaly::test {
namespace {

TEST(BurnData, IsSizedAndReadByAHostAndEndsWithTheBurnObject) {
    const Library library;
    const TempFolder folder;
    Bytes samples = Noise(3 * 2352 + 4);
    const std::string path = folder.Write("a.wav", MakeWav(samples));
    {
        const auto burner = library.Create<XOVIBurnDataMgr>(CLSID_OVXBurnCom);
        IQVTrackMgr* session = nullptr;
        IQVTrack* track = nullptr;
        EXPECT_EQ(burner->CreateBurnData(nullptr), S_OK);
        Require(burner->CreateBurnData(&session));
        Require(session->CreateTrack(&track));
        const auto estimate = As<XOVIBurnFactory3>(burner);
        uint32_t capacity = 0;
        uint32_t needed = 0;
        EXPECT_EQ(estimate->EstimateSize(session, nullptr, nullptr, &needed, 0), E_INVALIDARG);

        Require(track->SetSourceFile(path.c_str(), BLOCKTYPE_AUDIO, SUBCHANNEL_NONE));
        track->SetPregap(2);
        const Rig rig(library, sim::BlankDisc(sim::MediumKind::CdR));
        EXPECT_EQ(estimate->EstimateSize(session, rig.agent, &capacity, &needed, BURNPARAM_KEEPDISCOPEN),
                  S_OK);
        EXPECT_EQ(needed, 2u + 3 + 11402);
        EXPECT_GT(capacity, 300000u);
        EXPECT_TRUE(rig.IsIdle());

        IQVReadBlock* reader = As<IQVReadBlock>(session);
        Bytes blocks(3 * 2352, 0xEE);
        Require(reader->Open());
        Require(reader->ReadBlock(READFORM_RAW, SUBCHANNEL_NONE, 0, 3, blocks.data(), nullptr, nullptr));
        samples.insert(samples.begin(), 2 * 2352, 0);
        samples.resize(blocks.size());
        EXPECT_TRUE(SameBytes(blocks, samples));
    }
    // The session was left in the middle of its file.
    EXPECT_TRUE(DeleteFileA(path.c_str()));
    EXPECT_EQ(library.CanUnloadNow(), S_OK);
}

TEST(BurnData, AnEstimateThatCannotBeMadeFails) {
    const Library library;
    MemorySource source(Noise(2048), BLOCKTYPE_MODE1, 0);
    const auto burner = library.Create<XOVIBurnDataMgr>(CLSID_OVXBurnCom);
    const auto estimate = As<XOVIBurnFactory3>(burner);
    IQVTrackMgr* session = nullptr;
    IQVTrack* track = nullptr;
    Require(burner->CreateBurnData(&session));
    Require(session->CreateTrack(&track));
    Require(track->SetDataSource(&source));
    EXPECT_EQ(estimate->EstimateSize(session, nullptr, nullptr, nullptr, 0), E_BLOCK_SIZE);

    const Rig rig(library, sim::BlankDisc(sim::MediumKind::CdR));
    rig.drive->RefuseOpen();
    uint32_t capacity = 1;
    EXPECT_EQ(estimate->EstimateSize(nullptr, rig.agent, &capacity, nullptr, 0), E_DEVICE_BUSY);
    EXPECT_EQ(capacity, 0u);
}

} // namespace
} // namespace tessaly::test
