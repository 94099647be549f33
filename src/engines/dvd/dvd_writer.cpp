#include "engines/dvd/dvd_writer.h"

#include "engines/burn_steps.h"
#include "runtime/log.h"

#include <bit>

namespace tessaly {
namespace {

/// The only media that have a test mode. Any other is recorded for real, whatever the write
/// parameters say.
constexpr uint32_t kMediaWithTestMode = DISCINFO_DVDR | DISCINFO_DVDDASHRW_SEQUENTIAL_WRITE;

// 125 blocks are 256 kB.
constexpr uint32_t kBlocksPerUnit = 125;
constexpr uint32_t kKilobytesPerUnit = 256;

/// To be asked once the write parameters are sent. The agent also keeps its flag when the drive does
/// not answer, but that is too little to risk a disc on.
bool DriveSimulates(const DvdJob& job) {
    constexpr unsigned kTestWriteFlag = 2;
    return SUCCEEDED(job.test.Confirm()) && job.reader.ReadFeature(Feature::DvdRWrite).Flag(kTestWriteFlag);
}

/// Fills `target` from the feed, whose pieces need not match it; `spare` keeps what is left over.
HRESULT Gather(BlockFeed& feed, ConstByteSpan& spare, ByteSpan target) {
    while (!target.empty()) {
        if (spare.empty())
            RETURN_IF_FAILED(feed.Next(spare));
        const size_t size = std::min(spare.size(), target.size());
        StoreBytes(target, 0, spare.first(size));
        spare = spare.subspan(size);
        target = target.subspan(size);
    }
    return S_OK;
}

} // namespace

HRESULT DvdWriter::Run() {
    if (m_traits.family)
        Log({.stamped = true, .share = Share::LogStep}, "** Write in %s - %s mode", m_traits.family,
            m_traits.mode);
    const HRESULT result = RunOnDrive();
    if (SUCCEEDED(result))
        Log({.stamped = true, .share = Share::LogDetail}, "** OK to Write in DVD - %s mode", m_traits.mode);
    else
        Log({.stamped = true, .share = Share::LogTimedError, .source = "XDVDBurnEngine"},
            "!! Fail to Write in DVD - %s mode (error_code = 0x%x)", m_traits.mode, Code(result));
    return Record(result);
}

HRESULT DvdWriter::RunOnDrive() {
    OpenDrive open(*m_drive);
    RETURN_IF_FAILED(open.Open());
    const ScopeExit reset([this] {
        _ResetWriteState();
        m_drive.action->LogSenseError();
    });
    m_drive->SetCommandTimeout(kCommandTimeout);

    const HRESULT result = Guard([this] { return RecordSession(); });
    if (m_shared)
        m_shared->Leave();
    if (SUCCEEDED(result))
        return result == S_FALSE ? S_OK : _FinishDevice();

    m_drive.action->LogSenseError();
    Flush();
    _FinishDevice();
    return result;
}

HRESULT DvdWriter::RecordSession() {
    RETURN_IF_FAILED(CheckSessionAndDisc());
    const bool test = m_job.test.IsOn();
    if (test && !(m_traits.simulates && m_job.DiscIs(kMediaWithTestMode)))
        return S_FALSE;

    RETURN_IF_FAILED(_PrepareWrite());
    if (m_traits.needsEmptyDisc)
        RETURN_IF_FAILED(CheckFreeBlocks());
    RETURN_IF_FAILED(SendWriteParameters(*m_tracks.front().track));
    if (test && !DriveSimulates(m_job))
        return S_FALSE;
    // Before a reservation, which may begin the recording, and before the drives of a copy wait for one
    // another: one that calibrated at its first write would hold up the others in mid-track.
    Calibrate(m_drive, m_job.test);
    RETURN_IF_FAILED(PrepareMedium());

    BurnProgress(m_job.sink, test).Enter(kRecording);
    RETURN_IF_FAILED(WriteTracks());
    EnterFinalizing();
    if (!Flush())
        return Fail(E_FLUSH_CACHE_FAILED);
    RETURN_IF_FAILED(test ? S_OK : CloseMedium());
    // The closing's estimates stop short of the end, which comes only with its last command.
    if (m_timer)
        m_timer->Stop();
    BurnProgress(m_job.sink).SetPercent(100);
    return S_OK;
}

HRESULT DvdWriter::CheckSessionAndDisc() {
    uint32_t count = 0;
    RETURN_IF_FAILED(m_job.session.GetTrackCount(&count));
    if (count != 1 && !m_traits.severalTracks)
        return Fail(E_FAIL);
    m_drive.action->CheckAndEnableCache();
    if (m_traits.needsEmptyDisc && !m_job.DiscIs(DISCINFO_ISEMPTY))
        return Fail(E_DISC_SPACE);
    return S_OK;
}

// Past its last block a write-once disc would be spent for nothing.
HRESULT DvdWriter::CheckFreeBlocks() {
    const uint64_t eccBlock = EccBlockOf(m_job.discInfo);
    // A DVD loses an ECC block to the link between two tracks.
    const uint64_t link = m_job.DiscIs(DISCINFO_ANY_DVD) ? eccBlock : 0;
    uint64_t reserved = 0;
    for (size_t index = 0; index < m_tracks.size(); ++index) {
        uint32_t blocks = 0;
        RETURN_IF_FAILED(GetReservation(index, blocks));
        reserved += (index > 0 ? link : 0) + DivideRoundingUp(blocks, eccBlock) * eccBlock;
    }
    return reserved > m_job.freeBlocks ? Fail(E_DISC_SPACE) : S_OK;
}

HRESULT DvdWriter::_PrepareWrite() {
    m_lock.emplace(m_drive);
    if (m_shared) {
        // The source belongs to the shared reader's thread, so it is not asked for its size.
        m_tracks = {{nullptr, m_shared->TotalBlocks()}};
        RETURN_IF_FAILED(
            Required(m_job.session.GetTrack(0, &m_tracks.front().track), m_tracks.front().track));
    } else {
        RETURN_IF_FAILED(ListDvdTracks(m_job.session, m_tracks));
    }
    for (const DvdTrack& track : m_tracks)
        m_totalBlocks += track.blocks;

    uint32_t transferSize = 0;
    RETURN_IF_FAILED(m_drive->GetTransferSize(&transferSize));
    if (transferSize >= kDataBlockSize)
        m_blocksPerCommand = std::min(std::bit_floor(transferSize / kDataBlockSize), kBlocksPerWrite);
    RETURN_IF_FAILED(m_writeBuffer.Reserve(*m_drive, kBlocksPerWrite * kDataBlockSize));

    m_drive.action3->SetSpeed(TRUE, m_drive.client2->GetReadSpeed(), m_drive.client->GetWriteSpeed());
    uint32_t factor = 0;
    uint32_t speed = 0;
    m_drive.base2->GetDVDWriteSpeed(&factor, &speed, nullptr);
    m_speed = speed != 0 ? speed : kDefaultSpeed;
    return S_OK;
}

HRESULT DvdWriter::WriteTracks() {
    return m_shared ? _OpenSharedReader() : _OpenReaderThread(0, 0);
}

HRESULT DvdWriter::_OpenReaderThread(size_t index, uint32_t address) {
    const DvdTrack& track = m_tracks.at(index);
    if (index == 0)
        return WriteLoop(m_job.feed, track.blocks, address);
    TrackFeed feed;
    RETURN_IF_FAILED(feed.Start(track));
    return WriteLoop(feed, track.blocks, address);
}

HRESULT DvdWriter::_OpenSharedReader() {
    const ScopeExit leave([this] { m_shared->Leave(); });
    // A drive that began at once would run a pool ahead of one that formats, and then wait in
    // mid-track, leaning on its underrun protection.
    RETURN_IF_FAILED(m_shared->AwaitOthers());
    return WriteLoop(m_job.feed, m_totalBlocks, 0);
}

HRESULT DvdWriter::WriteLoop(BlockFeed& feed, uint32_t blocks, uint32_t address) {
    ConstByteSpan spare;
    for (uint32_t done = 0; done < blocks;) {
        RETURN_IF_FAILED(CheckCancel());
        const uint32_t count = std::min(blocks - done, kBlocksPerWrite);
        const uint32_t padded = m_traits.pads ? _GetBlocksPerWrite(m_job.discInfo, count) : count;
        const ByteSpan piece = m_writeBuffer.Span().first(padded * kDataBlockSize);
        RETURN_IF_FAILED(Gather(feed, spare, piece.first(count * kDataBlockSize)));
        std::ranges::fill(piece.subspan(count * kDataBlockSize), 0);

        for (uint32_t sent = 0; sent < padded; sent += m_blocksPerCommand) {
            const uint32_t part = std::min(padded - sent, m_blocksPerCommand);
            RETURN_IF_FAILED(WriteBlocks(m_drive, piece.subspan(sent * kDataBlockSize, part * kDataBlockSize),
                                         static_cast<int32_t>(address + done + sent), part));
        }
        done += count;
        m_blocksWritten += count;
        ReportProgress();
    }
    return CheckCancel();
}

void DvdWriter::ReportProgress() {
    const auto percent = static_cast<uint32_t>(uint64_t{m_blocksWritten} * 100 / m_totalBlocks);
    if (m_job.sink)
        m_job.sink->SetProgress(percent, m_shared ? nullptr : &m_cancel);
}

HRESULT DvdWriter::CheckCancel() {
    return std::atomic_ref(m_cancel).load() != 0 ? Fail(E_ABORT) : S_OK;
}

void DvdWriter::EnterFinalizing() {
    BurnProgress(m_traits.announcesFinalizing ? m_job.sink : nullptr, m_job.test.IsOn()).Enter(kFinalizing);
    // Not before: its estimates and the data's own percentages would take turns, and go back.
    if (m_closingSeconds)
        m_timer = MakeRef<CThreadProgressTimer>(m_job.sink, *m_closingSeconds);
}

bool DvdWriter::Flush() {
    return FlushDrive(m_drive, m_timer.Get());
}

HRESULT DvdWriter::_FinishDevice() {
    if (!m_job.Asks(BURNPARAM_DONOTEJECTAFTERBURNING))
        RETURN_IF_FAILED(EjectMedium(m_drive));
    if (m_job.test.IsOn())
        RestartUnit(m_drive);
    return S_OK;
}

void DvdWriter::_ResetWriteState() {
    m_lock.reset();
    if (m_timer)
        m_timer->Stop();
}

HRESULT DvdWriter::SendPacketParameters(IQVTrack& track, bool fixedPackets, bool multiSession) {
    return Record(m_drive.action->PrepareTrackWriteParameters(&track, &m_job.parameters, TRUE, 0,
                                                              ADDRESS_NOT_VALID, fixedPackets, multiSession));
}

HRESULT DvdWriter::ReserveTrack(uint32_t blocks) {
    return Accepted(m_drive->ReserveTrack(blocks)) ? S_OK : Fail(E_WRITE_FAILED);
}

HRESULT DvdWriter::CloseFirstTrack() {
    return m_drive.CloseTrackAndWait(1) ? S_OK : E_CLOSE_TRACK_FAILED;
}

HRESULT DvdWriter::CloseSession(uint8_t function) {
    return m_drive.CloseSessionAndWait(m_timer.Get(), function) ? S_OK : E_CLOSE_SESSION_FAILED;
}

uint32_t DvdWriter::Estimate(uint32_t extraKilobytes) const {
    return m_totalBlocks / kBlocksPerUnit * kKilobytesPerUnit / m_speed + extraKilobytes / m_speed;
}

} // namespace tessaly
