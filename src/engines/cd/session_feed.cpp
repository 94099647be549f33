#include "engines/cd/session_feed.h"

#include "engines/cd/cue_entries.h"
#include "model/session/cue_sheet.h"

namespace tessaly {
namespace {

constexpr uint8_t kMainFormBits = 0x3F;
constexpr uint8_t kSubChannelFormBits = 0xC0;

bool IsGenerated(uint8_t dataForm) {
    return (dataForm & kMainFormBits) == kFormGeneratedAudio || (dataForm & kFormGeneratedData) != 0;
}

BlockFormat FormatOf(uint8_t dataForm) {
    BlockFormat format;
    const uint8_t main = dataForm & kMainFormBits;
    if (main == kFormMode1)
        format.main = GetUserDataRange(BLOCKTYPE_MODE1);
    else if (main == kFormXa || main == kFormMode2)
        format.main = GetUserDataRange(BLOCKTYPE_MODE2);

    const uint8_t subChannel = dataForm & kSubChannelFormBits;
    if (subChannel != 0)
        format.subChannelType = subChannel == kFormRawSubChannel ? SUBCHANNEL_RAW : SUBCHANNEL_PACKED;
    return format;
}

/// Walks the tracks and their entries side by side.
class Planner {
public:
    Planner(std::span<const CueSheetEntry> cueSheet, int32_t startLba, SessionPlan& plan)
        : m_lba(startLba), m_plan(plan) {
        std::ranges::copy_if(cueSheet, std::back_inserter(m_entries), [](const CueSheetEntry& entry) {
            return AdrOf(entry) == kAdrPosition && entry.track != 0;
        });
    }

    HRESULT AddTrack(IQVTrack& track, uint32_t trackIndex, IQVTrack* next) {
        IQVReadBlock* reader = nullptr;
        uint64_t blocks = 0;
        RETURN_IF_FAILED(Borrow(&track, reader));
        RETURN_IF_FAILED(reader->GetBlockCount(&blocks));

        if (const uint32_t pregap = track.GetPregap(); static_cast<int32_t>(pregap) > 0)
            RETURN_IF_FAILED(AddPregap(track, trackIndex, pregap));
        else
            RETURN_IF_FAILED(SkipBorrowedPregap());
        if (blocks == 0 || blocks > INT32_MAX)
            return Fail(E_FAIL);
        RETURN_IF_FAILED(Add(
            {&track, trackIndex, Extent::Part::Content, m_lba, static_cast<uint32_t>(blocks), {}, &track}));
        // The post-gap lies in the track's index 1, so it has no entry of its own.
        if (const uint32_t postGap = next ? PostGapBlocks(track, *next) : 0; postGap > 0) {
            m_plan.push_back(
                {&track, trackIndex, Extent::Part::PostGap, m_lba, postGap, m_plan.back().format});
            m_lba = static_cast<int32_t>(static_cast<uint32_t>(m_lba) + postGap);
        }
        m_earlier = &track;
        return S_OK;
    }

    HRESULT Finish() const {
        return IsNext(1) && m_entries[m_next].track == kLeadOutTrack ? S_OK : Fail(E_FAIL);
    }

private:
    bool IsNext(uint8_t index) const {
        return m_next < m_entries.size() && m_entries[m_next].index == index &&
               LbaOf(m_entries[m_next]) == m_lba;
    }

    HRESULT Add(Extent extent) {
        const bool isPregap = extent.part == Extent::Part::Pregap;
        if (!IsNext(isPregap ? 0 : 1))
            return Fail(E_FAIL);
        const uint8_t dataForm = m_entries[m_next++].dataForm;
        extent.format = FormatOf(dataForm);
        if (!IsGenerated(dataForm))
            m_plan.push_back(extent);
        else if (!isPregap || extent.content)
            return Fail(E_FAIL);
        m_lba = static_cast<int32_t>(static_cast<uint32_t>(m_lba) + extent.blocks);
        return S_OK;
    }

    /// A second index 0 ends the first part of a pregap at a change of kind, which is coded as the
    /// track before. A pregap that a copy read from a disc is of one kind, the track's.
    HRESULT AddPregap(IQVTrack& track, uint32_t trackIndex, uint32_t pregap) {
        IQVTrack* content = PregapContentOf(track);
        if (content && content->GetBlockType() != track.GetBlockType())
            return Fail(E_FAIL);
        uint32_t earlierPart = 0;
        if (m_next + 1 < m_entries.size() && m_entries[m_next + 1].index == 0 &&
            m_entries[m_next + 1].track == m_entries[m_next].track)
            earlierPart = static_cast<uint32_t>(LbaOf(m_entries[m_next + 1]) - m_lba);
        if (earlierPart > 0) {
            if (!m_earlier || earlierPart >= pregap || content)
                return Fail(E_FAIL);
            RETURN_IF_FAILED(Add({m_earlier, trackIndex, Extent::Part::Pregap, m_lba, earlierPart, {}}));
        }
        return Add({&track, trackIndex, Extent::Part::Pregap, m_lba, pregap - earlierPart, {}, content});
    }

    /// An index 0 for a track without a pregap covers the end of the track before, whose blocks are
    /// recorded unharmed only in their own form.
    HRESULT SkipBorrowedPregap() {
        if (m_next >= m_entries.size() || m_entries[m_next].index != 0)
            return S_OK;
        if (m_next == 0 || m_entries[m_next].dataForm != m_entries[m_next - 1].dataForm)
            return Fail(E_FAIL);
        ++m_next;
        return S_OK;
    }

    CueSheet m_entries;
    size_t m_next = 0;
    IQVTrack* m_earlier = nullptr;
    int32_t m_lba;
    SessionPlan& m_plan;
};

} // namespace

HRESULT PlanSession(std::span<IQVTrack* const> tracks, std::span<const CueSheetEntry> cueSheet,
                    int32_t startLba, SessionPlan& plan) {
    plan.clear();
    Planner planner(cueSheet, startLba, plan);
    for (uint32_t index = 0; index < tracks.size(); ++index) {
        IQVTrack* next = index + 1 < tracks.size() ? tracks[index + 1] : nullptr;
        RETURN_IF_FAILED(planner.AddTrack(*tracks[index], index, next));
    }
    return planner.Finish();
}

uint64_t BlockCountOf(const SessionPlan& plan) {
    uint64_t blocks = 0;
    for (const Extent& extent : plan)
        blocks += extent.blocks;
    return blocks;
}

HRESULT SessionFeed::Next(ByteSpan buffer, Piece& piece, uint32_t mostBlocks) {
    const Extent& extent = Current();
    const int32_t lba = extent.lba + static_cast<int32_t>(m_done);
    if (extent.content && m_done == 0) {
        RETURN_IF_FAILED(m_reader.Open(*extent.content));
        // A source that changed its size since the layout no longer fits the cue sheet. The sound of a copied
        // pause ends at index 1, so a longer pregap, as a session's first may be, begins with silence.
        const bool isPregap = extent.part == Extent::Part::Pregap;
        if (m_reader.BlockCount() > extent.blocks || (!isPregap && m_reader.BlockCount() != extent.blocks))
            return Fail(E_FILE_READ);
    }
    const uint64_t silence = extent.content ? extent.blocks - m_reader.BlockCount() : extent.blocks;
    if (m_done < silence) {
        RETURN_IF_FAILED(BuildGapPiece(
            extent.track->GetBlockType(), extent.format, lba,
            static_cast<uint32_t>(std::min<uint64_t>(silence - m_done, mostBlocks)), buffer, piece));
    } else {
        RETURN_IF_FAILED(
            m_reader.Read(extent.format, lba, std::min(extent.blocks - m_done, mostBlocks), buffer, piece));
    }

    m_done += piece.blocks;
    if (m_done == extent.blocks) {
        m_reader.Close();
        m_left = m_left.subspan(1);
        m_done = 0;
    }
    return S_OK;
}

} // namespace tessaly
