#include "engines/cd/cd_writer.h"

#include "device/drive_reader.h"
#include "model/session/track.h"
#include "runtime/log.h"

namespace tessaly {
namespace {

constexpr uint32_t kMostReadinessWaits = 6751;
/// The data length, then the first and last track of a READ TOC/PMA/ATIP reply (MMC).
constexpr size_t kTocHeaderSize = 4;

/// Comes before the first write, so that a refusal costs no disc.
HRESULT CheckContent(IQVTrack& track) {
    if (track.GetBlockType() != BLOCKTYPE_MODE0)
        return S_OK;
    TrackReader reader;
    RETURN_IF_FAILED(reader.Open(track));
    return reader.RequireZeros();
}

} // namespace

HRESULT CdWriter::Run() {
    const auto share = [&](Share frontEnd) { return m_traits.source ? frontEnd : Share::None; };
    m_burn.parametersRefused = false;
    Log({.stamped = true, .share = share(Share::LogStep)}, "%s", m_traits.startLine);
    const HRESULT result = Guard([&] { return RunWithDrive(); });
    if (SUCCEEDED(result))
        Log({.stamped = true, .share = share(Share::LogDetail)}, "%s", m_traits.successLine);
    else
        Log({.stamped = true, .share = share(Share::LogTimedError), .source = m_traits.source}, "%s",
            m_traits.failureLine);
    return Record(result);
}

HRESULT CdWriter::ListTracks() {
    uint32_t count = 0;
    RETURN_IF_FAILED(m_burn.session.GetTrackCount(&count));
    m_tracks.resize(count);
    for (int32_t index = 0; IQVTrack * &track : m_tracks)
        RETURN_IF_FAILED(Required(m_burn.session.GetTrack(index++, &track), track));
    return count > 0 ? S_OK : Fail(E_FAIL);
}

HRESULT CdWriter::RunWithDrive() {
    RETURN_IF_FAILED(ListTracks());
    // The layout gives the tracks this burn's pregaps; the session keeps the host's.
    std::vector<uint32_t> pregaps;
    std::ranges::transform(m_tracks, std::back_inserter(pregaps), &IQVTrack::GetPregap);
    const ScopeExit restorePregaps([&] {
        for (size_t index = 0; index < m_tracks.size(); ++index)
            m_tracks[index]->SetPregap(pregaps[index]);
    });
    for (size_t index = 0; index < m_tracks.size(); ++index) {
        IQVTrack& track = *m_tracks[index];
        if (const uint32_t type = track.GetSubChannelType();
            type != SUBCHANNEL_NONE && (m_traits.subChannels & SubChannelBit(type)) == 0)
            return Fail(E_NOTIMPL);
        if (!m_traits.sendsPregaps && PregapContentOf(track)) {
            Log({.stamped = true, .share = Share::LogTimedError, .source = m_traits.source},
                "!! Track %d: its pregap holds sound, which the drive would record as silence",
                static_cast<int32_t>(index + 1));
            return Fail(E_NOTIMPL);
        }
        RETURN_IF_FAILED(CheckContent(track));
    }
    OpenDrive open(*m_drive);
    RETURN_IF_FAILED(open.Open());
    m_drive->SetCommandTimeout(kCommandTimeout);
    const MediumLock lock(m_drive);
    const HRESULT result = Guard([&] { return WriteAndFinish(); });
    Settle(result);
    return result;
}

HRESULT CdWriter::WriteAndFinish() {
    RETURN_IF_FAILED(m_drive.action->GetTransferSize(&m_transferSize));
    if (m_transferSize < kRawSectorSize + kSubChannelSize)
        return Fail(E_BLOCK_SIZE);
    RETURN_IF_FAILED(m_drive.action->CheckAndEnableCache());
    RETURN_IF_FAILED(RequireRoom());
    RETURN_IF_FAILED(Write());
    return _FinishDevice();
}

HRESULT CdWriter::RequireRoom() const {
    DriveReader reader;
    NextTrack next;
    RETURN_IF_FAILED(reader.Attach(*m_drive));
    const std::optional<DiscInformation> disc = reader.ReadDiscInformation();
    // Where the drive tells neither, the procedure finds out for itself.
    if (!disc || !disc->leadOutTime || FAILED(FindNextTrack(m_drive, m_burn.flags, next)))
        return S_OK;
    // Pregaps that the layout is still to give count as none, so that no session that fits is refused. On
    // a blank disc the first one lies before block 0.
    int64_t end = next.lba;
    for (IQVTrack* track : m_tracks) {
        TrackReader blocks;
        RETURN_IF_FAILED(blocks.Open(*track));
        const bool beforeZero = IsDiscEmpty() && track == m_tracks.front();
        end += static_cast<int64_t>(blocks.BlockCount()) + (beforeZero ? 0 : track->GetPregap());
    }
    const Msf lastLeadOut = *disc->leadOutTime;
    const int32_t last = MsfToLba(lastLeadOut.minute, lastLeadOut.second, lastLeadOut.frame, true);
    return end > last ? Fail(E_DISC_SPACE) : S_OK;
}

HRESULT CdWriter::_FinishDevice() const {
    for (uint32_t waits = 1; !Accepted(m_drive->SetCommandTimeout(kCommandTimeout)); ++waits) {
        if (waits == kMostReadinessWaits)
            return Fail(E_DEVICE_NOT_READY);
    }
    if ((m_burn.flags & BURNPARAM_DONOTEJECTAFTERBURNING) == 0)
        RETURN_IF_FAILED(EjectMedium(m_drive));
    if (m_testWrite.IsOn())
        RestartUnit(m_drive);
    return S_OK;
}

void CdWriter::Settle(HRESULT result) const {
    m_drive.action->LogSenseError();
    // Only a flush ends a recording that was broken off.
    if (FAILED(result))
        FlushDrive(m_drive);
    if (m_traits.queriesDevice)
        m_drive->AuxQueryC();
    if (m_traits.spinsUpAgain)
        SpinUpAgain(m_drive);
}

HRESULT CdWriter::CheckParameters(HRESULT sent) {
    m_burn.parametersRefused = FAILED(sent);
    RETURN_IF_FAILED(sent);
    return m_testWrite.Confirm();
}

HRESULT CdWriter::SendTrackParameters(IQVTrack& track) {
    constexpr uint32_t kNoAddress = ADDRESS_NOT_VALID;
    return CheckParameters(m_drive.action->PrepareTrackWriteParameters(&track, &m_burn.parameters, FALSE, 0,
                                                                       kNoAddress, FALSE, FALSE));
}

void CdWriter::Calibrate() const {
    tessaly::Calibrate(m_drive, m_testWrite);
}

HRESULT CdWriter::CloseSessionFirst() {
    m_burn.progress.SetStage(PROGRESS_CLOSING_SESSION);
    ShareLog.LogSubStep("Closing session\n");
    if (m_testWrite.IsOn())
        return S_OK;
    RETURN_IF_FAILED(
        CloseOpenSession(m_drive, m_burn.parameters, [&] { return SendTrackParameters(*m_tracks.front()); }));
    m_burn.discInfo &= ~DISCINFO_ISSESSIONAPPENDABLE;
    return S_OK;
}

HRESULT CdWriter::RequireNewSession() {
    if (ClosesOpenSessionFirst(m_burn.discInfo, m_burn.flags)) {
        // A test leaves the session open, so it cannot simulate what comes after closing it.
        if (m_testWrite.IsOn())
            return Fail(E_NOTIMPL);
        RETURN_IF_FAILED(CloseSessionFirst());
    }
    return (m_burn.discInfo & DISCINFO_ISSESSIONAPPENDABLE) != 0 ? Fail(E_WRITE_PARAMETERS_REFUSED) : S_OK;
}

HRESULT CdWriter::FindFirstTrack(NextTrack& next) const {
    RETURN_IF_FAILED(FindNextTrack(m_drive, m_burn.flags, next));
    return next.lba == 0 && !IsDiscEmpty() ? Fail(E_TRACK_INFO) : S_OK;
}

HRESULT CdWriter::FindSessionStart(NextTrack& start) const {
    if (IsDiscEmpty()) {
        start = {.lba = -kPregapFrames, .number = 1};
        return S_OK;
    }
    // Drives differ in the next writable address that they give for a session written at once: some
    // give its first pregap, some its first track, some none. The disc itself says where the pregap
    // goes, and which track comes next.
    DriveReader reader;
    RETURN_IF_FAILED(reader.Attach(*m_drive));
    const std::optional<int32_t> next =
        DecodeSessionPointers(reader.ReadToc(kTocFormatFull, true)).nextAddress;
    const ByteView tracks = reader.ReadToc(kTocFormatTracks, false, 1);
    if (!next || !tracks.Has(0, kTocHeaderSize))
        return Fail(E_TRACK_INFO);
    start = {.lba = *next, .number = LastTocNumber(tracks) + 1u};
    return S_OK;
}

HRESULT CdWriter::Send(ConstByteSpan data, int32_t lba, uint32_t blocks) {
    m_burn.hasWritten = true;
    return WriteBlocks(m_drive, data, lba, blocks);
}

void CdWriter::ReportTrackProgress(size_t trackIndex, uint64_t done, uint64_t total) const {
    const uint64_t percent = (trackIndex * total + done) * 100 / (m_tracks.size() * total);
    m_burn.progress.SetPercent(static_cast<double>(percent));
}

void SpinUpAgain(const Drive& drive) {
    for (const BOOL stop : {TRUE, FALSE}) {
        drive->StartStopUnit(stop);
        drive->SetCommandTimeout(kLongCommandTimeout);
    }
}

} // namespace tessaly
