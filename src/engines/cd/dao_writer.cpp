/*
 * Records a session behind a cue sheet that the drive has accepted. The write parameters go out
 * first, then the session's start is looked up, and only then can sheets be built, since they are
 * laid out from that start. Each sheet is built together with a plan of the blocks to send for it,
 * and that plan feeds the program area through a ring of ready blocks. A failed CD-Text lead-in
 * can replace both sheet and plan before the program begins.
 */
#include "engines/cd/cue_entries.h"
#include "engines/cd/disc_writer.h"
#include "runtime/log.h"

namespace tessaly {
namespace {

constexpr WriterTraits kTraits{
    .startLine = "** Write in CD - Disc at once mode",
    .successLine = "** OK to Burn in CD - Disc at once mode",
    .failureLine = "!! Fail to Burn in CD - Disc at once mode",
    .source = "XCDBurnEngine_DAO",
    .queriesDevice = true,
    .spinsUpAgain = true,
    .subChannels = SubChannelBit(SUBCHANNEL_RAW) | SubChannelBit(SUBCHANNEL_PACKED),
    .sendsPregaps = true,
};

/// Writes the session behind whichever variant of its cue sheet the drive accepts.
class DaoWriter final : public DiscWriter {
public:
    explicit DaoWriter(CdBurn& burn) : DiscWriter(burn, kTraits) {}

private:
    HRESULT Write() override;
    HRESULT ChooseCueForm(uint32_t& cueForm) const;
    bool IsWorthOffering(uint32_t variant) const;
    HRESULT _SendCueSheet(uint32_t cueForm, SessionPlan& plan) const;
    /// Goes on without the text where the drive refuses it and the host allows that.
    HRESULT WriteCdText(uint32_t cueForm, SessionPlan& plan);
    HRESULT WriteProgram(const SessionPlan& plan);
};

HRESULT DaoWriter::Write() {
    uint32_t cueForm = 0;
    RETURN_IF_FAILED(ChooseCueForm(cueForm));
    RETURN_IF_FAILED(Prepare([&](BOOL hasCdText, uint32_t subChannel) {
        return m_drive.action->PrepareSessionWriteParameters(&m_burn.parameters, hasCdText, subChannel,
                                                             FALSE);
    }));
    m_burn.progress.Enter(kInitializing);
    Calibrate();
    // `BuildSheet` lays out from `m_start`, and `LeadInLength()` is the distance to it from the
    // `m_leadInStart` that `Prepare` read, so both must be known before a sheet is offered.
    RETURN_IF_FAILED(FindSessionStart(m_start));
    Log({}, "** Lead in start address = %d, length = %d", m_leadInStart, LeadInLength());

    SessionPlan plan;
    RETURN_IF_FAILED(_SendCueSheet(cueForm, plan));
    if (!m_cdText.empty())
        RETURN_IF_FAILED(WriteCdText(cueForm, plan));
    RETURN_IF_FAILED(WriteProgram(plan));

    m_burn.progress.Enter(kFinalizing);
    return FlushOrFail(m_drive);
}

HRESULT DaoWriter::ChooseCueForm(uint32_t& cueForm) const {
    uint32_t devInfo = 0;
    uint32_t rwInfo = 0;
    RETURN_IF_FAILED(m_drive.info->GetDeviceInfo(&devInfo, &rwInfo));
    cueForm = DefaultCueForm();
    // Some drives, known to the quirk table, want an index 0 in every XA track.
    if (cueForm == 0 && (rwInfo & DEVRWINFO_QUIRK_BIT30) != 0 &&
        std::ranges::all_of(m_tracks, IsXaBlockType, &IQVTrack::GetBlockType))
        cueForm = kCueFormIndexZero;
    return S_OK;
}

bool DaoWriter::IsWorthOffering(uint32_t variant) const {
    if (variant == kCuePlainTextLeadIn)
        return !m_cdText.empty();
    // The Mode 1 variant is left out as soon as one track has another block type.
    return variant != kCueMode1Only || std::ranges::all_of(m_tracks, [](IQVTrack* track) {
               return track->GetBlockType() == BLOCKTYPE_MODE1;
           });
}

HRESULT DaoWriter::_SendCueSheet(uint32_t cueForm, SessionPlan& plan) const {
    // The first variant accepted ends the search, so `plan` is then the one built with that sheet.
    // A variant that cannot be built is passed over just like one that the drive refuses.
    for (uint32_t variant = 0; variant < kCueVariantCount; ++variant) {
        CueSheet sheet;
        if (IsWorthOffering(variant) && SUCCEEDED(BuildSheet(variant, cueForm, sheet, plan)) &&
            OfferCueSheet(m_drive, sheet))
            return S_OK;
    }
    return Fail(E_WRITE_PARAMETERS_REFUSED);
}

HRESULT DaoWriter::WriteCdText(uint32_t cueForm, SessionPlan& plan) {
    m_burn.progress.Enter(kWritingCdText);
    size_t frame = 0;
    // `frame` runs on across the pieces of the lead-in, so the text repeats without a break: three
    // frames fill blocks 0 to 6 as 0, 1, 2, 0, 1, 2, 0.
    const HRESULT result = _WriteLeadIn(
        kSubChannelSize,
        [&](int32_t, ByteSpan block) { StoreBytes(block, 0, m_cdText[frame++ % m_cdText.size()].GetData()); },
        std::nullopt);
    if (SUCCEEDED(result)) {
        Log({.share = Share::LogDetail}, "!! OK to write CD-Text");
        return S_OK;
    }
    m_drive.action->LogSenseError();
    Log({.share = Share::LogTimedError, .source = kTraits.source}, "!! Fail to write CD-Text");
    if ((m_drive.action->GetActionValue() & BURNOPTION_FAIL_ON_CDTEXT) != 0)
        return result;
    // A drive takes the program area only behind the lead-in that the sheet announced, so the session
    // goes on behind a sheet without text.
    m_cdText.clear();
    // With `m_cdText` empty, the plain-text variant is no longer offered and the sheets are built
    // without text. `plan` is the caller's, so the program follows the new sheet.
    return _SendCueSheet(cueForm, plan);
}

HRESULT DaoWriter::WriteProgram(const SessionPlan& plan) {
    BlockRing ring(plan);
    RETURN_IF_FAILED(ring.Start(PieceSize()));
    m_burn.progress.Enter(kRecording);
    const uint64_t total = BlockCountOf(plan);
    for (uint64_t done = 0; done < total;) {
        Piece piece;
        RETURN_IF_FAILED(ring._GetReadyBlock(piece));
        RETURN_IF_FAILED(Send(piece.data, piece.lba, piece.blocks));
        // The piece goes back to the ring only after `Send` has returned, because `Send` still
        // reads from `piece.data`.
        ring.ReturnConsumeBuf();
        done += piece.blocks;
        m_burn.progress.SetPercent(100.0 * static_cast<double>(done) / static_cast<double>(total));
    }
    return S_OK;
}

} // namespace

HRESULT _BurnDAO(CdBurn& burn) {
    return DaoWriter(burn).Run();
}

} // namespace tessaly
