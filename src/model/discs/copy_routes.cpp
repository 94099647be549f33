// Choosing how the disc in a drive is copied, and keeping it in the drive meanwhile.

#include "model/discs/component_copy.h"
#include "model/discs/disc_manager.h"
#include "tessaly/components/udf.h"

namespace tessaly {

bool CXDiscManager::IsPacketWritten() const {
    return (m_udfFlags & UDFVOLUME_PACKET_WRITTEN) != 0;
}

bool CXDiscManager::IsMultiSessionDvd() const {
    return m_source.Has(DISCINFO_ANY_DVD) && m_source.sessionCount >= 2;
}

HRESULT CXDiscManager::CopyToDisc(IQVDeviceBase* target, const CopyJob& job) {
    const HRESULT result = CopyByBestRoute(target, job);
    if (DiscManagerLog() && SUCCEEDED(result))
        LogSection({.stamped = true, .share = Share::LogDetail}, "## OK to Copy disc.");
    else if (DiscManagerLog())
        LogSection({.stamped = true, .share = Share::LogTimedError, .source = kLogSource, .line = 3187},
                   "!! Fail to Copy disc (error code = 0x%x).", Code(result));
    return Record(result);
}

// Picks one of three routes: packet writing for a UDF disc, file by file for a DVD with several
// sessions, and the base class's copy for the rest. Packet writing wins when the first two both
// apply. Only the base class's copy runs here with the medium locked.
HRESULT CXDiscManager::CopyByBestRoute(IQVDeviceBase* target, const CopyJob& job) {
    const bool inPackets =
        IsPacketWritten() || ((m_udfFlags & UDFVOLUME_ANY_LAYOUT) && m_source.trackCount >= 2);
    if (!inPackets && !IsMultiSessionDvd())
        return WithMediumLocked([&] { return CXDiscManagerBase::CopyToDisc(target, job); });

    // A source whose parse failed has nothing to copy, whatever had been learnt by then.
    if (!m_parsed)
        return Fail(E_INVALIDARG);
    Drive drive;
    RETURN_IF_FAILED(target ? drive.Attach(target) : E_DEVICE_BUSY);
    // The components cannot be told to simulate, and would record for real.
    if ((job.burnFlags & BURNPARAM_TESTWRITE) || drive.client->GetTestWrite())
        return Fail(E_NOTIMPL);

    LogSection({.stamped = true, .share = Share::LogStep},
               inPackets ? "## Copy disc by packet writing routine."
                         : "## Copy disc by file-based disc copy routine.");
    // Runs on every way out from here, so the closing line is logged after a failed copy too.
    const ScopeExit end([&] {
        LogSection({.stamped = true, .share = Share::LogDetail},
                   inPackets ? "## End of Copy disc by packet writing routine."
                             : "## End of Copy disc by file-based disc copy routine.");
    });
    if (!inPackets)
        return CopyFileByFile(m_drive, drive, job);
    // PacketSource calls for a closed drive, so the recorder is released before the drive is
    // handed over.
    CloseRecorder();
    return CopyByPacketWriting({m_drive, m_udfFlags, m_source.discInfo}, drive, job);
}

HRESULT CXDiscManager::EstimateCopySize(uint32_t copyFlags, IQVDeviceBase* target, const char* workingFolder,
                                        uint32_t* capacity, uint32_t* neededBlocks, void** workData) {
    if (!IsPacketWritten())
        return CXDiscManagerBase::EstimateCopySize(copyFlags, target, workingFolder, capacity, neededBlocks,
                                                   workData);
    Drive drive;
    PacketCopyPlan plan;
    // The target is needed only on this path, where a null one fails before the recorder is
    // closed.
    RETURN_IF_FAILED(target ? drive.Attach(target) : E_DEVICE_BUSY);
    CloseRecorder();
    RETURN_IF_FAILED(PlanPacketCopy({m_drive, m_udfFlags, m_source.discInfo}, drive, workingFolder, plan));
    SetOptional(capacity, plan.capacity);
    SetOptional(neededBlocks, plan.neededBlocks);
    // The outputs are written only once the plan has succeeded. The work data is passed on only
    // when the copy is to go through a file first, and otherwise the caller receives null.
    SetOptional(workData, (copyFlags & BURNPARAM_SAVETOFILEFIRST) ? plan.workData : nullptr);
    return S_OK;
}

HRESULT CXDiscManager::CopyTracksToFiles(const char* pattern, const CopyJob& job) {
    LogSection({.stamped = true, .share = Share::LogSubStep}, "## Begin to Copy track to file.");
    return SaveLocked([&] { return CXDiscManagerBase::CopyTracksToFiles(pattern, job); });
}

HRESULT CXDiscManager::WriteDiscImage(const char* path, const CopyJob& job) {
    return SaveLocked([&] { return CXDiscManagerBase::WriteDiscImage(path, job); });
}

// Gate for both ways of saving to files: packet-written discs and DVDs with several sessions are
// refused before the lock is touched.
HRESULT CXDiscManager::SaveLocked(const std::function<HRESULT()>& save) {
    return IsPacketWritten() || IsMultiSessionDvd() ? Fail(E_NOTIMPL) : WithMediumLocked(save);
}

// Runs the work with the medium locked in the drive, or simply runs it when no drive is attached.
// If the work fails, its own error is returned and the guard unlocks, trying at most twice and
// ignoring the result.
HRESULT CXDiscManager::WithMediumLocked(const std::function<HRESULT()>& work) {
    if (!m_drive.Get())
        return work();
    RETURN_IF_FAILED(SetMediumLock(TRUE));
    ScopeExit unlock([this] { AttemptTwice([this] { return SUCCEEDED(SetMediumLock(FALSE)); }); });
    RETURN_IF_FAILED(work());
    // After successful work a failed unlock becomes the result. The guard is dismissed only below
    // this line, so in that case it still makes its own attempts to release the disc.
    RETURN_IF_FAILED(SetMediumLock(FALSE));
    unlock.Dismiss();
    return S_OK;
}

HRESULT CXDiscManager::SetMediumLock(BOOL lock) {
    // The drive may be closed when this is called, from the guard as well, so each call opens it
    // if necessary before sending the command.
    OpenDrive open(*m_drive);
    RETURN_IF_FAILED(open.OpenIfClosed());
    return Accepted(m_drive->LockUnlock(lock)) ? S_OK : Fail(E_FAIL);
}

} // namespace tessaly
