/*
 * Changes the session's parameters for one step at a time, closes an open session and finds where
 * the next track starts.
 */
#include "engines/cd/cd_steps.h"

namespace tessaly {

HRESULT WithSessionMode(IQVSessionParameter& parameters, uint8_t writeMethod, uint8_t multiSessionMode,
                        const std::function<HRESULT()>& step) {
    // The old values are captured before the setters run and are put back on every way out, so
    // nested calls unwind to the right mode.
    const ScopeExit restore(
        [&, method = parameters.GetWriteMethod(), mode = parameters.GetMultiSessionMode()] {
            parameters.SetWriteMethod(method);
            parameters.SetMultiSessionMode(mode);
        });
    parameters.SetWriteMethod(writeMethod);
    parameters.SetMultiSessionMode(multiSessionMode);
    return step();
}

HRESULT CloseOpenSession(const Drive& drive, IQVSessionParameter& parameters,
                         const std::function<HRESULT()>& sendParameters) {
    RETURN_IF_FAILED(WithSessionMode(parameters, WRITEMETHOD_TAO, MS_MULTI, sendParameters));
    // Sent only once the parameters above were accepted, since those in force decide whether the
    // disc is ended.
    if (!drive.Check(drive->CloseSession(FALSE, kCloseSessionFunction)))
        return Fail(E_CLOSE_SESSION_FAILED);
    drive->SetCommandTimeout(kCommandTimeout);
    return S_OK;
}

HRESULT FindNextTrack(const Drive& drive, uint32_t burnFlags, NextTrack& next) {
    uint32_t address = 0;
    RETURN_IF_FAILED(
        drive.action->GetNextWriteLBA((burnFlags & BURNPARAM_KEEPLASTSESSION) != 0, &address, &next.number));
    // Read as signed, so 0xFFFFFFFF is -1 and becomes 0, while 4096 stays.
    next.lba = std::max(static_cast<int32_t>(address), 0);
    return S_OK;
}

} // namespace tessaly
