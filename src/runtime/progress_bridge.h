#pragma once

#include "runtime/com/hand_counted.h"
#include "tessaly/progress.h"

namespace tessaly {

/// Passes whatever a component reports, through any of three interfaces, to the host's callbacks.
class CXProg final : public ICallBack, public HandCounted<IKCDRProgress, IKdvdProgress> {
public:
    /// Replaces the callback of one kind. Exactly one must be given, else E_INVALIDARG.
    HRESULT SetCallbacks(IKCDRProgress* cdCallback, IKdvdProgress* dvdCallback);

    HRESULT OnStage(uint32_t code) override;
    HRESULT OnProgress(uint32_t percent, uint32_t* cancel) override;
    void Reserved1() override {}
    IKCDRProgress* GetCDRProgress() override { return this; }
    IKdvdProgress* GetDvdProgress() override { return this; }
    void Reserved2() override {}

    HRESULT SetStage(uint32_t code) override { return OnStage(code); }
    HRESULT SetProgress(uint32_t percent, uint32_t* cancel) override { return OnProgress(percent, cancel); }

private:
    ComPtr<IKCDRProgress> m_cdCallback;
    ComPtr<IKdvdProgress> m_dvdCallback;
};

} // namespace tessaly
