/*
 * Takes one DVD, BD or HD DVD burn from attaching the drive to running the chosen writer. Both
 * public calls end in BurnOneDrive, which inspects the disc, claims the drive, tries the source
 * and gathers everything in a DvdJob. Dispatcher then picks the writer by the disc's information
 * bits and the burn flags. A shared burn takes the same path with a feed from the coordinator. The
 * job refers to locals of BurnOneDrive, so nothing may keep it past the call.
 */
#include "engines/dvd/dvd_engine.h"

#include "engines/burn_steps.h"
#include "engines/dvd/dvd_format.h"
#include "engines/dvd/dvd_writers.h"
#include "model/session/track_manager.h"

namespace tessaly {
namespace {

constexpr uint32_t kBlueWriteOnce = DISCEXINFO_BDR | DISCEXINFO_HDDVDR;

/// Picks and runs the writer of one job.
class Dispatcher {
public:
    Dispatcher(const DvdJob& job, SharedFeed* shared) : m_job(job), m_shared(shared) {}

    // The first test that matches wins, so their order matters. A medium that none of them names
    // ends in WriteMinusMedium.
    HRESULT Run() const {
        if (NeedsMultiTrackWriter()) {
            SelectMode(kWriteTypePacket, MS_MULTI);
            return _WriteDiscAtOnceMultiTrack(m_job);
        }
        // A request to reformat skips this branch, so that a BD-RE reaches the one below, which
        // prepares the disc before it is written.
        if (m_job.DiscIs(DISCINFO_RANDOMWRITABLE | DISCINFO_DVDRAM) && !m_job.Asks(BURNPARAM_REFORMATDISC))
            return Write(_WriteRandomWritable, _WriteRandomWritableShared);
        if (m_job.DiscExIs(DISCEXINFO_BDRE)) {
            RETURN_IF_FAILED(Format([this] { return PrepareBdRe(m_job); }));
            return Write(_WriteRandomWritable, _WriteRandomWritableShared);
        }
        if (m_job.DiscExIs(DISCEXINFO_HDDVDRW)) {
            RETURN_IF_FAILED(Format([this] { return _FormatMediaEx(m_job); }));
            return Write(_WriteRestrictedOverwrite, _WriteRestrictedOverwriteShared);
        }
        if (m_job.DiscExIs(kBlueWriteOnce) || m_job.DiscIs(DISCINFO_DVDPLUSR))
            return Write(_WriteDVDPlusR, _WriteDVDPlusRShared);
        if (m_job.DiscIs(DISCINFO_DVDPLUSRW))
            return Write(_WriteDVDPlusRW, _WriteDVDPlusRWShared);
        return WriteMinusMedium();
    }

private:
    // A shared burn never qualifies, as that writer is given no shared feed. One track is enough
    // if the session is to stay open. The result of the count is not checked: with tracks at 0,
    // the flag alone decides.
    bool NeedsMultiTrackWriter() const {
        uint32_t tracks = 0;
        m_job.session.GetTrackCount(&tracks);
        return !m_shared && (tracks >= 2 || m_job.Asks(BURNPARAM_OPENSESSION)) &&
               (m_job.DiscIs(DISCINFO_ANY_DVD) || m_job.DiscExIs(kBlueWriteOnce));
    }

    HRESULT WriteMinusMedium() const {
        if (m_job.DiscIs(DISCINFO_DVDDASHRW_RESTRICTED_OVERWRITE)) {
            m_job.parameters.SetWriteMethod(kWriteTypePacket);
            return Write(_WriteRestrictedOverwrite, _WriteRestrictedOverwriteShared);
        }
        // Either flag rules out disc-at-once; the disc is then written in packets, with the
        // multi-session mode set to MS_MULTI.
        if (!m_job.Asks(BURNPARAM_KEEPDISCOPEN | BURNPARAM_QUICKEJECT)) {
            // Under any other write type, the flush would leave the disc unfinished.
            SelectMode(WRITEMETHOD_DAO, MS_FINAL);
            return Write(_WriteDiscAtOnce, _WriteDiscAtOnceShared);
        }
        SelectMode(kWriteTypePacket, MS_MULTI);
        if (m_job.DiscIs(DISCINFO_DVDDASHRW_SEQUENTIAL_WRITE))
            return Write(_WriteRestrictedOverwrite, _WriteRestrictedOverwriteShared);
        return Write(_WriteIncremental, _WriteIncrementalShared);
    }

    /// A format wipes the disc, so neither a test nor a session that the writer will refuse gets one.
    template <class Step>
    HRESULT Format(Step step) const {
        // The track itself is not used: the call is made for its check, which fails unless there
        // is exactly one. In a test the step is skipped, and S_OK lets the writer run.
        DvdTrack track{};
        if (!m_shared)
            RETURN_IF_FAILED(GetOnlyDvdTrack(m_job.session, track));
        return m_job.test.IsOn() ? S_OK : step();
    }

    void SelectMode(uint8_t writeMethod, uint8_t multiSessionMode) const {
        m_job.parameters.SetWriteMethod(writeMethod);
        m_job.parameters.SetMultiSessionMode(multiSessionMode);
    }

    HRESULT Write(HRESULT (*alone)(const DvdJob&), HRESULT (*shared)(const DvdJob&, SharedFeed&)) const {
        return m_shared ? shared(m_job, *m_shared) : alone(m_job);
    }

    const DvdJob& m_job;
    SharedFeed* m_shared;
};

/// The disc's two information words and its free blocks.
struct DiscFacts {
    uint32_t info = 0;
    uint32_t exInfo = 0;
    uint32_t freeBlocks = 0;
};

HRESULT InspectDisc(const Drive& drive, bool logged, DiscFacts& disc) {
    OpenDrive open(*drive);
    RETURN_IF_FAILED(open.Open());
    RETURN_IF_FAILED(drive.infoEx->GetDiscInfoEx(&disc.info, &disc.exInfo, nullptr, &disc.freeBlocks));
    // Nothing but the result is used, so a drive that cannot answer ends the burn here, before it
    // is claimed.
    RETURN_IF_FAILED(drive.info2->GetDVDPhysicalFormat(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    return logged ? LogTarget(drive, kTargetSummary, "disc/device", false) : S_OK;
}

HRESULT CopyParameters(IQVTrackMgr& session, IQVSessionParameter& copy) {
    IQVSessionParameter* parameters = nullptr;
    RETURN_IF_FAILED(Borrow(&session, parameters));
    copy.SetWriteMethod(parameters->GetWriteMethod());
    copy.SetMultiSessionMode(parameters->GetMultiSessionMode());
    copy.SetSessionFormat(parameters->GetSessionFormat());
    return S_OK;
}

/// Reads the first track ahead, and tries each later one: its first blocks are read, and it is closed
/// again.
HRESULT StartReading(IQVTrackMgr& session, TrackFeed& feed) {
    std::vector<DvdTrack> tracks;
    RETURN_IF_FAILED(ListDvdTracks(session, tracks));
    // Each temporary OpenTrack is gone by the end of its statement, so the track is closed again
    // before the first one's read-ahead starts. The list holds at least one track here, which
    // subspan(1) relies on.
    for (const DvdTrack& later : std::span(tracks).subspan(1))
        RETURN_IF_FAILED(OpenTrack().ReadStart(later));
    return feed.Start(tracks.front());
}

void LeaveTestMode(const Drive& drive) {
    if (OpenDrive open(*drive); SUCCEEDED(open.Open()))
        ClearTestWriteBit(drive);
    drive.client->RefreshDeviceInfo(0);
}

HRESULT BurnOneDrive(IQVTrackMgr* session, SharedFeed* shared, IQVDeviceBase* agent, IKCDRProgress* progress,
                     uint32_t burnFlags) {
    if (!session)
        return Fail(E_INVALIDARG);
    Drive drive;
    RETURN_IF_FAILED(drive.Attach(agent));
    DiscFacts disc;
    RETURN_IF_FAILED(InspectDisc(drive, !shared, disc));

    DriveClaim claim(drive, "DVD-Burn", shared ? Share::None : Share::LogDetail);
    RETURN_IF_FAILED(claim.Take());
    // A CD counts as no disc for this engine, as does an information word of 0.
    if (disc.info == 0 || (disc.info & DISCINFO_ANY_CD))
        return Fail(E_NO_DISC);

    // A format or a write is in vain for a source that cannot be read. A shared one was tried before
    // the drives were started.
    TrackFeed ownFeed;
    if (!shared)
        RETURN_IF_FAILED(StartReading(*session, ownFeed));
    BlockFeed& feed = shared ? static_cast<BlockFeed&>(*shared) : ownFeed;

    DriveReader reader;
    RETURN_IF_FAILED(reader.Attach(*drive));
    CXTrackManager parameters;
    RETURN_IF_FAILED(CopyParameters(*session, parameters));
    const TestWriteMode test(drive, burnFlags);
    // Runs after the writer whether it succeeded or not. As it is declared after the drive and the
    // claim, both still exist at that point.
    const ScopeExit leaveTestMode([&] {
        if (test.IsOn())
            LeaveTestMode(drive);
    });
    // The values go in by position, and the last four are all plain uint32_t: swapped ones would
    // still compile, so keep to the order of DvdJob's fields.
    const DvdJob job{*session, parameters, drive,     reader,      test,           feed,
                     progress, burnFlags,  disc.info, disc.exInfo, disc.freeBlocks};
    return Dispatcher(job, shared).Run();
}

} // namespace

HRESULT CXDVDBurnEngine::Burn(IQVTrackMgr* session, IQVDeviceBase* agent, IKCDRProgress* progress,
                              uint32_t burnFlags, uint32_t /*option*/) {
    return Record(Guard([&] { return BurnOneDrive(session, nullptr, agent, progress, burnFlags); }));
}

HRESULT CXDVDBurnEngine::BurnShared(IQVTrackMgr* session, CXBlockCoordinator* coordinator, int32_t consumer,
                                    IQVDeviceBase* agent, IKCDRProgress* progress, uint32_t burnFlags,
                                    uint32_t /*option*/) {
    if (!coordinator)
        return Fail(E_INVALIDARG);
    // Lives outside the guarded call, so that its destructor unregisters the consumer even if no
    // writer was ever reached.
    SharedFeed feed(*coordinator, consumer);
    return Record(Guard([&] { return BurnOneDrive(session, &feed, agent, progress, burnFlags); }));
}

} // namespace tessaly
