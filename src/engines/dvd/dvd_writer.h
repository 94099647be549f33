#pragma once

#include "engines/burn_progress.h"
#include "engines/dvd/block_feed.h"
#include "engines/dvd/dvd_job.h"
#include "model/sources/drive_reading.h"
#include "runtime/progress_timer.h"

namespace tessaly {

/// The differences between writers that are plain facts.
struct DvdWriterTraits {
    /// As in "Write in DVD - %s mode".
    const char* mode;
    /// Replaces "DVD" in the opening line; null leaves that line out.
    const char* family = "DVD";
    bool needsEmptyDisc = false;
    bool severalTracks = false;
    /// Whether a test write can be simulated, given a DVD-R or sequential DVD-RW and a willing drive.
    bool simulates = false;
    /// Whether the last write is filled up to whole ECC blocks.
    bool pads = false;
    bool announcesFinalizing = true;
};

/// The course that every DVD, BD and HD DVD recording takes. A writer overrides the steps that its
/// medium needs, which run in the order of their declaration.
class DvdWriter {
public:
    /// Without `shared`, the writer reads the session itself.
    DvdWriter(const DvdJob& job, SharedFeed* shared, const DvdWriterTraits& traits)
        : m_job(job), m_drive(job.drive), m_shared(shared), m_traits(traits) {}
    DvdWriter(const DvdWriter&) = delete;
    DvdWriter& operator=(const DvdWriter&) = delete;
    virtual ~DvdWriter() = default;

    /// Opens the drive, records, ejects as asked and closes it. A test write that the drive would not
    /// simulate succeeds without touching the medium.
    HRESULT Run();

protected:
    virtual HRESULT SendWriteParameters(IQVTrack& /*track*/) { return S_OK; }
    /// The blocks that a track is recorded in, before the medium rounds them up to whole ECC blocks.
    virtual HRESULT GetReservation(size_t index, uint32_t& blocks) {
        blocks = m_tracks.at(index).blocks;
        return S_OK;
    }
    /// Formats, splits or reserves, and starts the timer.
    virtual HRESULT PrepareMedium() { return S_OK; }
    virtual HRESULT WriteTracks();
    virtual bool Flush();
    /// Left out of a test write.
    virtual HRESULT CloseMedium() { return S_OK; }

    HRESULT SendPacketParameters(IQVTrack& track, bool fixedPackets, bool multiSession);
    HRESULT ReserveTrack(uint32_t blocks);
    /// Writes one track of a burn that has the session to itself: the first from the job's feed, any
    /// other through a read-ahead reader of its own.
    HRESULT _OpenReaderThread(size_t index, uint32_t address);
    HRESULT CloseFirstTrack();
    HRESULT CloseSession(uint8_t function);

    /// The seconds that the data takes, and `extraKilobytes` more at the same speed.
    uint32_t Estimate(uint32_t extraKilobytes) const;
    /// What follows the data takes about so long: a timer reports it in the finalizing stage, until the
    /// drive gives progress of its own. Without it, that stage has no percentages.
    void EstimateClosing(uint32_t seconds) { m_closingSeconds = seconds; }

    bool IsShared() const { return m_shared != nullptr; }
    const std::vector<DvdTrack>& Tracks() const { return m_tracks; }
    uint32_t TotalBlocks() const { return m_totalBlocks; }
    /// In kB/s; never 0.
    uint32_t Speed() const { return m_speed; }

    const DvdJob& m_job;
    const Drive& m_drive;

private:
    static constexpr uint32_t kDefaultSpeed = 1358;

    HRESULT RunOnDrive();
    /// S_FALSE for a test write that is not simulated.
    HRESULT RecordSession();
    HRESULT CheckSessionAndDisc();
    /// Whether what the medium will take for the session fits in its free blocks.
    HRESULT CheckFreeBlocks();
    HRESULT _PrepareWrite();
    void EnterFinalizing();
    HRESULT _FinishDevice();
    void _ResetWriteState();

    HRESULT _OpenSharedReader();
    HRESULT WriteLoop(BlockFeed& feed, uint32_t blocks, uint32_t address);
    void ReportProgress();
    HRESULT CheckCancel();

    SharedFeed* const m_shared;
    const DvdWriterTraits m_traits;

    std::vector<DvdTrack> m_tracks;
    uint32_t m_totalBlocks = 0;
    uint32_t m_speed = kDefaultSpeed;
    std::optional<MediumLock> m_lock;
    DriveBuffer m_writeBuffer;
    /// Less than a whole piece only for a drive that cannot take one.
    uint32_t m_blocksPerCommand = kBlocksPerWrite;

    std::optional<uint32_t> m_closingSeconds;
    Ref<CThreadProgressTimer> m_timer;
    uint32_t m_blocksWritten = 0;
    uint32_t m_cancel = 0;
};

/// What a DVD-R or DVD-RW takes beyond its data: so many kB at the writing speed, and so many seconds.
inline constexpr uint32_t kMinusOverheadKilobytes = 249'300;
inline constexpr uint32_t kMinusOverheadSeconds = 8;

} // namespace tessaly
