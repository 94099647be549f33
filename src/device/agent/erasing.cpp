#include "device/agent/device_agent.h"

#include "runtime/progress_timer.h"

namespace tessaly {
namespace {

bool HoldsBlankableDvd(DriveReader& reader) {
    if (!reader.ReadFeature(Feature::ProfileList).Present())
        return false;
    const Profile profile = CurrentProfile(reader.Reply());
    return profile == Profile::DvdRom || profile == Profile::DvdR ||
           profile == Profile::DvdRwRestrictedOverwrite || profile == Profile::DvdRwSequential;
}

/// Rules of thumb from the amount to be blanked: kB on a DVD, seconds at 1x on a CD.
uint32_t EstimateEraseSeconds(bool dvd, bool quick, uint32_t speed) {
    constexpr uint32_t kCdSingleSpeed = 150;
    if (dvd)
        return quick ? 124'650 / std::max(speed, 1u) + 6 : 4'681'300 / std::max(speed, 1u) + 7;
    const uint32_t factor = std::max(speed / kCdSingleSpeed, 1u);
    return quick ? 180 / factor + 4 : 4760 / factor + 5;
}

/// With Test Write left on from a burn, a drive would only pretend to blank.
void ResetWritePage(DriveReader& reader) {
    if (reader.ModePage(kPageWriteParameters).Empty())
        return;
    reader.SendWritePage([](WritePage& page) {
        page.writeType = kWriteTypeTao;
        page.testWrite = page.copy = false;
        page.multiSession = kMultiSessionNone;
        page.trackMode = kTrackModeData;
        page.dataBlockType = kDataBlockRaw;
        page.sessionFormat = 0;
    });
}

} // namespace

HRESULT CXQVDeviceAgent::EraseMedia(uintptr_t first, uintptr_t second, uintptr_t third, uint8_t quick,
                                    uint32_t startAddress, IKCDRProgress* progress, uint32_t burnFlags) {
    RETURN_IF_FAILED(Open(first, second, third));
    if (progress)
        progress->SetStage(PROGRESS_ERASING);
    ShareLog.LogSubStep("Erasing media\n");

    const HRESULT result = Guard([&] { return BlankDisc(quick, startAddress, progress); });

    // After a wait that broke off the drive may still be blanking, and then refuses this.
    if (!Accepted(LockUnlock(FALSE)) && FAILED(result) && Accepted(Ex_WaitForComplete(nullptr)))
        LockUnlock(FALSE);
    if (FAILED(result) || !(burnFlags & BURNPARAM_DONOTEJECTAFTERBURNING))
        InsertEject(TRUE);
    Close();
    if (progress)
        progress->SetProgress(100, nullptr);
    return Record(result);
}

HRESULT CXQVDeviceAgent::BlankDisc(uint8_t quick, uint32_t startAddress, IKCDRProgress* progress) {
    const bool dvd = HoldsBlankableDvd(m_reader);
    RETURN_IF_FAILED(_pri_SetSpeed(SPEED_MAXIMUM, SPEED_MAXIMUM));
    const uint32_t seconds = EstimateEraseSeconds(dvd, quick, GetActualWriteSpeed());
    if (!dvd)
        ResetWritePage(m_reader);

    const auto timer = MakeRef<CThreadProgressTimer>(progress, seconds);
    const ScopeExit stopTimer([&] { timer->Stop(); });
    LockUnlock(TRUE);
    // Only a device object that can wait for the end may return before it.
    ComPtr<IQVDeviceBase2> waiting;
    const bool started =
        SUCCEEDED(QueryCom(m_device.Get(), waiting)) && Accepted(Blank(TRUE, quick, startAddress));
    const BOOL answer = started ? Ex_WaitForComplete(timer.Get()) : Blank(FALSE, quick, startAddress);
    return Accepted(answer) ? S_OK : E_ERASE_FAILED;
}

} // namespace tessaly
