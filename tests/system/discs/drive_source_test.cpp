#include "support/callbacks.h"
#include "system/discs/source_discs.h"

namespace tessaly::test {
namespace {

using sim::Opcode;

class DriveSource : public testing::Test {
protected:
    static SourcePtr Range(const Manager& manager, int32_t first, int32_t last,
                           uint32_t* bytesPerRead = nullptr) {
        IQVDataSource* source = nullptr;
        Require(manager.Get<IQVDiscManager6>()->CreateRangeSource(&source, bytesPerRead, first, last));
        Require(source->Open());
        return SourcePtr(source);
    }

    Library library;
    Bytes bytes;
};

TEST_F(DriveSource, ContinuesAtTheByteAskedForAndStartsOverWhenReopened) {
    const Rig rig(library, AudioCd());
    const Manager manager(library, rig);
    const Bytes track = rig.drive->Disc().TrackData(2);
    const SourcePtr source = manager.Source(1);
    const auto restIsFrom = [&](size_t position) {
        Require(ReadToEnd(*source, bytes));
        return SameBytes(bytes, std::span(track).subspan(position));
    };

    ASSERT_EQ(source->Seek(SEEK_FROM_START, 3528), S_OK);
    ASSERT_EQ(source->Seek(SEEK_FROM_POSITION, 70'001), S_OK);
    EXPECT_TRUE(restIsFrom(73'529));
    ASSERT_EQ(source->Seek(SEEK_FROM_LAST_BYTE, 0), S_OK);
    EXPECT_TRUE(restIsFrom(track.size() - 1));
    ASSERT_EQ(As<IKdsStream>(source.get())->Seek(track.size() + 5), S_OK);
    EXPECT_TRUE(restIsFrom(track.size()));

    ASSERT_EQ(As<IXDVDBlockBuffer>(source.get())->ReadFirst(0, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(source->Seek(SEEK_FROM_START, 1), E_FAIL);
    source->Close();
    EXPECT_EQ(ReadToEnd(*source, bytes), E_READ_FAILED);
    ASSERT_EQ(source->Open(), S_OK);
    EXPECT_TRUE(restIsFrom(0));
}

TEST_F(DriveSource, AgreesOnPiecesThatBothTheDriveAndTheCallerCanHold) {
    for (const auto& [transfer, piece] : {std::pair(16'384u, 16'384u), {262'144u, 49'152u}}) {
        const Rig rig(library, Dvd(), WithTransferSize(transfer));
        const Manager manager(library, rig);
        const SourcePtr source = Range(manager, 100, 199);
        auto* pieces = As<IXDVDBlockBuffer>(source.get());
        uint32_t size = 50'000;
        uint32_t read = 0;
        uint8_t* own = nullptr;
        Bytes buffer(size);
        EXPECT_EQ(pieces->ReadAt(0, buffer.data(), &read), E_FAIL);
        ASSERT_EQ(pieces->ReadFirst(0, buffer.data(), &size, &read), S_OK);
        EXPECT_EQ(size, piece);
        EXPECT_TRUE(SameBytes(std::span(buffer).first(read),
                              rig.drive->Disc().UserData(100, static_cast<int32_t>(piece / 2048))));
        ASSERT_EQ(pieces->GetBufferAt(97, &own, &read), S_OK);
        EXPECT_TRUE(SameBytes({own, read}, rig.drive->Disc().UserData(197, 3)));
        size = 2047;
        EXPECT_EQ(pieces->ReadFirst(0, buffer.data(), &size, &read), E_INVALIDARG);
    }
}

TEST_F(DriveSource, GivesUserDataWhenAskedTo) {
    const Rig rig(library, MixedCd());
    const Manager manager(library, rig, OPENOPTION_USER_DATA);
    ASSERT_EQ(ReadToEnd(*manager.Source(0), bytes), S_OK);
    EXPECT_TRUE(SameBytes(bytes, rig.drive->Disc().TrackData(1)));
    ASSERT_EQ(ReadToEnd(*manager.Source(1), bytes), S_OK);
    EXPECT_TRUE(SameBytes(bytes, rig.drive->Disc().UserData(470, 385))) << "with the pause that holds sound";
}

TEST_F(DriveSource, ToleratesUnreadableBlocksOnlyWhereItMay) {
    enum class Disc { Pressed, Recordable, Dvd };
    constexpr int32_t kDiscEnd = -1;
    /// Counted back from the range's last block.
    const auto last = [](int32_t count) {
        std::set<int32_t> run;
        for (int32_t back = 0; back < count; ++back)
            run.insert(back);
        return run;
    };
    const struct {
        const char* name;
        Disc disc;
        int32_t last;
        std::set<int32_t> unreadable;
        bool ignoreErrors;
        HRESULT result;
    } cases[] = {
        {"in the middle", Disc::Pressed, 99, {59}, false, E_READ_FAILED},
        {"when told to", Disc::Pressed, 99, {59, 58, 9}, true, S_OK},
        {"a pressed CD has no run-out", Disc::Pressed, kDiscEnd, last(2), false, E_READ_FAILED},
        {"the run-out that ends a session", Disc::Recordable, kDiscEnd, last(2), false, S_OK},
        {"more than a run-out", Disc::Recordable, kDiscEnd, last(3), false, E_READ_FAILED},
        {"a link is no run-out", Disc::Recordable, kDiscEnd, last(7), false, E_READ_FAILED},
        {"nor the end of a range inside a track", Disc::Recordable, 99, last(2), false, E_READ_FAILED},
        // Each within the last piece of a large transfer size.
        {"four seconds", Disc::Recordable, 889, last(300), false, E_READ_FAILED},
        {"a second and more", Disc::Recordable, 887, last(100), false, E_READ_FAILED},
        {"near the end", Disc::Recordable, kDiscEnd, {2}, false, E_READ_FAILED},
        {"a CD's first blocks", Disc::Recordable, 99, {89}, false, E_READ_FAILED},
        {"a DVD's system area", Disc::Dvd, 99, {89}, false, S_OK},
        {"behind it", Disc::Dvd, 99, {82}, false, E_READ_FAILED},
        {"a DVD's end", Disc::Dvd, kDiscEnd, last(2), false, E_READ_FAILED},
    };
    for (const uint32_t transfer : {64u << 10, 256u << 10, 1u << 20}) {
        for (const auto& row : cases) {
            sim::Medium original = row.disc == Disc::Dvd ? Dvd() : AudioCd();
            if (row.disc == Disc::Recordable)
                original.kind = MediumKind::CdR;
            const Rig rig(library, original, WithTransferSize(transfer));
            const Manager manager(library, rig);
            sim::Medium& disc = rig.drive->Disc();
            const sim::RecordedTrack& final = disc.tracks.back();
            const int32_t lastBlock = row.last == kDiscEnd ? final.start + final.length - 1 : row.last;
            Bytes expected = disc.UserData(0, lastBlock + 1);
            const int32_t size = row.disc == Disc::Dvd ? 2048 : 2352;
            disc.unreadable.clear();
            for (const int32_t back : row.unreadable) {
                std::fill_n(expected.begin() + (lastBlock - back) * size, size, 0);
                disc.unreadable.insert(lastBlock - back);
            }
            rig.Agent<IKCDRDiscSourceErrorReport2>()->SetErrorReportFlag(row.ignoreErrors);

            const SourcePtr source = Range(manager, 0, lastBlock);
            ASSERT_EQ(ReadToEnd(*source, bytes), row.result) << row.name << " at " << transfer;
            if (row.result == S_OK)
                EXPECT_TRUE(SameBytes(bytes, expected)) << row.name << " at " << transfer;
            else
                EXPECT_EQ(ReadToEnd(*source, bytes), row.result) << row.name << ": a failure is no end";
        }
    }
}

TEST_F(DriveSource, NeverTakesAFailingDriveForUnreadableBlocks) {
    const Rig rig(library, AudioCd());
    const Manager manager(library, rig);
    rig.drive->FailOpcode(Opcode::ReadCd, 1, sim::sense::kUnrecoveredReadError, 9);
    ASSERT_EQ(ReadToEnd(*Range(manager, 0, 9), bytes), S_OK);
    EXPECT_TRUE(SameBytes(bytes, rig.drive->Disc().UserData(0, 10))) << "the last block is tried again";

    rig.Agent<IKCDRDiscSourceErrorReport2>()->SetErrorReportFlag(1);
    for (const sim::Sense sense : {sim::sense::kNoMedium, sim::sense::kInternalFailure}) {
        rig.drive->ClearFaults();
        rig.drive->FailOpcode(Opcode::ReadCd, sim::kForGood, sense, 5);
        EXPECT_EQ(ReadToEnd(*Range(manager, 0, 9), bytes), E_READ_FAILED);
    }
}

TEST_F(DriveSource, LivesUntilTheHostReleasesItWhoeverElseHeldIt) {
    const Rig rig(library, Dvd());
    const Manager manager(library, rig);
    const SourcePtr source = manager.Source(0);
    {
        const auto sessions = library.Create<XOVIBurnDataMgr>(CLSID_OVXBurnCom);
        IQVTrackMgr* session = nullptr;
        IQVTrack* track = nullptr;
        Require(sessions->CreateBurnData(&session));
        Require(session->CreateTrack(&track));
        Require(track->SetDataSource(source.get()));
    }
    ASSERT_EQ(ReadToEnd(*source, bytes), S_OK);
    EXPECT_TRUE(SameBytes(bytes, rig.drive->Disc().TrackData(1)));
}

TEST_F(DriveSource, TheSpeedTestReadsTheSourceAndCanBeCancelled) {
    ProgressRecord progress;
    const Rig rig(library, Dvd());
    const Manager manager(library, rig);
    const auto tester = manager.Get<IQVDiscManager3>();
    const SourcePtr source = manager.Source(0);
    source->Close();
    rig.Agent<IQVDeviceClient2>()->SetReadSpeed(5540);
    uint32_t rate = 0;
    uint32_t speed = 0;
    EXPECT_EQ(tester->TestReadSpeed(rig.agent, source.get(), &progress, 40, 20.0, &rate, &speed), S_OK);
    EXPECT_GT(rate, 0u);
    EXPECT_EQ(speed, rig.drive->WriteSpeed());
    EXPECT_EQ(rig.drive->ReadSpeed(), 5540u);
    EXPECT_THAT(progress.Percents(), testing::Each(testing::AllOf(testing::Ge(40u), testing::Le(60u))));

    progress.CancelFrom(0);
    EXPECT_EQ(tester->TestReadSpeed(rig.agent, source.get(), &progress, 0, 100.0, nullptr, nullptr), E_ABORT);
    rig.drive->Disc().unreadable = {20};
    EXPECT_EQ(tester->TestReadSpeed(rig.agent, source.get(), nullptr, 0, 100.0, &rate, nullptr),
              E_READ_FAILED);
    EXPECT_EQ(rate, 0u);
}

} // namespace
} // namespace tessaly::test
