/*
 * Probes simulated discs through a device agent and checks which sector mode, block size and
 * CD-ROM XA verdict come back. The drive's count of READ CD commands shows whether a probe read
 * the disc at all or answered without doing so.
 */
#include "cdformat/sector_mode.h"

#include "runtime/bytes.h"
#include "sim/recorder/discs.h"
#include "support/rig.h"

namespace tessaly::test {
namespace {

using sim::SectorFormat;

/// Mixed-form blocks: form 2 at 3, and at 16 to 18 a volume descriptor that is whole, lacks the
/// signature, and lacks the data bit.
Bytes XaTrack() {
    // Each block is an 8-byte sub-header and 2324 bytes of data; 19 of them reach up to LBA 18.
    Bytes track(19 * 2332);
    const auto block = [&](size_t lba) { return ByteSpan(track).subspan(lba * 2332); };
    // In the third byte, 0x20 is the form 2 bit and 0x08 the data bit, so 0x28 has both and the
    // 0x08 below is form 1 data.
    StoreBytes(block(3), 0, Hex("00 00 28 00 00 00 28 00"));
    for (const size_t lba : {16u, 17u, 18u}) {
        StoreBytes(block(lba), 0, Hex(lba == 18 ? "" : "00 00 08 00 00 00 08 00"));
        StoreBytes(block(lba), 8, Hex("01 43 44 30 30 31 01"));
        // The signature sits at byte 1024 of the user data, which begins after the sub-header.
        StoreBytes(block(lba), 8 + 1024, AsBytes(lba == 17 ? "" : "CD-XA001"));
    }
    return track;
}

sim::Medium Cd(SectorFormat format, Bytes content) {
    return sim::MakeCd({.tracks = {{.format = format, .content = std::move(content), .length = 300}}});
}

TEST(SectorModeProbe, TellsTheFormsOfAnXaTrackAndItsSignature) {
    const Library library;
    const Rig rig(library, Cd(SectorFormat::XaMixed, XaTrack()));
    IQVDeviceBase& agent = *rig.agent;
    EXPECT_EQ(DetectSectorMode(agent, 3, 4), SectorMode::Mode2Form2);
    EXPECT_EQ(DetectSectorMode(agent, 16, 4), SectorMode::Mode2Form1);
    EXPECT_EQ(DetectSectorModeSize(agent, 3, 1, 4), 2324u);
    EXPECT_TRUE(IsCdRomXaDisc(agent, 16));
    EXPECT_FALSE(IsCdRomXaDisc(agent, 17));
    EXPECT_FALSE(IsCdRomXaDisc(agent, 18));

    // A failed read does not surface as an error: the mode falls back to Audio and the disc counts
    // as not XA.
    rig.drive->FailOpcode(sim::Opcode::ReadCd);
    EXPECT_EQ(DetectSectorMode(agent, 3, 4), SectorMode::Audio);
    EXPECT_FALSE(IsCdRomXaDisc(agent, 16));
}

TEST(SectorModeProbe, ReadsOnlyTheDataTracksOfACd) {
    const Library library;
    const Rig cd(library, Cd(SectorFormat::Mode1, Noise(2048)));
    const Rig dvd(library, sim::DataDisc(sim::MediumKind::DvdRom, Noise(32 * 2048)));
    EXPECT_EQ(DetectSectorMode(*cd.agent, 3, 4), SectorMode::Mode1);
    EXPECT_EQ(DetectSectorModeSize(*cd.agent, 3, 1, 0), 2352u);
    EXPECT_EQ(DetectSectorMode(*dvd.agent, 3, 0), SectorMode::Mode1);
    EXPECT_FALSE(IsCdRomXaDisc(*dvd.agent, 16));
    // Two probes but one read: control 4 marks a data track, while control 0 yields the 2352 bytes
    // of an audio block. The DVD gives Mode1 even with control 0, and without READ CD.
    EXPECT_EQ(cd.drive->Count(sim::Opcode::ReadCd), 1u);
    EXPECT_EQ(dvd.drive->Count(sim::Opcode::ReadCd), 0u);
}

} // namespace
} // namespace tessaly::test
