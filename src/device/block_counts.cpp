/*
 * Works out a disc's total, used and free blocks, and its layout of tracks and sessions, from
 * whatever the drive is able to answer. `BlockCounter::Count` goes from the capacity to the used
 * blocks to the free ones, and falls back on the last track and then on a usual size for the kind
 * of disc. On the way it adds flags to the caller's `DiscWords`, and later steps read them, so the
 * order of the steps matters. `_pri_GetDiscLayout` can be called by itself and also supplies the
 * lead-out for a CD's capacity.
 */
#include "device/block_counts.h"

#include "cdformat/block_size.h"

namespace tessaly {
namespace {

// The capacities that stand in for one that the drive does not give.
constexpr int32_t kCdBlocks = 359'424;
constexpr int32_t kDvdBlocks = 2'301'440;
constexpr int32_t kDualLayerDvdBlocks = 4'173'824;
constexpr int32_t kHdDvdBlocks = 7'361'600;
constexpr int32_t kDualLayerHdDvdBlocks = 14'723'200;
constexpr int32_t kRecordedDualLayerHdDvdBlocks = 14'648'576;
constexpr int32_t kBdBlocks = 12'219'392;
constexpr int32_t kDualLayerBdBlocks = 24'438'784;
constexpr int32_t kThreeLayerBdBlocks = 48'878'592;
constexpr int32_t kFourLayerBdBlocks = 62'500'864;

constexpr uint8_t kFormatSpareExpansion = 0x01; ///< follows the full format, type 0
constexpr uint8_t kFormatDvdPlusRw = 0x26;

int32_t AddressOf(Msf time) {
    return MsfToLba(time.minute, time.second, time.frame);
}

// An incomplete disc that reports 3 tracks and 2 sessions, the last one open, has 2 finished
// tracks and 1 finished session. Taking the maximum with 1 first keeps an unsigned 0 from
// wrapping. An empty disc keeps the layout's initial values.
void CountFinished(DiscLayout& layout, const DiscInformation& disc) {
    if (disc.status == DiscStatus::Empty)
        return;
    layout.tracks = disc.lastTrack;
    layout.sessions = disc.sessions;
    if (disc.status == DiscStatus::Complete || disc.lastSessionState == SessionState::Complete)
        return;
    // The drive counts the track and the session that are yet to be written.
    layout.tracks = std::max(disc.lastTrack, 1u) - 1;
    if (disc.status == DiscStatus::Incomplete)
        layout.sessions = std::max(disc.sessions, 1u) - 1;
}

/// False when the drive gave no form of the TOC.
bool RefineFromToc(DiscLayout& layout, DriveReader& reader) {
    const ByteView tracks = reader.ReadToc(kTocFormatTracks, false, 1);
    const bool answered = !tracks.Empty();
    if (answered)
        layout.tracks = LastTocNumber(tracks);
    // The further requests are needed only if one of the three values is still missing.
    if (layout.leadOut > 0 && layout.sessions > 0 && layout.tracks > 0)
        return answered;

    if (const ByteView sessions = reader.ReadToc(kTocFormatSessions, false); !sessions.Empty()) {
        layout.sessions = LastTocNumber(sessions);
        return true;
    }
    // The last resort. A pointer that the full TOC lacks leaves the value found before.
    const ByteView fullToc = reader.ReadToc(kTocFormatFull, true);
    if (fullToc.Empty())
        return answered;
    const SessionPointers pointers = DecodeSessionPointers(fullToc);
    layout.sessions = pointers.sessions;
    layout.leadOut = pointers.leadOut.value_or(layout.leadOut);
    layout.nextAddress = pointers.nextAddress.value_or(layout.nextAddress);
    return true;
}

int32_t UsualCapacity(const DiscWords& words, bool hasTrack) {
    const bool dualLayer = words.info & DISCINFO_DUALLAYER;
    if (words.IsCd())
        return kCdBlocks;
    if (words.IsHdDvd()) {
        if (!dualLayer && !(words.ex & DISCEXINFO_HDDVD_DUALLAYER))
            return kHdDvdBlocks;
        // A dual-layer HD DVD has a smaller usual capacity once a track can be read from it.
        return hasTrack ? kRecordedDualLayerHdDvdBlocks : kDualLayerHdDvdBlocks;
    }
    if (!words.IsBd())
        return dualLayer ? kDualLayerDvdBlocks : kDvdBlocks;
    // Tested from the most layers down, so the larger count wins if more than one flag is set.
    if (words.ex & DISCEXINFO_BD_FOUR_LAYERS)
        return kFourLayerBdBlocks;
    if (words.ex & DISCEXINFO_BD_THREE_LAYERS)
        return kThreeLayerBdBlocks;
    return dualLayer ? kDualLayerBdBlocks : kBdBlocks;
}

/// The free blocks of the last track are the capacity only while nothing lies before them.
int32_t CapacityUpTo(const TrackInformation& last) {
    const bool followsData = last.nextWritableValid && (last.track > 1 || last.nextWritable > 0);
    // Track 2 from block 1000 with 5000 blocks gives 6000; a still unwritten track 1 with 2000
    // free blocks gives 2000.
    return followsData ? AddBlocks(last.start, last.size) : last.freeBlocks;
}

// Takes the next writable address if it is valid or free blocks remain, else the block after the
// last recorded one, so 999 gives 1000, else the end of the track.
int32_t RecordedUpTo(const TrackInformation& last) {
    if (last.nextWritableValid || last.freeBlocks != 0)
        return last.nextWritable;
    return last.lastRecordedValid ? AddBlocks(last.lastRecorded, 1) : AddBlocks(last.start, last.size);
}

// Keeps references to the reader, the words and the disc information, so it must not outlive them.
class BlockCounter {
public:
    BlockCounter(DriveReader& reader, DiscWords& words, const std::optional<DiscInformation>& disc)
        : m_reader(reader), m_words(words), m_disc(disc) {}

    BlockCounts Count() {
        if (m_words.IsCd())
            m_counts.total = CdCapacity();
        // Can raise the total and also sets the flags and the formatted size that `UsedBlocks`
        // relies on.
        if (const auto capacities = m_reader.ReadFormatCapacities())
            TakeFormatCapacities(*capacities);
        if (m_words.IsCd() && m_counts.total <= 0) {
            if (const auto invisible = m_reader.ReadTrack(kInvisibleTrack))
                m_counts.total = CapacityUpTo(*invisible);
        }
        m_counts.used = UsedBlocks();
        // Leaves the total above 0, as the usual capacities all are; the clamp in
        // `WorkOutFreeBlocks` needs an upper bound that is not negative.
        if (m_counts.total <= 0)
            m_counts.total = LastResortCapacity();
        WorkOutFreeBlocks();
        // A format on offer, or a usual capacity, can be smaller than what the disc holds now.
        m_counts.total = std::max(m_counts.total, m_counts.used);
        return m_counts;
    }

private:
    // True if at least one of the given bits is set, so a combined mask asks for either.
    bool Has(uint32_t info) const { return m_words.info & info; }
    int32_t LastPossibleLeadOut() const {
        return m_disc && m_disc->leadOutTime ? AddressOf(*m_disc->leadOutTime) : 0;
    }

    std::optional<TrackInformation> ReadLastTrack() {
        const auto invisible = m_reader.ReadTrack(kInvisibleTrack);
        // Without disc information, track 1 stands for the last track.
        return invisible ? invisible : m_reader.ReadTrack(m_disc ? m_disc->lastTrack : 1);
    }

    int32_t CdCapacity() {
        const int32_t leadOut = _pri_GetDiscLayout(m_reader, false).leadOut;
        int32_t stated = LastPossibleLeadOut();
        if (const auto atip = DecodeAtip(m_reader.ReadToc(kTocFormatAtip, true)))
            stated = Has(DISCINFO_ISEMPTY) ? 0 : AddressOf(atip->leadInStart);
        return stated > 0 ? stated : leadOut;
    }

    void TakeFormatCapacities(const FormatCapacities& capacities) {
        const bool formatted = capacities.kind == CapacityKind::Formatted;
        if (formatted || capacities.kind == CapacityKind::Unformatted)
            m_counts.blockSize = m_words.IsBd() ? kDataBlockSize : capacities.blockSize;
        if (formatted && !m_words.IsCd())
            m_words.info |= DISCINFO_ISFORMATTED;
        // The formatted size later counts as the used blocks, except on an HD DVD-R.
        if (formatted && !(m_words.ex & DISCEXINFO_HDDVDR))
            m_formattedBlocks = capacities.blocks;
        if (!Has(DISCINFO_ISEMPTY)) {
            for (const FormatCapacities::Format& format : capacities.formats)
                TakeFormat(format);
        }
        // Must follow the loop, because `TakeFormat` may only just have set the DVD+RW flag.
        if (Has(DISCINFO_DVDPLUSRW) && m_disc && m_disc->backgroundFormat == BackgroundFormat::Complete)
            m_words.info |= DISCINFO_RANDOMWRITABLE;
    }

    void TakeFormat(const FormatCapacities::Format& format) {
        if (format.type == kFormatDvdPlusRw) {
            m_words.info |= DISCINFO_ISFORMATTED | DISCINFO_DVDPLUSRW;
            m_counts.blockSize = kDataBlockSize;
        } else if (format.type <= kFormatSpareExpansion && format.parameter >= kDataBlockSize &&
                   format.parameter <= kRawSectorSize) {
            m_counts.blockSize = format.parameter;
        } else {
            return;
        }
        // The largest format wins: offers of 1000, 3000 and 2000 blocks give 3000.
        m_counts.total = std::max(m_counts.total, format.blocks);
    }

    int32_t UsedBlocks() {
        // With no possible lead-out stated, the formatted size of an empty or appendable disc is
        // not used.
        if (Has(DISCINFO_ISEMPTY | DISCINFO_ISAPPENDABLE) && LastPossibleLeadOut() < 1)
            m_formattedBlocks = 0;
        // A DVD cannot hold more than two layers' worth: 5,000,000 formatted blocks are passed
        // over on a DVD but accepted on a BD.
        const bool plausible = m_formattedBlocks <= kDualLayerDvdBlocks || !m_words.IsDvd();
        if (m_formattedBlocks > 0 && plausible && !Has(DISCINFO_ISAPPENDABLE))
            return m_formattedBlocks;
        if (const auto last = ReadLastTrack())
            return RecordedUpTo(*last);
        // An unrecorded disc also has 0 for its last block.
        const std::optional<int32_t> lastBlock = m_reader.ReadCapacity();
        // If the drive gives no capacity either, the formatted size is returned even though it was
        // passed over above.
        return lastBlock ? AddBlocks(*lastBlock, *lastBlock > 0 ? 1 : 0) : m_formattedBlocks;
    }

    int32_t LastResortCapacity() {
        const std::optional<TrackInformation> last = ReadLastTrack();
        const int32_t capacity = last ? CapacityUpTo(*last) : 0;
        return capacity > 0 ? capacity : UsualCapacity(m_words, last.has_value());
    }

    void WorkOutFreeBlocks() {
        // For a finished or write-protected disc the free count keeps its initial value.
        if (!Has(DISCINFO_ISEMPTY | DISCINFO_ISAPPENDABLE) || Has(DISCINFO_IS_HW_WRITEPROTECTED))
            return;
        // With a total of 1000, a used count of 1200 becomes 1000, so the free count cannot go
        // negative.
        m_counts.used = Has(DISCINFO_ISEMPTY) ? 0 : std::clamp(m_counts.used, 0, m_counts.total);
        m_counts.free = m_counts.total - m_counts.used;
    }

    DriveReader& m_reader;
    DiscWords& m_words;
    const std::optional<DiscInformation>& m_disc;
    BlockCounts m_counts;
    int32_t m_formattedBlocks = 0;
};

} // namespace

DiscLayout _pri_GetDiscLayout(DriveReader& reader, bool dvd) {
    DiscLayout layout;
    const std::optional<DiscInformation> disc = reader.ReadDiscInformation();
    if (disc) {
        CountFinished(layout, *disc);
        // A DVD takes the lead-out as an address, a CD as a time to be converted; a negative
        // result becomes 0.
        if (disc->leadOutTime)
            layout.leadOut = std::max(dvd ? disc->leadOutAddress : AddressOf(*disc->leadOutTime), 0);
        else
            layout.nextAddress = reader.ReadCapacity().value_or(0);
    }
    const bool hasToc = !dvd && RefineFromToc(layout, reader);
    // With neither disc information nor a TOC, one track is assumed, and the step below then gives
    // it a session.
    if (!disc && !hasToc)
        layout.tracks = 1;
    if (layout.tracks > 0)
        layout.sessions = std::max(layout.sessions, 1u);
    return layout;
}

// `words` is also an output: it can gain the flags for formatted, DVD+RW and random writable.
BlockCounts CountBlocks(DriveReader& reader, DiscWords& words, const std::optional<DiscInformation>& disc) {
    return BlockCounter(reader, words, disc).Count();
}

} // namespace tessaly
