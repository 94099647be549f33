#include "runtime/progress_bridge.h"

namespace tessaly {

HRESULT CXProg::SetCallbacks(IKCDRProgress* cdCallback, IKdvdProgress* dvdCallback) {
    if (!cdCallback == !dvdCallback)
        return Fail(E_INVALIDARG);
    // The new callback is held before the old one goes, which may hold the last reference to it.
    if (cdCallback)
        ComPtr<IKCDRProgress>(cdCallback).Swap(m_cdCallback);
    else
        ComPtr<IKdvdProgress>(dvdCallback).Swap(m_dvdCallback);
    return S_OK;
}

HRESULT CXProg::OnStage(uint32_t code) {
    const HRESULT result = m_cdCallback ? m_cdCallback->SetStage(code) : S_OK;
    return m_dvdCallback ? m_dvdCallback->SetStage(code) : result;
}

HRESULT CXProg::OnProgress(uint32_t percent, uint32_t* cancel) {
    const HRESULT result = m_cdCallback ? m_cdCallback->SetProgress(percent, cancel) : S_OK;
    return m_dvdCallback ? m_dvdCallback->SetProgress(percent, cancel) : result;
}

} // namespace tessaly
