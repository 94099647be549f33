#pragma once

#include "engines/burn_engine.h"

namespace tessaly {

class CXBlockCoordinator;

/// Records a session on DVD, BD or HD DVD: it formats what needs it, and picks the writer by the medium
/// and the burn flags. The session's own parameters are left as they are.
class CXDVDBurnEngine final : public BurnEngine {
public:
    HRESULT Burn(IQVTrackMgr* session, IQVDeviceBase* agent, IKCDRProgress* progress, uint32_t burnFlags,
                 uint32_t option) override;

    /// Records the session's one track from a running coordinator, which the consumer has left when the
    /// call returns, however it ends.
    virtual HRESULT BurnShared(IQVTrackMgr* session, CXBlockCoordinator* coordinator, int32_t consumer,
                               IQVDeviceBase* agent, IKCDRProgress* progress, uint32_t burnFlags,
                               uint32_t option);
};

} // namespace tessaly
