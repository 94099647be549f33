// The fuzzers reach each decoder alone. Here the disc managers, which need Windows, act on what is
// decoded: the checked build traps on an overrun of a span and on overflowing arithmetic.

#include "support/image_files.h"
#include "system/discs/source_discs.h"

#include <random>

namespace tessaly::test {
namespace {

using sim::Opcode;

void Damage(std::span<uint8_t> reply, std::mt19937& random) {
    constexpr uint32_t kExtremes[] = {0, 1, 0xFF, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF};
    if (reply.size() < 4 || random() % 4 != 0)
        return;
    if (random() % 2 == 0)
        reply[random() % reply.size()] = static_cast<uint8_t>(random());
    else
        sim::PutNumber(reply, random() % (reply.size() / 4) * 4, 4,
                       kExtremes[random() % std::size(kExtremes)]);
}

void DamageReplies(const Rig& rig, std::mt19937& random) {
    // Without a table of contents the parser goes by track information.
    if (random() % 2 == 0)
        rig.drive->FailOpcode(Opcode::ReadToc, sim::kForGood, sim::sense::kInvalidFieldInCdb);
    rig.drive->SetTamper([&random](const host::Command& command, host::Reply& reply) {
        const std::span<uint8_t> data = command.data.first(reply.transferred);
        // The sub-channel is the last of what READ CD gives.
        const bool isBlock = Opcode{command.cdb[0]} == Opcode::ReadCd;
        if (command.direction == host::Direction::In)
            Damage(isBlock ? data.last(std::min<size_t>(data.size(), 96)) : data, random);
        // The parser asks a DVD about every track that is claimed, and 65,535 of them take seconds.
        constexpr size_t kLastTrackHighAt = 11;
        if (Opcode{command.cdb[0]} == Opcode::ReadDiscInformation && data.size() > kLastTrackHighAt)
            data[kLastTrackHighAt] = 0;
    });
}

void ReadEachTracksStart(const Manager& manager) {
    for (int32_t index = 0; index < manager.basic->GetTrackCount(); ++index) {
        IQVDataSource* created = nullptr;
        if (FAILED(manager.basic->CreateTrackSource(index, &created, nullptr)))
            continue;
        const SourcePtr source(created);
        Bytes piece(5000);
        uint32_t read = 0;
        if (SUCCEEDED(source->Open()))
            source->Read(piece.data(), static_cast<uint32_t>(piece.size()), &read);
        EXPECT_LE(read, piece.size());
    }
}

// --gtest_random_seed gives other damage.
TEST(DamagedSource, RepliesAreParsedOrRefusedAndLeaveTheDriveIdle) {
    const Library library;
    std::mt19937 random(static_cast<uint32_t>(GTEST_FLAG_GET(random_seed)));
    for (const sim::Medium& disc : {AudioCd(), MixedCd(), TwoSessionCd(), Dvd()}) {
        const Rig rig(library, disc);
        rig.drive->EnableLog(false);
        int opened = 0;
        for (int round = 0; round < 10; ++round) {
            rig.drive->ClearFaults();
            DamageReplies(rig, random);
            if (const Manager manager(library); SUCCEEDED(manager.basic->OpenDisc(rig.agent, 0))) {
                ++opened;
                uint32_t needed = 0;
                manager.Get<IQVDiscManager4>()->EstimateCopySize(nullptr, nullptr, &needed, 0);
                ReadEachTracksStart(manager);
            }
            ASSERT_TRUE(rig.IsIdle());
        }
        EXPECT_GT(opened, 0);
    }
}

class DamagedImage : public testing::TestWithParam<uint32_t> {};

TEST_P(DamagedImage, IsRefusedOrCopiedWithAllItsSound) {
    const Library library;
    const TempFolder folder;
    const Bytes sound = Noise(600 * 2352);
    for (const auto field : {&IxbTrack::kind, &IxbTrack::start, &IxbTrack::session, &IxbTrack::number,
                             &IxbTrack::pregap, &IxbTrack::freeBlocks}) {
        IxbFile image{.tracks = {{.length = 300}, {.start = 300, .length = 300, .number = 2}}, .data = sound};
        image.tracks.back().*field = GetParam();
        const std::string path = folder.Write("damaged.ixb", image.Build());
        const Manager manager(library);
        const Rig target(library, sim::BlankDisc(MediumKind::CdR));
        if (SUCCEEDED(manager.Get<IQVDiscManager3>()->OpenImageFile(path.c_str(), 0, 0)) &&
            SUCCEEDED(manager.CopyTo(target))) {
            const sim::Medium& copy = target.drive->Disc();
            EXPECT_TRUE(SameBytes(Joined({copy.TrackData(1), copy.TrackData(2)}), sound));
        }
        EXPECT_TRUE(target.IsIdle());
    }
}

INSTANTIATE_TEST_SUITE_P(, DamagedImage, testing::Values(0, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF));

TEST(OutsizedImage, IsRefusedBeforeItIsCopied) {
    const Library library;
    const TempFolder folder;
    const auto open = [&](uint32_t pregap, uint32_t length) {
        IxbFile image{
            .tracks = {{.length = 300},
                       {.start = 300, .length = length, .number = 2, .pregap = pregap, .nextWritable = 600}},
            .data = Noise(600 * 2352)};
        const Manager manager(library);
        uint32_t needed = 0;
        const HRESULT result = manager.Get<IQVDiscManager3>()->OpenImageFile(
            folder.Write("image.ixb", image.Build()).c_str(), 0, 0);
        manager.Get<IQVDiscManager4>()->EstimateCopySize(nullptr, nullptr, &needed, 0);
        return std::pair(result, needed);
    };
    EXPECT_EQ(open(150, 300), std::pair(S_OK, 750u));
    // A CD holds 100 minutes at the most.
    EXPECT_EQ(open(450'000 - 600, 300), std::pair(S_OK, 450'000u));
    for (const auto& [pregap, length] : {std::pair(450'000u - 599, 300u), {0xFFFFFFFF, 300}, {0, 0xFFFFFFFF}})
        EXPECT_EQ(open(pregap, length).first, E_IMAGE_INVALID) << pregap << " " << length;
}

TEST(OutsizedImage, IsNotCopiedToACdThatCannotHoldIt) {
    const Library library;
    const TempFolder folder;
    // Within 100 minutes, and beyond the 80 of the target.
    IxbFile image{
        .tracks = {{.length = 300}, {.start = 400'300, .length = 300, .number = 2, .pregap = 400'000}},
        .data = Noise(600 * 2352)};
    const Manager manager(library);
    Require(manager.Get<IQVDiscManager3>()->OpenImageFile(folder.Write("image.ixb", image.Build()).c_str(), 0,
                                                          0));
    const Rig target(library, sim::BlankDisc(MediumKind::CdR));
    EXPECT_EQ(manager.CopyTo(target), E_DISC_SPACE);
    EXPECT_EQ(target.drive->Count(sim::Opcode::Write10), 0u);
    EXPECT_TRUE(target.drive->Disc().IsBlank());
    EXPECT_TRUE(target.IsIdle());
}

} // namespace
} // namespace tessaly::test
