#include "device/agent/device_agent.h"

namespace tessaly {
namespace {

/// For a disc that cannot be identified: 2x, 4x or 8x for a request below it, in turn.
struct BlindSpeed {
    uint32_t below;
    uint32_t speed;
};

constexpr BlindSpeed kBlindSpeeds[] = {{350, 354}, {700, 704}, {1400, 1408}};

} // namespace

void CXQVDeviceAgent::_pri_Collect_SpeedList() {
    std::vector<SpeedDescriptor> descriptors =
        DecodeSpeedDescriptors(m_reader.ReadPerformance(kPerformanceTypeWriteSpeeds, 0));
    std::optional<CapabilitiesPage> page;
    if (const ByteView bytes = m_reader.ModePage(kPageCapabilities); !bytes.Empty())
        page = DecodeCapabilitiesPage(bytes);
    m_speedLists = SpeedLists(std::move(descriptors), page);
    if (m_speedLists.Empty())
        ShareLog.LogVerbose(
            "[Tessaly/CXQVDeviceAgent::_pri_Collect_SpeedList()]: No speed/performance list is found.");
}

HRESULT CXQVDeviceAgent::SetSpeed(BOOL, uint32_t readSpeed, uint32_t writeSpeed) {
    return _pri_SetSpeed(writeSpeed, readSpeed);
}

HRESULT CXQVDeviceAgent::SetReadWriteSpeed(uint32_t readSpeed, uint32_t writeSpeed) {
    uint32_t discInfo = 0;
    ReadDiscWord(discInfo);
    if ((discInfo & DISCINFO_ANY_DVD) && !(discInfo & DISCINFO_ANY_CD))
        _pri_SetDVDRWSpeed(readSpeed, writeSpeed);
    else
        SetCDRWSpeed(readSpeed, writeSpeed);
    return S_OK;
}

void CXQVDeviceAgent::SetCDRWSpeed(uint32_t readSpeed, uint32_t writeSpeed) {
    _pri_LogFormat(kStampedFileLine, "** SetCDRWSpeed(0x%x, 0x%x)", readSpeed, writeSpeed);
    ShareLog.LogVerbose("** _pri_SetCDRWSpeed(0x%x, 0x%x)", readSpeed, writeSpeed);
    if (SUCCEEDED(_pri_SetSpeed(writeSpeed, readSpeed)))
        return;
    for (const BlindSpeed& row : kBlindSpeeds) {
        if (writeSpeed < row.below && Accepted(SetCDSpeed(readSpeed, row.speed)))
            return;
    }
}

void CXQVDeviceAgent::_pri_SetDVDRWSpeed(uint32_t readSpeed, uint32_t writeSpeed) {
    _pri_LogFormat(kVerboseLine, "** _pri_SetDVDRWSpeed(0x%x, 0x%x)", readSpeed, writeSpeed);
    _pri_SetSpeed(writeSpeed, readSpeed);
}

HRESULT CXQVDeviceAgent::_pri_SetSpeed(uint32_t writeSpeed, uint32_t readSpeed) {
    uint32_t discInfo = 0;
    RETURN_IF_FAILED(ReadDiscWord(discInfo));
    ShareLog.LogVerbose("[Tessaly/CXQVDeviceAgent::_pri_SetSpeed(...)]: SetSpeed(%d, %d)\n", writeSpeed,
                        readSpeed);
    if (!SetListedSpeed(discInfo & DISCINFO_ANY_DVD, writeSpeed, readSpeed))
        SetUnlistedSpeed(writeSpeed, readSpeed);
    return S_OK;
}

bool CXQVDeviceAgent::SetListedSpeed(bool dvd, uint32_t writeSpeed, uint32_t readSpeed) {
    if (const auto descriptor = m_speedLists.ChooseStreaming(readSpeed, writeSpeed); descriptor && dvd)
        return SendStreaming(*descriptor) || SendStreaming(kRestoreDefaultStreaming);
    const std::optional<uint32_t> listed = m_speedLists.ChooseCdWriteSpeed(writeSpeed);
    return listed && Accepted(SetCDSpeed(readSpeed, *listed));
}

void CXQVDeviceAgent::SetUnlistedSpeed(uint32_t writeSpeed, uint32_t readSpeed) {
    ShareLog.LogError(kAgentSource, __LINE__, "Fail to set speed from speed list.\n");
    if (Accepted(SetCDSpeed(readSpeed, writeSpeed)))
        return;
    ShareLog.LogVerbose(
        "[Tessaly/CXQVDeviceAgent::_pri_SetSpeed(...)]: Set cdspeed() in maximum speed insteaded.\n");
    if (Accepted(SetCDSpeed(SPEED_MAXIMUM, SPEED_MAXIMUM)))
        return;
    ShareLog.LogVerbose(
        "[Tessaly/CXQVDeviceAgent::_pri_SetSpeed(...)]: Set setstreaming() default speed insteaded.\n");
    SendStreaming(kRestoreDefaultStreaming);
}

bool CXQVDeviceAgent::SendStreaming(const StreamingPerformanceDescriptor& descriptor) {
    const ByteSpan list = m_reader._pri_ClearBuffer();
    StoreBytes(list, 0, descriptor);
    return Accepted(SetStreaming(list.data(), sizeof descriptor));
}

uint32_t CXQVDeviceAgent::GetActualWriteSpeed() {
    uint32_t speed = m_figures.minWriteSpeed;
    uint32_t discInfo = 0;
    if (FAILED(ReadDiscWord(discInfo))) {
        LogToSink("Use default (fake) Write speed: %d kbps", speed);
        ShareLog.LogError(kAgentSource, __LINE__,
                          "GetActualWriteSpeed Fail: Use default (fake) Write speed: %d kbps\n", speed);
        return speed;
    }
    if (discInfo & DISCINFO_ANY_CD)
        GetCDWriteSpeed(nullptr, &speed, nullptr);
    else
        GetDVDWriteSpeed(nullptr, &speed, nullptr);
    LogToSink("Get Actual Write speed: %d kbps", speed);
    ShareLog.LogText("Get Actual Write speed: %d kbps\n", speed);
    return speed;
}

} // namespace tessaly
