/*
 * Sends a burn to the CD or the DVD engine according to the disc in the drive. The short Burn
 * overload only fills in defaults for the long one, which reads the disc info and then picks the
 * engine. That read opens and closes the drive itself, so it is finished before an engine starts.
 */
#include "coclasses/burn_com.h"
#include "device/drive_guards.h"
#include "engines/cd/cd_engine.h"
#include "engines/dvd/dvd_engine.h"

namespace tessaly {
namespace {

HRESULT ReadDiscWord(IQVDeviceBase* agent, uint32_t& discInfo) {
    Drive drive;
    RETURN_IF_FAILED(drive.Attach(agent));
    OpenDrive open(*drive);
    RETURN_IF_FAILED(open.Open());
    RETURN_IF_FAILED(drive.info->GetDiscInfo(&discInfo));
    // A failed close is returned too, and stops the burn before an engine is chosen.
    return open.Close();
}

} // namespace

HRESULT COVXBurnCom::GetCapabilities(uint32_t* capabilities) {
    SetOptional(capabilities, 0);
    return S_OK;
}

HRESULT COVXBurnCom::Burn(IQVTrackMgr* session, IQVDeviceBase* agent, IKCDRProgress* progress,
                          uint32_t burnFlags, uint32_t option) {
    return Burn(session, agent, progress, burnFlags, option, 0, 0, 0, 1);
}

HRESULT COVXBurnCom::Burn(IQVTrackMgr* session, IQVDeviceBase* agent, IKCDRProgress* progress,
                          uint32_t burnFlags, uint32_t option, uint8_t useStartAddress, uint32_t startAddress,
                          uint8_t noCueSheetRetry, uint8_t resetTestWrite) {
    if (!session || !agent)
        return Fail(E_INVALIDARG);
    return Guard([&] {
        uint32_t discInfo = 0;
        RETURN_IF_FAILED(ReadDiscWord(agent, discInfo));
        // Without a CD bit, even at 0, the DVD engine runs, and the last four arguments are not
        // passed on.
        if (!(discInfo & DISCINFO_ANY_CD))
            return CXDVDBurnEngine().Burn(session, agent, progress, burnFlags, option);
        return CXCDBurnEngine().BurnEx2(session, agent, progress, burnFlags, option, useStartAddress,
                                        startAddress, noCueSheetRetry, resetTestWrite);
    });
}

} // namespace tessaly
