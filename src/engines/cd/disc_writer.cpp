/*
 * Does the work that comes before and around the program area when a whole session is written.
 * `Prepare` has to run first: it reserves the staging buffer, reads where the lead-in begins and
 * collects the CD-Text. Once the derived writer has set `m_start`, `BuildSheet` can lay out the
 * session and `_WriteLeadIn` can fill the gap between the two addresses.
 */
#include "engines/cd/disc_writer.h"

#include "device/drive_reader.h"
#include "engines/cd/cue_entries.h"
#include "model/cdtext/session_text.h"

#include <objbase.h>

namespace tessaly {
namespace {

/// A minute before the first pregap.
constexpr int32_t kAssumedLeadInStart = -kFramesPerMinute - kPregapFrames;

} // namespace

HRESULT DiscWriter::Prepare(const std::function<HRESULT(BOOL, uint32_t)>& send) {
    RETURN_IF_FAILED(m_staging.Reserve(PieceSize()));
    RETURN_IF_FAILED(RequireNewSession());
    ReadDiscTimes();
    if (IsDiscEmpty())
        RETURN_IF_FAILED(BuildCdText());
    const BOOL hasCdText = !m_cdText.empty();
    // Only the last attempt reaches `CheckParameters`. With text, a refusal of sub-channel 0 is
    // thus not recorded, and 1 is tried next; without text, 1 is sent at once.
    return CheckParameters(hasCdText && SUCCEEDED(send(hasCdText, 0)) ? S_OK : send(hasCdText, 1));
}

void DiscWriter::ReadDiscTimes() {
    DriveReader reader;
    const std::optional<DiscInformation> disc =
        SUCCEEDED(reader.Attach(*m_drive)) ? reader.ReadDiscInformation() : std::nullopt;
    // The assumed start is -4500 - 150 = -4650, which gives a blank disc, whose session starts at
    // -150, a lead-in of 4500 blocks.
    m_leadInStart = disc ? MsfToLba(disc->leadInTime.minute, disc->leadInTime.second, disc->leadInTime.frame)
                         : kAssumedLeadInStart;
    m_lastLeadOut = disc ? disc->leadOutTime : std::nullopt;
}

HRESULT DiscWriter::BuildCdText() {
    CXCDTextPackBuilder builder(CDTextOf(m_burn.session));
    RETURN_IF_FAILED(builder.Build());
    m_cdText.assign(builder.GetPacks().begin(), builder.GetPacks().end());
    return S_OK;
}

uint32_t DiscWriter::DefaultCueForm() const {
    constexpr uint32_t kCueFormTocReady = 0x1;
    return (m_burn.flags & BURNPARAM_WITHTOCREADY) != 0 ? kCueFormTocReady : 0;
}

HRESULT DiscWriter::BuildSheet(uint32_t variant, uint32_t cueForm, CueSheet& sheet, SessionPlan& plan) const {
    IQVTrackMgr2* session = nullptr;
    RETURN_IF_FAILED(Borrow(&m_burn.session, session));
    CueSheetEntry* entries = nullptr;
    uint32_t bytes = 0;
    RETURN_IF_FAILED(session->GetCueSheetEx(static_cast<uint32_t>(m_start.lba),
                                            static_cast<uint32_t>(LeadInLength()), &entries, &bytes, variant,
                                            !m_cdText.empty(), cueForm));
    const Owned<CueSheetEntry*, CoTaskMemFree> owner(entries);
    // The entries are copied, since `owner` frees the session's array on return.
    sheet.assign(entries, entries + bytes / sizeof(CueSheetEntry));
    if (!IsDiscEmpty())
        NumberTracksFrom(m_start.number, sheet);

    RETURN_IF_FAILED(PlanSession(m_tracks, sheet, m_start.lba, plan));
    for (Extent& extent : plan)
        extent.format.readForm = m_burn.parameters.GetSessionValue1();
    return S_OK;
}

HRESULT DiscWriter::WriteArea(int32_t lba, uint32_t count, uint32_t blockSize, const FillBlock& fill,
                              std::optional<ProgressSpan> progress) {
    // `blockSize` must not exceed `PieceSize()`, or no block fits a piece. For example, 96-byte
    // blocks in pieces of 32768 bytes give 341 per piece, so 4500 blocks take 13 full pieces and
    // one of 67.
    const uint32_t perPiece = PieceSize() / blockSize;
    const double pieces = static_cast<double>(perPiece + count - 1) / perPiece;
    for (uint32_t piece = 0; count > 0; ++piece) {
        const uint32_t blocks = std::min(count, perPiece);
        const ByteSpan data = m_staging.Span().first(size_t{blocks} * blockSize);
        // The staging buffer is reused for each piece, so the last piece's bytes must go before
        // `fill` sees the blocks.
        std::ranges::fill(data, 0);
        for (uint32_t index = 0; index < blocks; ++index)
            fill(lba + static_cast<int32_t>(index), data.subspan(size_t{index} * blockSize, blockSize));
        RETURN_IF_FAILED(Send(data, lba, blocks));
        lba += static_cast<int32_t>(blocks);
        count -= blocks;
        // `piece` counts from 0, so the first report is `base` itself and the last stays below
        // `base + length`.
        if (progress)
            m_burn.progress.SetPercent(progress->base + piece * progress->length / pieces);
    }
    return S_OK;
}

HRESULT DiscWriter::_WriteLeadIn(uint32_t blockSize, const FillBlock& fill,
                                 std::optional<ProgressSpan> progress) {
    // On a disc with content, a start before the first block would write over that content.
    if (LeadInLength() <= 0 || (m_leadInStart < 0 && !IsDiscEmpty()))
        return Fail(E_TRACK_INFO);
    return WriteArea(m_leadInStart, static_cast<uint32_t>(LeadInLength()), blockSize, fill, progress);
}

} // namespace tessaly
