/*
 * Finds out what disc is in a drive by putting one question after another and folding the answers
 * into a shared pair of words. Bits found early decide which commands are sent later, so the steps
 * cannot be reordered freely. Presence comes first, then the disc information, the kind, the block
 * counts and last the corrections that need all of these. Most steps only add bits; contradictions
 * are removed at the end of a stage.
 */
#include "device/disc_survey.h"

#include "runtime/com/interface_table.h"
#include "runtime/error.h"

namespace tessaly {
namespace {

// All three signs are needed. A drive that is not ready for another reason, such as a disc still
// spinning up, counts as having a medium. The sense data is looked at only after a refusal, as it
// describes a failed command.
bool HasNoMedium(IQVDeviceBase& drive) {
    return !Accepted(drive.TestUnitReady()) && drive.GetSenseKey() == kSenseNotReady &&
           drive.GetAsc() == kAscNoMedium;
}

void ReadDvdStructures(DriveReader& reader, DiscWords& words) {
    if (const auto format = DecodePhysicalFormat(reader.ReadStructure(kStructurePhysicalFormat)))
        words |= WordsOf(*format);
    words |= WordsOfWriteProtection(reader.ReadStructure(kStructureWriteProtection));
    // Up to here only the book type can have set this bit, so the physical format has to be read
    // first.
    if (words.info & DISCINFO_DVDRAM)
        words |= WordsOfRamMediumStatus(reader.ReadStructure(kStructureRamMediumStatus));
}

HRESULT ReadBdStructures(DriveReader& reader, IUnknown& device, DiscWords& words) {
    ComPtr<IQVDeviceBase12> commands;
    RETURN_IF_FAILED(QueryCom(&device, commands));
    // The view that this returns points into the reader's buffer and is no copy, so each reply has
    // to be used up before the next read. A refused command gives an empty view.
    const auto read = [&](uint8_t format, uint32_t address) {
        const ByteSpan reply = reader._pri_ClearBuffer();
        const BOOL answer = commands->ReadDiscStructureEx(reply.data(), static_cast<uint32_t>(reply.size()),
                                                          address, 0, format, kStructureMediaBd, 0);
        return Accepted(answer) ? ByteView(reply) : ByteView();
    };
    ApplyBdDiscInformation(words, read(kStructurePhysicalFormat, 0));
    // Comes after the disc information, which may have just turned a BD-ROM into a BD-RE.
    if (words.ex & DISCEXINFO_BDRE)
        words |= WordsOfBdDiscDefinition(read(kStructureDiscDefinition, 8));
    return S_OK;
}

/// For drives that name these media in no profile.
void ReadDvdPlusFeatures(DriveReader& reader, DiscWords& words, bool mayHaveMedium) {
    // A CD, or a drive that reports no medium, is not asked whether the DVD+ features are current.
    if (!words.IsCd() && mayHaveMedium) {
        if (reader.ReadFeature(Feature::DvdPlusRw).Current())
            words.info |= DISCINFO_DVDPLUSRW;
        if (reader.ReadFeature(Feature::DvdPlusR).Current())
            words.info |= DISCINFO_DVDPLUSR;
    }
    // Stands outside the block above so that it also serves a DVD+R that the book type or the
    // profile has named.
    if ((words.info & DISCINFO_DVDPLUSR) && reader.ReadFeature(Feature::DvdPlusRDualLayer).Current())
        words.info |= DISCINFO_DUALLAYER;
}

void ReadRewritingFeatures(DriveReader& reader, DiscWords& words) {
    constexpr unsigned kWritesDvdPlusRw = 0, kWritesDvdRw = 1;
    constexpr uint32_t kDashMedia =
        DISCINFO_DVDR | DISCINFO_DVDDASHRW_RESTRICTED_OVERWRITE | DISCINFO_DVDDASHRW_SEQUENTIAL_WRITE;
    // The bit is tested before the feature is read, so the command is sent only for a disc that it
    // can concern.
    if ((words.info & DISCINFO_DVDPLUSRW) && reader.ReadFeature(Feature::DvdPlusRw).Flag(kWritesDvdPlusRw))
        words.info |= DISCINFO_FORMATABLE;
    if ((words.info & kDashMedia) && reader.ReadFeature(Feature::DvdRWrite).Flag(kWritesDvdRw))
        words.info |= DISCINFO_ERASABLE;
    if (reader.ReadFeature(Feature::Formattable).Current())
        words.info |= DISCINFO_FORMATABLE;
}

// Collects every hint of the disc's kind, even where they disagree, and lets `KeepExactKind`
// settle it at the end. Called earlier, that would miss what the later answers add.
HRESULT IdentifyKind(DriveReader& reader, IUnknown& device, DiscSurvey& survey) {
    DiscWords& words = survey.words;
    ReadDvdStructures(reader, words);
    const std::optional<FormatCapacities> capacities = reader.ReadFormatCapacities();
    if (Accepted(reader._PriGetConfiguration(kFeaturesOnlyStart, Feature::ProfileList)))
        words |= WordsOf(CurrentProfile(reader.Reply()));
    // Only the profile can have set a BD bit by now, so a drive that refuses the configuration
    // command skips the BD structures.
    if (words.IsBd())
        RETURN_IF_FAILED(ReadBdStructures(reader, device, words));
    if ((words.ex & DISCEXINFO_HDDVDRW) && reader.ReadFeature(Feature::HybridDisc).Current())
        words.ex |= DISCEXINFO_HYBRID;
    if (Accepted(reader._pri_ModeSense(kPageControlCurrent, kPageAll)))
        words |= WordsOfMediumType(ModeMediumType(reader.Reply()));
    // Missing capacities do not rule out a medium; only a reply that says so does.
    ReadDvdPlusFeatures(reader, words, !capacities || capacities->kind != CapacityKind::NoMedium);
    if (const auto atip = DecodeAtip(reader.ReadToc(kTocFormatAtip, true))) {
        words |= WordsOf(*atip);
        survey.maker = DescribeAtipDisc(atip->leadInStart, atip->rewritable);
    }
    ReadRewritingFeatures(reader, words);
    words.KeepExactKind();
    return S_OK;
}

/// A CD counts as formatted when its first track is made of fixed packets of the size that UDF uses.
void InspectFirstCdTrack(DriveReader& reader, DiscWords& words) {
    constexpr int32_t kUdfPacketBlocks = 32;
    const std::optional<TrackInformation> first = reader.ReadTrack(1);
    // A reply about another track or session says nothing of the first one, so the words stay as
    // they are.
    if (!first || first->track != 1 || first->session != 1)
        return;
    // A writable address of 0 means that nothing is recorded yet. Otherwise fixed packets of 32
    // blocks set the formatted bit, while a size of 16 takes back one that was set before.
    if (first->freeBlocks > 0 && first->nextWritableValid && first->nextWritable == 0)
        words.info |= DISCINFO_ISEMPTY;
    else if (first->packet && first->fixedPacket && first->packetSize == kUdfPacketBlocks)
        words.info |= DISCINFO_ISFORMATTED;
    else
        words.info &= ~DISCINFO_ISFORMATTED;
}

// Pressed discs cannot be formatted, and discs that cannot be rewritten lose the erasable and
// random-writing bits as well, whichever answer had set them.
void DropImpossibleStates(DiscWords& words) {
    if ((words.info & DISCINFO_DVDROM) || (words.ex & (DISCEXINFO_HDDVDROM | DISCEXINFO_BDROM)))
        words.info &= ~DISCINFO_ISFORMATTED;
    if (words.info & (DISCINFO_CDROM | DISCINFO_CDR | DISCINFO_DVDR))
        words.info &=
            ~(DISCINFO_ERASABLE | DISCINFO_FORMATABLE | DISCINFO_ISFORMATTED | DISCINFO_RANDOMWRITABLE);
}

/// Layer-jump recording fills both layers alike, so layer 0 tells half of what is used. A disc
/// without a jump yet keeps the count that it has.
void CountLayerJumpUse(DriveReader& reader, const DiscInformation& disc, BlockCounts& blocks) {
    if (const auto track = reader.ReadTrack(disc.firstTrackOfLastSession)) {
        const int32_t half = disc.status == DiscStatus::Complete ? track->lastLayerJump : track->nextWritable;
        // With 1,000,000 blocks on layer 0 the disc has used 2,000,000, or `total` if that is
        // less. The lower bound keeps an earlier, higher count. `std::clamp` needs `used` not to
        // be above `total`.
        blocks.used = std::clamp(AddBlocks(half, half), blocks.used, blocks.total);
    }
}

void FindOpenDvdTrack(DriveReader& reader, const DiscInformation& disc, BlockCounts& blocks) {
    // The loop does not stop at a match, so the last open track decides. Without a match the
    // counts stay unchanged.
    for (uint32_t number = 1; number <= disc.lastTrack; ++number) {
        const std::optional<TrackInformation> track = reader.ReadTrack(number);
        if (track && track->freeBlocks > 0 && track->blank && track->packet && !track->fixedPacket &&
            !track->reserved) {
            blocks.free = track->size;
            blocks.used = track->nextWritable;
        }
    }
}

} // namespace

HRESULT SurveyDisc(DriveReader& reader, IUnknown& device, DiscSurvey& survey) {
    // Resets every field, so bits and texts of an earlier disc cannot mix with the new ones.
    survey = {.present = !HasNoMedium(reader.Drive())};
    if (!survey.present)
        return S_OK;
    DiscWords& words = survey.words;
    // `disc` refers to the copy inside `survey`, so `survey.information` must not be changed while
    // it is in use.
    const std::optional<DiscInformation>& disc = survey.information = reader.ReadDiscInformation();
    if (disc)
        words = WordsOf(*disc);
    RETURN_IF_FAILED(IdentifyKind(reader, device, survey));

    survey.blocks = CountBlocks(reader, words, disc);
    // Has to follow the counting, since it may overrule the formatted bit that was set there.
    if (words.IsCd())
        InspectFirstCdTrack(reader, words);
    DropImpossibleStates(words);
    if (disc && (words.info & DISCINFO_LAYERJUMP))
        CountLayerJumpUse(reader, *disc, survey.blocks);
    // A fallback for an open DVD-R whose used blocks are still unknown; a positive count is not
    // replaced.
    if (disc && survey.blocks.used <= 0 && (words.info & DISCINFO_DVDR) &&
        (words.info & DISCINFO_ISSESSIONAPPENDABLE))
        FindOpenDvdTrack(reader, *disc, survey.blocks);
    return S_OK;
}

} // namespace tessaly
