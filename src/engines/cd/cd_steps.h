#pragma once

// Steps that the CD engine and the direct writer have in common.

#include "device/mmc/codes.h"
#include "engines/burn_steps.h"

#include <functional>

namespace tessaly {

/// Runs `step` with another write method and multi-session mode, and then puts the session's back.
HRESULT WithSessionMode(IQVSessionParameter& parameters, uint8_t writeMethod, uint8_t multiSessionMode,
                        const std::function<HRESULT()>& step);

/// Whether the burn is to start by closing the session that the disc has open.
constexpr bool ClosesOpenSessionFirst(uint32_t discInfo, uint32_t burnFlags) {
    return (discInfo & DISCINFO_ISSESSIONAPPENDABLE) != 0 &&
           (burnFlags & BURNPARAM_CLOSEOPENSESSIONFIRST) != 0;
}

/// Closes that session so that another can follow. The write parameters decide whether closing
/// ends the disc, so `sendParameters` sends some that do not; the caller then sends its own.
HRESULT CloseOpenSession(const Drive& drive, IQVSessionParameter& parameters,
                         const std::function<HRESULT()>& sendParameters);

/// Whether the session is left open after its last track.
inline bool LeavesSessionOpen(IQVSessionParameter& parameters, uint32_t burnFlags) {
    return (burnFlags & BURNPARAM_OPENSESSION) != 0 && parameters.GetMultiSessionMode() == MS_MULTI;
}

struct NextTrack {
    /// 0 when the drive gives none above that, or does not answer.
    int32_t lba = 0;
    uint32_t number = 1;
};

HRESULT FindNextTrack(const Drive& drive, uint32_t burnFlags, NextTrack& next);

} // namespace tessaly
