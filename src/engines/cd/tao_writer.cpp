/*
 * Writes the tracks of a session one at a time, closing each before the next begins, and closes
 * the session last unless it is to stay open. Write() runs Initialize() once, then for each track
 * asks the drive where it may start, sends the blocks through WriteTrack and calls CloseTrack. The
 * order matters, since the drive can name the next start address only after the track before has
 * been closed. A simulation goes through the same steps but skips the close commands.
 */
#include "engines/cd/cd_writer.h"
#include "model/session/track.h"
#include "runtime/buffer.h"

namespace tessaly {
namespace {

constexpr WriterTraits kTraits{
    .startLine = "** Write in CD - Track at once mode",
    .successLine = "** OK to Burn in CD - Track at once mode",
    .failureLine = "!! Fail to Burn in CD - Track at once mode",
    .source = "XCDBurnEngine_TAO",
    .queriesDevice = true,
    .spinsUpAgain = true,
    .subChannels = 0,
    .sendsPregaps = false,
};

/// What the data block type of the track's write parameters stands for.
BlockFormat FormatOf(IQVTrack& track) {
    // MMC has no block type for mode 0, so its sectors go out whole.
    const uint32_t blockType = track.GetBlockType();
    return {.main = blockType == BLOCKTYPE_MODE0 ? UserDataRange() : GetUserDataRange(blockType)};
}

// Decides whether the write parameters sent for the track before still hold, so that a run of like
// tracks needs them once.
bool SharesParameters(IQVTrack& first, IQVTrack& second) {
    return first.GetSectorType() == second.GetSectorType() &&
           first.GetControlNibble() == second.GetControlNibble();
}

/// Writes and closes one track after the other, and then the session.
class TaoWriter final : public CdWriter {
public:
    explicit TaoWriter(CdBurn& burn) : CdWriter(burn, kTraits) {}

private:
    HRESULT Write() override;
    HRESULT Initialize();
    HRESULT WriteTrack(size_t index, int32_t lba);
    HRESULT CloseTrack(uint32_t number) const;
    HRESULT CloseSession() const;

    CXPageBuffer m_buffer;
};

HRESULT TaoWriter::Write() {
    RETURN_IF_FAILED(m_buffer.Reserve(m_transferSize));
    RETURN_IF_FAILED(Initialize());

    NextTrack first{.lba = m_burn.startAddress.value_or(0)};
    if (!m_burn.startAddress)
        RETURN_IF_FAILED(FindFirstTrack(first));
    for (uint32_t index = 0; index < m_tracks.size(); ++index) {
        // `first` itself stays unchanged, because its number is the base for closing the later
        // tracks. Starting at track 4, the one at index 2 is closed as 6.
        NextTrack next = first;
        if (index > 0 && !SharesParameters(*m_tracks[index - 1], *m_tracks[index]))
            RETURN_IF_FAILED(SendTrackParameters(*m_tracks[index]));
        m_burn.progress.Enter(kRecording);
        // The address cannot be counted up from the last block sent, since the drive records link
        // blocks and a pregap of its own between tracks.
        if (index > 0)
            RETURN_IF_FAILED(FindNextTrack(m_drive, m_burn.flags, next));
        // A drive that only pretends to write does not advance, and the simulation ends with the first track.
        if (index > 0 && next.lba == 0 && m_testWrite.IsOn()) {
            m_burn.progress.SetPercent(100);
            return S_OK;
        }
        if (index > 0 && next.lba == 0)
            return Fail(E_TRACK_INFO);
        // The host's data begins at address 0 at the earliest, so a negative start such as -150
        // becomes 0.
        RETURN_IF_FAILED(WriteTrack(index, std::max(next.lba, 0)));
        RETURN_IF_FAILED(CloseTrack(first.number + index));
    }
    return CloseSession();
}

// The session format has to be set before the parameters go out, and it follows the first track
// alone.
HRESULT TaoWriter::Initialize() {
    IQVTrack& first = *m_tracks.front();
    m_burn.parameters.SetSessionFormat(IsXaBlockType(first.GetBlockType()) ? SESSIONFORMAT_XA
                                                                           : SESSIONFORMAT_CDROM);
    RETURN_IF_FAILED(SendTrackParameters(first));
    m_burn.progress.Enter(kInitializing);
    Calibrate();
    if (!ClosesOpenSessionFirst(m_burn.discInfo, m_burn.flags))
        return S_OK;
    RETURN_IF_FAILED(CloseSessionFirst());
    // The parameters are sent a second time after an earlier session was closed, so that the first
    // track is written with its own.
    return SendTrackParameters(first);
}

HRESULT TaoWriter::WriteTrack(size_t index, int32_t lba) {
    IQVTrack& track = *m_tracks[index];
    const BlockFormat format = FormatOf(track);
    TrackReader reader;
    RETURN_IF_FAILED(reader.Open(track));
    const uint64_t content = reader.BlockCount();
    if (content == 0)
        return Fail(E_WRITE_FAILED);
    // The drive makes the pregap of each track, and the host the post-gap, which lies in the track.
    const uint64_t total =
        content + (index + 1 < m_tracks.size() ? PostGapBlocks(track, *m_tracks[index + 1]) : 0);
    // A track of 1000 blocks with a post-gap of 150 has a total of 1150. The reader is asked for
    // no more than is left of the content, so a piece holds either content or gap, and the gap
    // begins exactly at block 1000. The last track has no successor and thus no post-gap.
    for (uint64_t done = 0; done < total;) {
        Piece piece;
        if (done < content)
            RETURN_IF_FAILED(reader.Read(format, lba, content - done, m_buffer.Span(), piece));
        else
            RETURN_IF_FAILED(BuildGapPiece(track.GetBlockType(), format, lba,
                                           static_cast<uint32_t>(total - done), m_buffer.Span(), piece));
        RETURN_IF_FAILED(Send(piece.data, lba, piece.blocks));
        lba += static_cast<int32_t>(piece.blocks);
        done += piece.blocks;
        ReportTrackProgress(index, done, total);
    }
    return S_OK;
}

// The track's data is flushed before the close is tried. A failed close is repeated once at most,
// and just if the drive allows a retry.
HRESULT TaoWriter::CloseTrack(uint32_t number) const {
    m_burn.progress.Enter(kClosingTrack);
    RETURN_IF_FAILED(FlushOrFail(m_drive));
    const auto close = [&] { return m_drive.CloseTrackAndWait(number); };
    if (m_testWrite.IsOn() || close())
        return S_OK;
    return m_drive.MayRetry() && close() ? S_OK : Fail(E_CLOSE_TRACK_FAILED);
}

// A session that stays open is merely flushed. Otherwise the data is flushed before the close, and
// once more if the close needed its second attempt.
HRESULT TaoWriter::CloseSession() const {
    if (LeavesSessionOpen(m_burn.parameters, m_burn.flags)) {
        m_burn.progress.Enter(kClosingSession);
        return FlushOrFail(m_drive);
    }
    RETURN_IF_FAILED(FlushOrFail(m_drive));
    m_burn.progress.Enter(kFinalizing);
    const auto close = [&] { return m_drive.CloseSessionAndWait(nullptr, kCloseSessionFunction); };
    if (m_testWrite.IsOn() || close())
        return S_OK;
    if (!m_drive.MayRetry())
        return Fail(E_CLOSE_SESSION_FAILED);
    // The second attempt gets a longer timeout than the first, and the command timeout is not set
    // back here.
    m_drive->SetCommandTimeout(kLongCommandTimeout);
    return close() ? FlushOrFail(m_drive) : Fail(E_CLOSE_SESSION_FAILED);
}

} // namespace

HRESULT _BurnTAO(CdBurn& burn) {
    return TaoWriter(burn).Run();
}

} // namespace tessaly
