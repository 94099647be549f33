#include "device/agent/device_agent.h"

#include "device/quirks.h"
#include "runtime/component_loader.h"

namespace tessaly {
namespace {

void CorrectBit(IQVDeviceQuirkTable& table, const DriveModel& model, uint32_t item, uint32_t bit,
                uint32_t& word) {
    const std::optional<std::string> answer = LookupQuirk(table, model, item);
    if (!answer)
        return;
    const std::optional<bool> able = AsYesOrNo(*answer);
    if (able)
        word = *able ? word | bit : word & ~bit;
    else if (!answer->empty())
        return;
    ShareLog.LogText("** try to load device capabilities for %s: cdtextwrite=%s\n", model.Key().c_str(),
                     !able   ? "no entry found"
                     : *able ? "yes"
                             : "no");
}

} // namespace

HRESULT CXQVDeviceAgent::Client::RefreshDeviceInfo(uint32_t flags, uint32_t) {
    constexpr uint32_t kProbeAgain = 0x1;
    constexpr uint32_t kTimeoutSeconds = 60;
    CXQVDeviceAgent& agent = m_owner;
    if (agent.m_capabilitiesLoaded && !(flags & kProbeAgain))
        return S_OK;

    OpenDrive open(agent);
    RETURN_IF_FAILED(open.OpenIfClosed());
    agent.SetCommandTimeout(kTimeoutSeconds);
    CapabilityWords& words = agent.m_capabilities;
    RETURN_IF_FAILED(agent.GetDeviceInfoEx(&words.info, &words.rw, nullptr, &words.ex));
    agent.m_capabilitiesLoaded = true;
    return S_OK;
}

HRESULT CXQVDeviceAgent::GetDeviceInfo(uint32_t* devInfo, uint32_t* rwInfo) {
    return GetDeviceInfoEx(devInfo, rwInfo, nullptr, nullptr);
}

HRESULT CXQVDeviceAgent::GetDeviceInfoEx(uint32_t* devInfo, uint32_t* rwInfo, uint32_t* reserved,
                                         uint32_t* exInfo) {
    return Guard([&] {
        const CapabilityWords words = _pri_GetDeviceInfo();
        SetOptional(devInfo, words.info);
        SetOptional(rwInfo, words.rw);
        SetOptional(reserved, 0);
        SetOptional(exInfo, words.ex);
        return S_OK;
    });
}

CapabilityWords CXQVDeviceAgent::_pri_GetDeviceInfo() {
    uint32_t discInfo = 0;
    ReadDiscWord(discInfo);
    CapabilityWords words = ProbeDrive(m_reader, discInfo, m_figures);
    _pri_Collect_SpeedList();
    LoadDeviceCapabilities(words.rw);
    return words;
}

void CXQVDeviceAgent::LoadDeviceCapabilities(uint32_t& rwInfo) {
    DriveModel model;
    if (FAILED(model.Read(*this)))
        return;
    ShareLog.LogText("** try to load device capabilities for %s\n", model.Key().c_str());
    ComPtr<IQVDeviceQuirkTable> table;
    if (FAILED(Record(CreateComponent(CLSID_QuirkTable, table))))
        return;
    CorrectBit(*table.Get(), model, QUIRK_CDTEXT_WRITE, DEVRWINFO_WRITE_CDTEXT, rwInfo);
    CorrectBit(*table.Get(), model, QUIRK_RWINFO_BIT30, DEVRWINFO_QUIRK_BIT30, rwInfo);
}

void CXQVDeviceAgent::LoadSlowDriveQuirk() {
    DriveModel model;
    ComPtr<IQVDeviceQuirkTable> table;
    if (SUCCEEDED(model.Read(*this)) && SUCCEEDED(CreateComponent(CLSID_QuirkTable, table)))
        m_slowDrive =
            AsYesOrNo(LookupQuirk(*table.Get(), model, QUIRK_SLOW_DRIVE).value_or("")).value_or(false);
}

} // namespace tessaly
