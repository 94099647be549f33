/*
 * Writes a whole session behind a cue sheet that the drive accepts beforehand, so no track is
 * closed on its own. Write() sends the write parameters, SendCueSheet settles the sheet and fills
 * the matching SessionPlan, and WriteExtents sends the blocks of that plan in order. Sheet and
 * plan must come from the same attempt, because the plan holds just the extents that the accepted
 * sheet leaves to the host.
 */
#include "engines/cd/cd_writer.h"
#include "engines/cd/cue_entries.h"
#include "engines/cd/session_feed.h"
#include "model/session/cue_sheet.h"
#include "model/session/track.h"
#include "runtime/buffer.h"

namespace tessaly {
namespace {

constexpr WriterTraits kTraits{
    .startLine = "** Write in CD - Session at once mode",
    .successLine = "** OK to Burn in CD - Session at once mode",
    .failureLine = "!! Fail to Burn in CD - Session at once mode",
    .source = "XCDBurnEngine_SAO",
    .queriesDevice = true,
    .spinsUpAgain = false,
    .subChannels = 0,
    .sendsPregaps = true,
};

/// Writes the session behind the plainest of cue sheets: no catalogue number, ISRC or CD-Text.
class SaoWriter final : public CdWriter {
public:
    explicit SaoWriter(CdBurn& burn) : CdWriter(burn, kTraits) {}

private:
    HRESULT Write() override;
    HRESULT SendCueSheet(SessionPlan& plan);
    HRESULT WriteExtents(const SessionPlan& plan);

    CXPageBuffer m_buffer;
};

HRESULT SaoWriter::Write() {
    RETURN_IF_FAILED(m_buffer.Reserve(m_transferSize));
    RETURN_IF_FAILED(RequireNewSession());
    RETURN_IF_FAILED(SendTrackParameters(*m_tracks.front()));
    m_burn.progress.Enter(kInitializing);
    m_burn.progress.Enter(kRecording);
    Calibrate();

    SessionPlan plan;
    RETURN_IF_FAILED(SendCueSheet(plan));
    RETURN_IF_FAILED(WriteExtents(plan));

    m_burn.progress.Enter(kFinalizing);
    if (!m_testWrite.IsOn())
        return FlushOrFail(m_drive);
    // In a simulation the outcome of the flush does not count.
    FlushDrive(m_drive);
    return S_OK;
}

HRESULT SaoWriter::SendCueSheet(SessionPlan& plan) {
    NextTrack start;
    RETURN_IF_FAILED(FindSessionStart(start));

    // A pregap that holds sound is the host's to send.
    const bool soundInPregaps =
        std::ranges::any_of(m_tracks, [](IQVTrack* track) { return PregapContentOf(*track) != nullptr; });
    // Without sound in the pregaps, the first offer passes false for hostPregapData, and a refusal
    // leads to a second offer with true. With sound, just the second form is tried.
    for (const bool hostPregapData : {false, true}) {
        if (soundInPregaps && !hostPregapData)
            continue;
        CueSheet sheet(3 * m_tracks.size() + 2);
        uint32_t count = 0;
        RETURN_IF_FAILED(m_burn.session.GetCueSheet(static_cast<uint32_t>(start.lba), sheet.data(), &count,
                                                    hostPregapData));
        sheet.resize(count);
        // PlanSession empties the plan first, so nothing of a refused offer remains. A sheet that
        // does not match the tracks ends the method instead of leading to the other form.
        RETURN_IF_FAILED(PlanSession(m_tracks, sheet, start.lba, plan));
        if (!IsDiscEmpty())
            NumberTracksFrom(start.number, sheet);
        if (OfferCueSheet(m_drive, sheet))
            return S_OK;
    }
    return Fail(E_WRITE_PARAMETERS_REFUSED);
}

HRESULT SaoWriter::WriteExtents(const SessionPlan& plan) {
    for (SessionFeed feed(plan); !feed.AtEnd();) {
        // Taken before Next(), which may move the feed on to the following extent. The reference
        // stays valid because it points into the plan.
        const Extent& extent = feed.Current();
        Piece piece;
        RETURN_IF_FAILED(feed.Next(m_buffer.Span(), piece));
        RETURN_IF_FAILED(Send(piece.data, piece.lba, piece.blocks));
        // Pregaps and post-gaps are sent without being reported. For content from 1000 on, a piece
        // of 26 blocks at 1026 reports 52 blocks done.
        if (extent.part == Extent::Part::Content)
            ReportTrackProgress(extent.trackIndex,
                                static_cast<uint32_t>(piece.lba - extent.lba) + piece.blocks, extent.blocks);
    }
    return S_OK;
}

} // namespace

HRESULT _BurnSAO(CdBurn& burn) {
    return SaoWriter(burn).Run();
}

} // namespace tessaly
