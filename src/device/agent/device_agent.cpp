#include "device/agent/device_agent.h"

#include "device/dumps/capability_log.h"

namespace tessaly {

HRESULT CXQVDeviceAgent::Init(IQVDeviceBase* device) {
    if (m_device || !device)
        return E_INVALIDARG;
    m_device = device;
    if (const HRESULT result = m_reader.Attach(*this); FAILED(result))
        return result;
    m_client.GetDeviceName(m_name);
    LogCapabilitiesOnce(*this);
    LoadSlowDriveQuirk();
    return S_OK;
}

ULONG CXQVDeviceAgent::Release() {
    ReleaseCount();
    return 0;
}

void* CXQVDeviceAgent::FindInterface(REFIID iid) {
    if (iid == __uuidof(IUnknown) || iid == IID_IQVDeviceClient)
        return m_client.Part();
    return HandCounted::FindInterface(iid);
}

HRESULT CXQVDeviceAgent::SetErrorReportFlag(uint8_t ignoreErrors) {
    m_ignoreReadErrors = ignoreErrors;
    return S_OK;
}

HRESULT CXQVDeviceAgent::GetErrorReportFlag(uint8_t* ignoreErrors) {
    SetOptional(ignoreErrors, m_ignoreReadErrors);
    return S_OK;
}

HRESULT CXQVDeviceAgent::SetErrorReportMode(uint32_t attempts) {
    m_readAttempts = attempts;
    return S_OK;
}

HRESULT CXQVDeviceAgent::GetErrorReportMode(uint32_t* attempts) {
    SetOptional(attempts, m_readAttempts);
    return S_OK;
}

HRESULT CXQVDeviceAgent::Client::GetDeviceName(char* name) {
    ComPtr<IQVDeviceControl> control;
    RETURN_IF_FAILED(QueryCom(m_owner.m_device.Get(), control));
    if (name) {
        const char* displayName = control->GetDisplayName();
        CopyText({name, DEVICE_NAME_SIZE}, displayName ? displayName : "");
    }
    return S_OK;
}

HRESULT CXQVDeviceAgent::Client::GetMaxSpeeds(uint32_t* readSpeed, uint32_t* writeSpeed) {
    SetOptional(readSpeed, m_owner.m_figures.maxReadSpeed);
    SetOptional(writeSpeed, m_owner.m_figures.maxWriteSpeed);
    return S_OK;
}

HRESULT CXQVDeviceAgent::Client::SetLogSink(IXLogUtil2* log) {
    m_owner.m_logSink = log;
    return S_OK;
}

} // namespace tessaly
