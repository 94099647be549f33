#pragma once

#include "engines/burn_engine.h"

namespace tessaly {

/// Records a session on a CD, by the session's write method or, when the drive refuses that before
/// anything is written, by another.
class CXCDBurnEngine final : public BurnEngine {
public:
    HRESULT Burn(IQVTrackMgr* session, IQVDeviceBase* agent, IKCDRProgress* progress, uint32_t burnFlags,
                 uint32_t option) override;
    virtual HRESULT BurnEx(IQVTrackMgr* session, IQVDeviceBase* agent, IKCDRProgress* progress,
                           uint32_t burnFlags, uint32_t option, uint8_t useStartAddress,
                           uint32_t startAddress);
    /// As `XOVIBurnFactory5::Burn`.
    virtual HRESULT BurnEx2(IQVTrackMgr* session, IQVDeviceBase* agent, IKCDRProgress* progress,
                            uint32_t burnFlags, uint32_t option, uint8_t useStartAddress,
                            uint32_t startAddress, uint8_t noCueSheetRetry, uint8_t resetTestWrite);
};

} // namespace tessaly
