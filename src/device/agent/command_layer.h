#pragma once

#include "device/drive_guards.h"
#include "runtime/log.h"
#include "tessaly/agent.h"

namespace tessaly {

inline constexpr char kAgentSource[] = ".\\CXQVDeviceAgent";

// Lines for the disc-manager log alone.
inline constexpr LogStyle kFileLine = {.share = Share::None};
inline constexpr LogStyle kStampedFileLine = {.stamped = true, .share = Share::None};
/// A stamped line that a verbose shared log gets too.
inline constexpr LogStyle kVerboseLine = {.stamped = true, .share = Share::LogVerbose, .lineFeed = false};

/// The lower half of the agent: the device object's commands, passed on, and logged where they change
/// the drive's state.
class AgentCommandLayer
    : public HandCounted<IQVDeviceBase, IQVDeviceInfo, IQVDeviceAction, IQVDevice_MMCInfo, IQVDeviceBase2,
                         IQVDeviceInfo2, IQVDeviceAction2, IQVDeviceClient2, IQVDeviceAction3,
                         IQVDeviceAction4, IKCDRDiscSourceErrorReport2, IQVDeviceBase4, IQVDeviceBase3,
                         IQVDeviceDVDCmd, IQVDeviceBase5, IQVDeviceBase6, IQVDeviceAction5, IQVDeviceInfo3,
                         IQVDeviceInfo4, IQVDeviceInfo5, IQVDeviceInfo6, IQVDeviceBase8, IQVDeviceInfoEx,
                         IQVDeviceBase10, IQVDeviceBase12> {
public:
    // IQVDeviceBase, unchanged.
    HRESULT QueryDevice(void* argument) final { return m_device->QueryDevice(argument); }
    HRESULT QueryDeviceEx(void* argument) final { return m_device->QueryDeviceEx(argument); }
    HRESULT GetScsiAddress(uint32_t* adapter, uint32_t* target, uint32_t* unit) final {
        return m_device->GetScsiAddress(adapter, target, unit);
    }
    uint32_t GetCommandStatus() final { return m_device->GetCommandStatus(); }
    uint8_t GetSenseKey() final { return m_device->GetSenseKey(); }
    uint8_t GetAsc() final { return m_device->GetAsc(); }
    uint8_t GetAscq() final { return m_device->GetAscq(); }
    BOOL ModeSense(uint8_t* buffer, uint32_t length, uint8_t pageControl, uint8_t pageCode) final {
        return m_device->ModeSense(buffer, length, pageControl, pageCode);
    }
    BOOL ModeSelect(uint8_t* buffer) final { return m_device->ModeSelect(buffer); }
    BOOL FormatMedium(uint8_t* list, uint32_t length) final { return m_device->FormatMedium(list, length); }
    BOOL ReadBufferCapacity(uint8_t* buffer, uint32_t length, BOOL inBlocks) final {
        return m_device->ReadBufferCapacity(buffer, length, inBlocks);
    }
    BOOL AuxQueryA(uint8_t* buffer, uint32_t length) final { return m_device->AuxQueryA(buffer, length); }
    BOOL ReadDiscInformation(uint8_t* buffer, uint32_t length) final {
        return m_device->ReadDiscInformation(buffer, length);
    }
    BOOL ReadTrackInformation(uint8_t* buffer, uint32_t length, uint8_t addressType, uint32_t number) final {
        return m_device->ReadTrackInformation(buffer, length, addressType, number);
    }
    BOOL ReadTocPmaAtip(uint8_t* buffer, uint32_t length, BOOL asTime, uint8_t format, uint8_t track) final {
        return m_device->ReadTocPmaAtip(buffer, length, asTime, format, track);
    }
    BOOL ReadFormatCapacities(uint8_t* buffer, uint32_t length) final {
        return m_device->ReadFormatCapacities(buffer, length);
    }
    BOOL ReadDiscStructure(uint8_t* buffer, uint32_t length, uint32_t address, uint8_t layer,
                           uint8_t format) final {
        return m_device->ReadDiscStructure(buffer, length, address, layer, format);
    }
    BOOL GetConfiguration(uint8_t* buffer, uint32_t length, uint8_t requestType,
                          uint16_t firstFeature) final {
        return m_device->GetConfiguration(buffer, length, requestType, firstFeature);
    }
    BOOL GetPerformance(uint8_t* buffer, uint32_t length, uint8_t type, uint8_t dataType,
                        uint16_t maxDescriptors) final {
        return m_device->GetPerformance(buffer, length, type, dataType, maxDescriptors);
    }
    BOOL SetCDSpeed(uint32_t readSpeed, uint32_t writeSpeed) final {
        return m_device->SetCDSpeed(readSpeed, writeSpeed);
    }
    BOOL SendOpcInformation() final { return m_device->SendOpcInformation(); }
    BOOL Write(const uint8_t* buffer, uint32_t length, int32_t lba, uint32_t blocks) final {
        return m_device->Write(buffer, length, lba, blocks);
    }
    BOOL Read(uint8_t* buffer, uint32_t length, int32_t lba, uint32_t blocks) final {
        return m_device->Read(buffer, length, lba, blocks);
    }
    BOOL ReadCD(uint8_t* buffer, uint32_t length, uint8_t sectorType, int32_t lba, uint32_t blocks,
                uint8_t fields, uint8_t subChannel) final {
        return m_device->ReadCD(buffer, length, sectorType, lba, blocks, fields, subChannel);
    }
    BOOL TestUnitReady() final { return m_device->TestUnitReady(); }
    BOOL AuxQueryB(uint8_t* buffer, uint32_t length) final { return m_device->AuxQueryB(buffer, length); }
    uint8_t* GetDataBuffer(uint8_t* scratch) final { return m_device->GetDataBuffer(scratch); }
    HRESULT Open(uintptr_t first = 0, uintptr_t second = 0, uintptr_t third = 0) final {
        return m_device->Open(first, second, third);
    }
    HRESULT Close() final { return m_device->Close(); }
    BOOL IsOpen() final { return m_device->IsOpen(); }
    BOOL SetCommandTimeout(uint32_t seconds) final { return m_device->SetCommandTimeout(seconds); }
    HRESULT GetTransferSize(uint32_t* bytes) final { return m_device->GetTransferSize(bytes); }
    HRESULT GetVendor(char* text) final { return m_device->GetVendor(text); }
    HRESULT GetProduct(char* text) final { return m_device->GetProduct(text); }
    HRESULT GetRevision(char* text) final { return m_device->GetRevision(text); }
    HRESULT GetLastError() final { return m_device->GetLastError(); }
    BOOL ExecuteCdb(uint32_t direction, uint8_t* buffer, uint32_t length, uint32_t cdbLength,
                    const uint8_t* cdb) final {
        return m_device->ExecuteCdb(direction, buffer, length, cdbLength, cdb);
    }
    BOOL AuxQueryC() final { return m_device->AuxQueryC(); }

    // IQVDeviceBase, logged or delayed.
    BOOL SendCueSheet(const uint8_t* entries, uint32_t length) final;
    BOOL FlushCache(BOOL immediate) final;
    BOOL CloseSession(BOOL immediate, uint8_t function) final;
    BOOL CloseTrack(BOOL immediate, uint32_t track) final;
    BOOL ReserveTrack(uint32_t blocks) final;
    BOOL Blank(BOOL immediate, uint8_t type, uint32_t startAddress) final;
    BOOL InsertEject(BOOL eject) final;
    BOOL LoadUnload(BOOL immediate, BOOL loadUnload, BOOL start, uint8_t slot) final;
    BOOL StartStopUnit(BOOL stop) final;
    BOOL LockUnlock(BOOL lock) final;
    BOOL SetStreaming(const uint8_t* descriptor, uint32_t length) final;
    BOOL ReadCapacity(uint8_t* buffer, uint32_t length) final;

    // Command blocks that the agent builds itself.
    BOOL SendDVDStructure(uint8_t format, uint8_t* buffer, uint16_t length) final;
    BOOL ReadDVDStructure(uint32_t address, uint8_t layer, uint8_t format, uint8_t* buffer, uint32_t length,
                          uint8_t agid) final;
    HRESULT FormatUnitEx(uint8_t* list, uint32_t length, uint8_t flags, uint16_t interleave,
                         uint8_t control) final;

    // The device object's optional interfaces.
    BOOL DoFlushCache(IQVThreadProgressTimer* timer) final;
    BOOL DoCloseSession(IQVThreadProgressTimer* timer, uint8_t function) final;
    BOOL Ex_WaitForComplete(IQVThreadProgressTimer* timer) final;
    BOOL Ex_WaitForLoadMedia(uint32_t seconds) final;
    BOOL GetDVDWriteSpeed(uint32_t* factor, uint32_t* speed, uint32_t* reserved) final;
    BOOL GetCDWriteSpeed(uint32_t* factor, uint32_t* speed, uint32_t* reserved) final;
    BOOL Ex_DoCloseTrack(IQVThreadProgressTimer* timer, uint32_t track) final;
    HRESULT Ex_CheckAndSetDeviceBusyState() final;
    HRESULT Ex_ClearDeviceBusyState() final;
    HRESULT Ex_DeviceCallA(void* argument, uint32_t first, uint32_t second, uint32_t third) final;
    HRESULT Ex_DeviceCallB(uint32_t value) final;
    HRESULT Ex_DeviceCallC() final;
    HRESULT Ex_DeviceCallD() final;
    HRESULT Ex_DeviceCallE() final;
    HRESULT Ex_DeviceCallF() final;
    HRESULT Ex_SetFakeMediaRemoval() final;
    HRESULT Ex_ResetFakeMediaRemoval() final;
    HRESULT Ex_DeviceCall(void* argument, uint32_t value, uintptr_t extra) final;
    HRESULT Ex_Base12Command(uint32_t value, uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint8_t e,
                             uint64_t wide, uint16_t narrow) final;
    BOOL ReadDiscStructureEx(uint8_t* buffer, uint32_t length, uint32_t address, uint8_t layer,
                             uint8_t format, uint8_t mediaType, uint8_t agid) final;
    HRESULT EraseCDRWDisc(uint32_t type, uint32_t flag) final;
    HRESULT GetDevice(IQVDeviceBase** device) final;

    HRESULT LogSenseError() final { return ReportSenseError(m_logSink.Get()); }
    HRESULT ReportSenseError(IXLogUtil2* log) final;
    /// Device objects always give the header of the ten-byte commands.
    uint32_t GetModeCommandLength() final { return 10; }

protected:
    /// The device object's last error after a refused command; `otherwise` should it have none.
    HRESULT LastFailure(HRESULT otherwise = E_FAIL) { return DeviceFailure(*this, otherwise); }

    static void _pri_Log(const LogStyle& style, const char* text) { Log(style, "%s", text); }
    /// The disc-manager log gets the drive's name after the text.
    void _pri_LogFormat(LogStyle style, const char* format, ...) const TESSALY_PRINTF(3, 4);
    void LogToSink(const char* format, ...) const TESSALY_PRINTF(2, 3);

    ComPtr<IQVDeviceBase> m_device;
    Ref<IXLogUtil2> m_logSink;
    char m_name[DEVICE_NAME_SIZE] = {};
    /// The quirk of a drive that needs a pause before READ CAPACITY.
    bool m_slowDrive = false;

private:
    void LogCueSheet(std::span<const uint8_t> entries) const;
};

} // namespace tessaly
