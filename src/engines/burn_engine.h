#pragma once

#include "runtime/com/hand_counted.h"
#include "tessaly/device.h"
#include "tessaly/session.h"

TESSALY_INTERFACE(IQVBurnEngine, "{95256B7F-478E-4B27-BC42-223AFA274298}")
/// Records sessions on one family of media. Hand-counted.
struct IQVBurnEngine : IUnknown {
    /// Always 0.
    virtual HRESULT GetCapabilities(uint32_t* capabilities) = 0;
    /// As `XOVIBurnFactory::Burn`.
    virtual HRESULT Burn(IQVTrackMgr* session, IQVDeviceBase* agent, IKCDRProgress* progress,
                         uint32_t burnFlags, uint32_t option) = 0;
};

namespace tessaly {

/// The base of the engines. One lives on its caller's stack for one burn.
class BurnEngine : public HandCounted<IQVBurnEngine> {
public:
    HRESULT GetCapabilities(uint32_t* capabilities) override {
        SetOptional(capabilities, 0);
        return S_OK;
    }
};

} // namespace tessaly
