#include "runtime/progress_bridge.h"

namespace tessaly {

HRESULT CXProg::SetCallbacks(IKCDRProgress* cdCallback, IKdvdProgress* dvdCallback) {
    if (!cdCallback == !dvdCallback)
        return Fail(E_INVALIDARG);
    if (cdCallback)
        m_cdCallback = cdCallback;
    else
        m_dvdCallback = dvdCallback;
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
