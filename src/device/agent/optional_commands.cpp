#include "device/agent/command_layer.h"

namespace tessaly {
namespace {

/// Calls a method of an interface that the device object may lack; `missing` is the result then.
template <class Result, class Interface, class... Parameters>
Result CallOr(std::type_identity_t<Result> missing, const ComPtr<IQVDeviceBase>& device,
              Result (Interface::*method)(Parameters...), std::type_identity_t<Parameters>... arguments) {
    ComPtr<Interface> part;
    return SUCCEEDED(QueryCom(device.Get(), part)) ? (part.Get()->*method)(arguments...) : missing;
}

} // namespace

BOOL AgentCommandLayer::DoFlushCache(IQVThreadProgressTimer* timer) {
    _pri_LogFormat(kStampedFileLine, "** DoFlushCache()");
    return CallOr(S_OK, m_device, &IQVDeviceBase2::DoFlushCache, timer);
}

BOOL AgentCommandLayer::DoCloseSession(IQVThreadProgressTimer* timer, uint8_t function) {
    _pri_LogFormat(kStampedFileLine, "** DoCloseSession()");
    return CallOr(S_OK, m_device, &IQVDeviceBase2::DoCloseSession, timer, function);
}

BOOL AgentCommandLayer::Ex_WaitForComplete(IQVThreadProgressTimer* timer) {
    _pri_LogFormat(kStampedFileLine, "** Ex_WaitForComplete()");
    return CallOr(S_OK, m_device, &IQVDeviceBase2::Ex_WaitForComplete, timer);
}

BOOL AgentCommandLayer::Ex_WaitForLoadMedia(uint32_t seconds) {
    _pri_LogFormat(kStampedFileLine, "** Ex_WaitForLoadMedia()");
    return CallOr(S_OK, m_device, &IQVDeviceBase2::Ex_WaitForLoadMedia, seconds);
}

BOOL AgentCommandLayer::GetDVDWriteSpeed(uint32_t* factor, uint32_t* speed, uint32_t* reserved) {
    return CallOr(FALSE, m_device, &IQVDeviceBase2::GetDVDWriteSpeed, factor, speed, reserved);
}

BOOL AgentCommandLayer::GetCDWriteSpeed(uint32_t* factor, uint32_t* speed, uint32_t* reserved) {
    return CallOr(FALSE, m_device, &IQVDeviceBase3::GetCDWriteSpeed, factor, speed, reserved);
}

BOOL AgentCommandLayer::Ex_DoCloseTrack(IQVThreadProgressTimer* timer, uint32_t track) {
    _pri_LogFormat(kStampedFileLine, "** Ex_DoCloseTrack()");
    return CallOr(TRUE, m_device, &IQVDeviceBase4::Ex_DoCloseTrack, timer, track);
}

HRESULT AgentCommandLayer::Ex_CheckAndSetDeviceBusyState() {
    ComPtr<IQVDeviceBase5> busyMark;
    if (FAILED(QueryCom(m_device.Get(), busyMark)))
        return S_OK;
    const HRESULT result = busyMark->Ex_CheckAndSetDeviceBusyState();
    if (FAILED(result))
        _pri_LogFormat({.stamped = true},
                       "!! Ex_CheckAndSetDeviceBusyState(): Device is busy (error code = 0x%x)",
                       Code(result));
    else
        _pri_LogFormat({.stamped = true}, "** Ex_CheckAndSetDeviceBusyState(): Device busy log is set");
    return Record(result);
}

HRESULT AgentCommandLayer::Ex_ClearDeviceBusyState() {
    CallOr(S_OK, m_device, &IQVDeviceBase5::Ex_ClearDeviceBusyState);
    _pri_LogFormat({.stamped = true}, "** Ex_ClearDeviceBusyState(): Device busy log is cleared");
    return S_OK;
}

HRESULT AgentCommandLayer::Ex_DeviceCallA(void* argument, uint32_t first, uint32_t second, uint32_t third) {
    return Record(
        CallOr(E_FAIL, m_device, &IQVDeviceExtension::Ex_ExtensionCallA, argument, first, second, third));
}

HRESULT AgentCommandLayer::Ex_DeviceCallB(uint32_t value) {
    return Record(CallOr(E_FAIL, m_device, &IQVDeviceExtension::Ex_ExtensionCallB, value));
}

HRESULT AgentCommandLayer::Ex_DeviceCallC() {
    return Record(CallOr(E_FAIL, m_device, &IQVDeviceExtension::Ex_ExtensionCallC));
}

HRESULT AgentCommandLayer::Ex_DeviceCallD() {
    return Record(CallOr(E_FAIL, m_device, &IQVDeviceExtension::Ex_ExtensionCallD));
}

HRESULT AgentCommandLayer::Ex_DeviceCallE() {
    return Record(CallOr(E_FAIL, m_device, &IQVDeviceExtension::Ex_ExtensionCallE));
}

HRESULT AgentCommandLayer::Ex_DeviceCallF() {
    return Record(CallOr(E_FAIL, m_device, &IQVDeviceExtension::Ex_ExtensionCallF));
}

HRESULT AgentCommandLayer::Ex_SetFakeMediaRemoval() {
    return Record(CallOr(E_FAIL, m_device, &IQVDeviceExtension::Ex_SetFakeMediaRemoval));
}

HRESULT AgentCommandLayer::Ex_ResetFakeMediaRemoval() {
    return Record(CallOr(E_FAIL, m_device, &IQVDeviceExtension::Ex_ResetFakeMediaRemoval));
}

HRESULT AgentCommandLayer::Ex_DeviceCall(void* argument, uint32_t value, uintptr_t extra) {
    return CallOr(E_FAIL, m_device, &IQVDeviceBase8::Ex_DeviceCall, argument, value, extra);
}

HRESULT AgentCommandLayer::Ex_Base12Command(uint32_t value, uint8_t a, uint8_t b, uint8_t c, uint8_t d,
                                            uint8_t e, uint64_t wide, uint16_t narrow) {
    return Record(
        CallOr(E_NOTIMPL, m_device, &IQVDeviceBase12::Ex_Base12Command, value, a, b, c, d, e, wide, narrow));
}

BOOL AgentCommandLayer::ReadDiscStructureEx(uint8_t* buffer, uint32_t length, uint32_t address, uint8_t layer,
                                            uint8_t format, uint8_t mediaType, uint8_t agid) {
    ComPtr<IQVDeviceBase12> commands;
    if (FAILED(QueryCom(m_device.Get(), commands)))
        return ReadDiscStructure(buffer, length, address, layer, format);
    return commands->ReadDiscStructureEx(buffer, length, address, layer, format, mediaType, agid);
}

HRESULT AgentCommandLayer::EraseCDRWDisc(uint32_t type, uint32_t flag) {
    ComPtr<IQVDeviceControl> control;
    RETURN_IF_FAILED(QueryCom(m_device.Get(), control));
    _pri_LogFormat(kStampedFileLine, "** EraseCDRWDisc()");
    control->Prepare(0, 0);
    return Record(control->Erase(type, flag));
}

HRESULT AgentCommandLayer::GetDevice(IQVDeviceBase** device) {
    return device ? m_device.CopyTo(device) : S_OK;
}

} // namespace tessaly
