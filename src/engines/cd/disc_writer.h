#pragma once

#include "engines/cd/block_ring.h"
#include "engines/cd/cd_writer.h"
#include "model/cdtext/pack_builder.h"
#include "model/session/cue_sheet.h"

namespace tessaly {

/// What disc-at-once and raw writing share: both send the lead-in themselves, with the CD-Text in it,
/// and take their blocks from a reader thread.
class DiscWriter : public CdWriter {
protected:
    using CdWriter::CdWriter;

    /// The percentages that a part of the burn runs through.
    struct ProgressSpan {
        double base;
        double length;
    };

    /// Readies the disc and the CD-Text, and has `send` offer the write parameters: with CD-Text first
    /// without a sub-channel, and then with one.
    HRESULT Prepare(const std::function<HRESULT(BOOL hasCdText, uint32_t subChannel)>& send);
    /// Lays the session out from `m_start` and tells what is to be sent for that sheet.
    HRESULT BuildSheet(uint32_t variant, uint32_t cueForm, CueSheet& sheet, SessionPlan& plan) const;

    /// Writes blocks that have no source. `fill` gets each as zeros, with its address.
    using FillBlock = std::function<void(int32_t lba, ByteSpan block)>;
    HRESULT WriteArea(int32_t lba, uint32_t count, uint32_t blockSize, const FillBlock& fill,
                      std::optional<ProgressSpan> progress);
    /// The same for the lead-in. E_TRACK_INFO when the drive did not say where that begins.
    HRESULT _WriteLeadIn(uint32_t blockSize, const FillBlock& fill, std::optional<ProgressSpan> progress);

    uint32_t DefaultCueForm() const;
    /// The most bytes of one write.
    uint32_t PieceSize() const { return std::min(m_transferSize, kStagingSize); }
    int32_t LeadInLength() const { return m_start.lba - m_leadInStart; }

    /// Empty when the session has none, or is not the disc's first.
    std::vector<CPWSubChannel96> m_cdText;
    /// The start of the first track's pregap.
    NextTrack m_start;
    int32_t m_leadInStart = 0;
    /// The last possible start of a lead-out, where the drive tells it.
    std::optional<Msf> m_lastLeadOut;
    /// Of `PieceSize()` bytes.
    CXPageBuffer m_staging;

private:
    void ReadDiscTimes();
    /// Fails for text that the lead-in cannot carry, rather than leave it out.
    HRESULT BuildCdText();
};

} // namespace tessaly
