/*
 * Puts simulated discs into a simulated drive and checks what the agent reports about them: kind
 * bits, sizes in blocks, tracks, sessions, maker and layers. A Rig ties drive, medium and agent
 * together, and Disc reads the numbers through it once, in its constructor. Expected values come
 * from the simulator's media table or stand in the tests as literals. A test that makes a command
 * fail or changes the disc has to do so before it builds the Disc that it checks.
 */
#include "agent_fixture.h"

namespace tessaly::test {
namespace {

using enum MediumKind;
using sim::Closure;

constexpr int32_t kRecorded = 1024;

// Holds plain copies of the reported numbers and keeps no reference to the rig, so a temporary Rig
// may serve as the argument and be gone by the next statement.
struct Disc {
    explicit Disc(const Rig& rig) {
        Require(rig.Agent<IQVDeviceInfoEx>()->GetDiscInfoEx(&info, &ex, &mediaClass, &free, &total, &used,
                                                            &blockSize));
        Require(rig.Agent<IQVDeviceInfo>()->GetDiscLayout(&tracks, &sessions, &leadOut));
    }

    uint32_t info = 0, ex = 0, mediaClass = 0, free = 0, total = 0, used = 0, blockSize = 0;
    uint32_t tracks = 0, sessions = 0, leadOut = 0;
};

sim::Medium Recorded(MediumKind kind, Closure closure = Closure::Finalized, int32_t blocks = kRecorded) {
    return sim::DataDisc(kind, Noise(2048), closure, blocks);
}

using DiscInfo = AgentTest;

TEST_F(DiscInfo, NamesEveryKindOfMedium) {
    constexpr uint32_t kTwo = DISCINFO_DUALLAYER;
    // State bits such as "empty" or "erasable" stay outside this mask, so the table below needs to
    // list nothing but the kind and layer bits.
    constexpr uint32_t kKindBits = DISCINFO_ANY_CD | DISCINFO_ANY_DVD | kTwo | DISCINFO_LAYERJUMP;
    const struct {
        MediumKind kind;
        uint32_t info, ex = 0;
    } cases[] = {
        {CdRom, DISCINFO_CDROM},
        {CdR, DISCINFO_CDR},
        {CdRw, DISCINFO_CDRW},
        {DvdRom, DISCINFO_DVDROM},
        {DvdRomDl, DISCINFO_DVDROM | kTwo},
        {DvdR, DISCINFO_DVDR},
        {DvdRDl, DISCINFO_DVDR | kTwo},
        {DvdRDlLayerJump, DISCINFO_DVDR | kTwo | DISCINFO_LAYERJUMP},
        {DvdRwSequential, DISCINFO_DVDDASHRW_SEQUENTIAL_WRITE},
        {DvdRwRestricted, DISCINFO_DVDDASHRW_RESTRICTED_OVERWRITE},
        {DvdRwDl, DISCINFO_DVDDASHRW_RESTRICTED_OVERWRITE | kTwo},
        {DvdRam, DISCINFO_DVDRAM},
        {DvdPlusR, DISCINFO_DVDPLUSR},
        {DvdPlusRDl, DISCINFO_DVDPLUSR | kTwo},
        {DvdPlusRw, DISCINFO_DVDPLUSRW},
        {DvdPlusRwDl, DISCINFO_DVDPLUSRW | kTwo},
        {BdRom, 0, DISCEXINFO_BDROM},
        {BdR, 0, DISCEXINFO_BDR},
        {BdRDl, kTwo, DISCEXINFO_BDR},
        {BdRe, 0, DISCEXINFO_BDRE},
        {BdReDl, kTwo, DISCEXINFO_BDRE},
        {HdDvdRom, 0, DISCEXINFO_HDDVDROM},
        {HdDvdR, 0, DISCEXINFO_HDDVDR},
        {HdDvdRDl, kTwo, DISCEXINFO_HDDVDR | DISCEXINFO_HDDVD_DUALLAYER},
        {HdDvdRw, 0, DISCEXINFO_HDDVDRW},
        {HdDvdRwDl, kTwo, DISCEXINFO_HDDVDRW | DISCEXINFO_HDDVD_DUALLAYER},
        {HdDvdRam, 0, DISCEXINFO_HDDVDRAM},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(static_cast<int>(row.kind));
        const Disc disc(Rig(m_library, Recorded(row.kind)));
        EXPECT_EQ(disc.info & kKindBits, row.info);
        EXPECT_EQ(disc.ex, row.ex);
        // The extended word is tested first: BdRDl has a bit in both words and gives 32. DvdR has
        // no extended bit but a DVD bit and gives 16, and CdR has neither and gives 1.
        EXPECT_EQ(disc.mediaClass, row.ex ? 32u : row.info & DISCINFO_ANY_DVD ? 16u : 1u);
        EXPECT_EQ(disc.free, 0u);
        EXPECT_GE(disc.total, disc.used);
        // Some kinds may report their whole capacity as used rather than the 1024 blocks recorded,
        // so either number passes.
        EXPECT_THAT(disc.used, testing::AnyOf(kRecorded, sim::TypeOf(row.kind).capacity));
        EXPECT_THAT((std::array{disc.tracks, disc.sessions}), ElementsAre(1, 1));
    }
}

TEST_F(DiscInfo, FreeBlocksAreWhatTheDriveCanStillRecord) {
    for (const sim::MediumType& type : sim::MediaTable()) {
        // The sums below hold for media that are filled in sequence, where the free space begins
        // at the next writable address. Read-only and overwritable kinds have no such address to
        // count from.
        if (type.model == sim::Model::ReadOnly || type.IsOverwritable())
            continue;
        SCOPED_TRACE(static_cast<int>(type.kind));
        const auto capacity = static_cast<uint32_t>(type.capacity);
        const Disc blank(Rig(m_library, BlankDisc(type.kind)));
        // Masking both bits and comparing with one also proves that a blank disc is not called
        // appendable.
        EXPECT_EQ(blank.info & (DISCINFO_ISEMPTY | DISCINFO_ISAPPENDABLE), DISCINFO_ISEMPTY);
        EXPECT_THAT((std::array{blank.free, blank.total, blank.used, blank.tracks, blank.sessions}),
                    ElementsAre(capacity, capacity, 0, 0, 0));

        for (const Closure closure : {Closure::Appendable, Closure::OpenSession}) {
            const Rig rig(m_library, Recorded(type.kind, closure));
            const Disc disc(rig);
            uint32_t next = 0, track = 0;
            rig.Agent<IQVDeviceAction>()->GetNextWriteLBA(TRUE, &next, &track);
            // The next address may lie beyond the 1024 recorded blocks, since a closed session can
            // leave a gap before the next one.
            EXPECT_GE(next, uint32_t{kRecorded});
            // Free space is counted from the next writable address and not from the end of the
            // data: if the drive names 12,424, free must be the capacity less 12,424. The gap is
            // thereby lost to the host.
            EXPECT_THAT((std::array{disc.free, disc.total, disc.tracks, track}),
                        ElementsAre(capacity - next, capacity, 1, 2));
            EXPECT_GE(disc.used, next);
            EXPECT_EQ(disc.info & (DISCINFO_ISEMPTY | DISCINFO_ISAPPENDABLE), DISCINFO_ISAPPENDABLE);
            // Both closures allow more data on the disc, but this bit must tell the open session
            // from the closed one.
            EXPECT_EQ((disc.info & DISCINFO_ISSESSIONAPPENDABLE) != 0, closure == Closure::OpenSession);
        }
    }
}

TEST_F(DiscInfo, TellsFormattingSpeedClassAndProtection) {
    constexpr uint32_t kRewritable = DISCINFO_ERASABLE | DISCINFO_FORMATABLE;
    // Rig and Disc live just for this one expression. The medium is taken by value, so a caller's
    // variable can be passed and stays unchanged.
    const auto wordOf = [this](sim::Medium medium) { return Disc(Rig(m_library, std::move(medium))).info; };
    // These comparisons take the whole word, so an unexpected extra bit fails the test as much as
    // a missing one.
    EXPECT_EQ(wordOf(BlankDisc(DvdPlusRw)), DISCINFO_DVDPLUSRW | kRewritable | DISCINFO_ISEMPTY);
    EXPECT_EQ(wordOf(sim::FormattedDisc(DvdPlusRw)),
              DISCINFO_DVDPLUSRW | kRewritable | DISCINFO_ISFORMATTED | DISCINFO_RANDOMWRITABLE);
    EXPECT_EQ(wordOf(BlankDisc(DvdR)), DISCINFO_DVDR | DISCINFO_ISEMPTY);
    EXPECT_TRUE(wordOf(sim::PacketCd(Noise(65536))) & DISCINFO_ISFORMATTED);

    sim::Medium fast = BlankDisc(CdRw);
    fast.highSpeed = true;
    EXPECT_EQ(wordOf(fast), DISCINFO_CDRW | DISCINFO_HIGHSPEEDCDRW | kRewritable | DISCINFO_ISEMPTY);
    sim::Medium locked = BlankDisc(DvdRam);
    locked.writeProtected = true;
    // Either protection bit is enough here, since the masked word has to be nonzero and no more.
    EXPECT_TRUE(wordOf(locked) & (DISCINFO_ISWRITEPROTECTED | DISCINFO_IS_HW_WRITEPROTECTED));
    sim::Medium spared = sim::FormattedDisc(BdRe);
    spared.spareAreas = true;
    spared.formattedSize = 11'826'176;
    // Equality shows that the spare-area bit joins the BD-RE bit and does not replace it.
    EXPECT_EQ(Disc(Rig(m_library, spared)).ex, DISCEXINFO_BDRE | DISCEXINFO_BDRE_SPARE);
}

TEST_F(DiscInfo, AnEmptyDriveWritesOnlyTheMediaClass) {
    const Rig rig(m_library);
    // One variable stands in for all outputs that must stay untouched, so a write through any of
    // them would disturb the 77. The media class starts at 0 so that the 1 it ends with must have
    // been written.
    uint32_t untouched = 77, mediaClass = 0;
    EXPECT_EQ(rig.Agent<IQVDeviceInfoEx>()->GetDiscInfoEx(&untouched, &untouched, &mediaClass, &untouched),
              S_OK);
    EXPECT_EQ(rig.Agent<IQVDeviceInfo>()->GetDiscLayout(&untouched, &untouched, &untouched), S_OK);
    EXPECT_EQ(untouched, 77u);
    EXPECT_EQ(mediaClass, 1u);
}

TEST_F(DiscInfo, NothingOfOneDiscIsToldOfTheNext) {
    const Rig rig(m_library, BlankDisc(CdR));
    char dye[DISC_TEXT_SIZE], maker[DISC_TEXT_SIZE];
    uint32_t code = 0;
    ASSERT_EQ(rig.Agent<IQVDeviceInfo>()->GetDiscManufacturer(dye, &code, maker), S_OK);
    EXPECT_STREQ(maker, "CMC Magnetics Corporation");
    EXPECT_THAT(dye, HasSubstr("Short strategy"));
    EXPECT_EQ(Disc(rig).leadOut, 359'849u);

    // The same agent goes on with another disc, and `dye`, `code` and `maker` still hold the
    // CD-R's values. The empty name and zero code below therefore have to be written by the second
    // call, not merely left alone.
    rig.drive->Insert(BlankDisc(DvdPlusR));
    const Disc dvd(rig);
    EXPECT_EQ(dvd.total, 2'295'104u);
    EXPECT_EQ(dvd.leadOut, 2'295'104u);
    ASSERT_EQ(rig.Agent<IQVDeviceInfo>()->GetDiscManufacturer(dye, &code, maker), S_OK);
    EXPECT_STREQ(maker, "");
    EXPECT_EQ(code, 0u);
}

TEST_F(DiscInfo, AMakersNameIsCutToTheHostsBuffer) {
    sim::Medium medium = BlankDisc(CdR);
    // Turns the lead-in time 97:33:00 into a block address, at 75 blocks a second: 5,853 seconds
    // are 438,975 blocks, and less 450,150 that gives -11,175. Lead-in times from 90 minutes up
    // map to negative addresses in this way.
    medium.leadInStart = (97 * 60 + 33) * 75 - 450'150;
    const Rig rig(m_library, medium);
    // Four bytes more than the host's buffer size are filled with a marker, so that a write past
    // the end shows.
    std::string maker(DISC_TEXT_SIZE + 4, '#');
    ASSERT_EQ(rig.Agent<IQVDeviceInfo>()->GetDiscManufacturer(nullptr, nullptr, maker.data()), S_OK);
    EXPECT_THAT(maker, testing::StartsWith("ILLEGAL OLD CODE: Old CDA"));
    // The last byte of the buffer must be the terminator and the four markers after it intact. The
    // length 5 is given because the literal begins with a zero, at which a plain C string would
    // end.
    EXPECT_EQ(maker.substr(DISC_TEXT_SIZE - 1), std::string("\0####", 5));
}

TEST_F(DiscInfo, AFirstTrackLeftOpenIsCountedOnce) {
    const Rig rig(m_library, BlankDisc(DvdPlusR));
    const Bytes blocks = Noise(32 * 2048);
    ASSERT_EQ(rig.agent->Write(blocks.data(), 32 * 2048, 0, 32), 1) << rig.drive->Refusals();
    ASSERT_EQ(rig.agent->FlushCache(FALSE), 1);
    const Disc disc(rig);
    // The 32 blocks go into the used count once and come off the free count once, so both still
    // add up to the total: 32 + 2,295,072 = 2,295,104.
    EXPECT_THAT((std::array{disc.used, disc.free, disc.total}), ElementsAre(32, 2'295'104 - 32, 2'295'104));
}

TEST_F(DiscInfo, AFullDiscIsNotSmallerThanItsContent) {
    // This content is longer than the 359,424 blocks that the fallback test below expects for a
    // CD-ROM, so a fixed total of that size would be smaller than what is used.
    const Disc disc(Rig(m_library, Recorded(CdRw, Closure::Finalized, 359'800)));
    EXPECT_THAT((std::array{disc.used, disc.total}), ElementsAre(359'800, 359'800));
}

TEST_F(DiscInfo, FallsBackWhenTheDriveGivesNoSizes) {
    const std::pair<MediumKind, uint32_t> cases[] = {{CdRom, 359'424},
                                                     {DvdR, 2'301'440},
                                                     {DvdPlusRDl, 4'173'824},
                                                     {BdRDl, 24'438'784},
                                                     {HdDvdRDl, 14'723'200}};
    for (const auto& [kind, total] : cases) {
        const Rig rig(m_library, Recorded(kind));
        // With both commands refused the total has to come from the kind of medium, while the used
        // count must still be the true 1024. The failures are set before Disc runs its queries.
        rig.drive->FailOpcode(Opcode::ReadTrackInformation);
        rig.drive->FailOpcode(Opcode::ReadFormatCapacities);
        const Disc disc(rig);
        EXPECT_THAT((std::array{disc.used, disc.total}), ElementsAre(kRecorded, total));
    }
}

TEST_F(DiscInfo, ReadsTheLayersOfADvd) {
    const Rig rig(m_library, BlankDisc(DvdPlusRDl));
    uint32_t layers = 0, book = 0, start = 0, layer0End = 0;
    EXPECT_EQ(rig.Agent<IQVDeviceInfo2>()->GetDVDPhysicalFormat(&layers, &book, nullptr, &start, nullptr,
                                                                &layer0End),
              S_OK);
    // The layer's end is the address of its last block, hence the -1: 196,608 + 2,086,912 - 1 =
    // 2,283,519.
    EXPECT_THAT((std::array{layers, book, start, layer0End}),
                ElementsAre(1, 14, 0x30000, 0x30000 + 4'173'824 / 2 - 1));
}

} // namespace
} // namespace tessaly::test
