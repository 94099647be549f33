#pragma once

#include "device/agent/cached_capabilities.h"
#include "device/disc_survey.h"
#include "device/speed_lists.h"

namespace tessaly {

/// The module's view of one optical recorder: a host's device object, with logging, knowledge of the
/// drive and its disc, speed handling and the write-parameters page. It holds no lock.
///
/// No method but `Init` may be called before `Init` has succeeded.
class CXQVDeviceAgent : public AgentCachedCapabilities {
public:
    /// Takes a reference on the device object. E_INVALIDARG for null or a second call.
    HRESULT Init(IQVDeviceBase* device);

    /// Always 0.
    ULONG Release() override;

    // The drive: capabilities.cpp.
    HRESULT GetDeviceInfo(uint32_t* devInfo, uint32_t* rwInfo) final;
    HRESULT GetDeviceInfoEx(uint32_t* devInfo, uint32_t* rwInfo, uint32_t* reserved, uint32_t* exInfo) final;

    // The disc: disc_queries.cpp.
    HRESULT GetDiscInfo(uint32_t* discInfo, uint32_t* freeBlocks, uint32_t* totalBlocks, uint32_t* usedBlocks,
                        uint32_t* blockSize, uint8_t* discId, uint8_t* barCode) final;
    HRESULT GetDiscInfoEx(uint32_t* discInfo, uint32_t* discExInfo, uint32_t* mediaClass,
                          uint32_t* freeBlocks, uint32_t* totalBlocks, uint32_t* usedBlocks,
                          uint32_t* blockSize, uint8_t* discId, uint8_t* barCode) final;
    HRESULT GetDiscManufacturer(char* type, uint32_t* code, char* name) final;
    HRESULT GetDiscLayout(uint32_t* tracks, uint32_t* sessions, uint32_t* leadOut) final;
    HRESULT GetDVDPhysicalFormat(uint32_t* layers, uint32_t* bookType, uint32_t* partVersion,
                                 uint32_t* startSector, uint32_t* endSector, uint32_t* layer0EndSector) final;
    HRESULT GetNextWriteLBA(BOOL keepLastSession, uint32_t* address, uint32_t* track) final;
    HRESULT GetLayerSplitAddress(uint32_t* address, uint32_t* fixed, uint32_t selector) final;
    HRESULT SetLayerSplitAddress(uint32_t address, uint32_t selector) final;

    // speeds.cpp and erasing.cpp.
    HRESULT SetSpeed(BOOL dvd, uint32_t readSpeed, uint32_t writeSpeed) final;
    HRESULT SetReadWriteSpeed(uint32_t readSpeed, uint32_t writeSpeed) final;
    uint32_t GetActualWriteSpeed() final;
    HRESULT EraseMedia(uintptr_t first, uintptr_t second, uintptr_t third, uint8_t quick,
                       uint32_t startAddress, IKCDRProgress* progress, uint32_t burnFlags) final;

    // The mode pages of a burn: write_setup.cpp.
    HRESULT PrepareSessionWriteParameters(IQVSessionParameter* session, BOOL raw, uint32_t subChannel,
                                          BOOL keepMulti) final;
    HRESULT PrepareSessionWriteParametersEx(IQVSessionParameter* session, BOOL raw, uint32_t subChannel,
                                            uint8_t dataBlockType, BOOL keepMulti) final;
    HRESULT PrepareTrackWriteParameters(IQVTrack* track, IQVSessionParameter* session, BOOL packet,
                                        uint32_t reserved1, uint32_t reserved2, BOOL fixedPacket,
                                        BOOL multi) final;
    HRESULT SetWriteParameters(IQVWriteParameter* parameters, IQVSessionParameter* session,
                               BOOL packet) final;
    HRESULT CheckAndEnableCache() final;

    // Settings that the agent only keeps.
    void SetReadSpeed(uint32_t speed) final { m_readSpeed = speed; }
    uint32_t GetReadSpeed() final { return m_readSpeed; }
    void SetActionValue(uint32_t options) final { m_burnOptions = options; }
    uint32_t GetActionValue() final { return m_burnOptions; }
    HRESULT SetErrorReportFlag(uint8_t ignoreErrors) final;
    HRESULT GetErrorReportFlag(uint8_t* ignoreErrors) final;
    HRESULT SetErrorReportMode(uint32_t attempts) final;
    HRESULT GetErrorReportMode(uint32_t* attempts) final;

protected:
    void* FindInterface(REFIID iid) override;
    HRESULT UnknownInterfaceResult() const final { return E_NOTIMPL; }

    /// Apart from the agent, as some of its methods differ from their namesakes in `IQVDeviceBase`.
    class Client final : public Facet<IQVDeviceClient, CXQVDeviceAgent> {
    public:
        using Facet::Facet;

        HRESULT QueryDevice(void* argument) override { return m_owner.QueryDevice(argument); }
        HRESULT QueryDeviceEx(void* argument) override { return m_owner.QueryDeviceEx(argument); }
        HRESULT GetDeviceName(char* name) override;
        HRESULT GetScsiAddress(uint32_t* adapter, uint32_t* target, uint32_t* unit) override {
            return Record(m_owner.GetScsiAddress(adapter, target, unit));
        }
        HRESULT GetVendor(char* text) override { return text ? Record(m_owner.GetVendor(text)) : S_OK; }
        HRESULT GetProduct(char* text) override { return text ? Record(m_owner.GetProduct(text)) : S_OK; }
        HRESULT GetRevision(char* text) override { return text ? Record(m_owner.GetRevision(text)) : S_OK; }
        HRESULT RefreshDeviceInfo(uint32_t flags, uint32_t reserved) override;
        HRESULT GetMaxSpeeds(uint32_t* readSpeed, uint32_t* writeSpeed) override;
        HRESULT SetLogSink(IXLogUtil2* log) override;
        void SetTestWrite(uint8_t on) override { m_owner.m_testWrite = on; }
        void SetBufferUnderrunFree(uint8_t on) override { m_owner.m_bufferUnderrunFree = on; }
        uint8_t GetTestWrite() override { return m_owner.m_testWrite; }
        uint8_t GetBufferUnderrunFree() override { return m_owner.m_bufferUnderrunFree; }
        void SetWriteSpeed(uint32_t speed) override { m_owner.m_writeSpeed = speed; }
        uint32_t GetWriteSpeed() override { return m_owner.m_writeSpeed; }
    };

    Client m_client{*this};
    DriveReader m_reader;

private:
    using PageFiller = std::function<void(WritePage&)>;

    void LoadSlowDriveQuirk();
    CapabilityWords _pri_GetDeviceInfo();
    /// Lets the quirk table correct the DEVRWINFO word.
    void LoadDeviceCapabilities(uint32_t& rwInfo);

    /// Surveys the disc and renews the speed lists for it.
    HRESULT _pri_GetDiscInfo(DiscSurvey& survey);
    HRESULT ReadDiscWord(uint32_t& discInfo);

    void _pri_Collect_SpeedList();
    /// Fails only when the disc cannot be identified, whatever the drive says to the speeds.
    HRESULT _pri_SetSpeed(uint32_t writeSpeed, uint32_t readSpeed);
    bool SetListedSpeed(bool dvd, uint32_t writeSpeed, uint32_t readSpeed);
    void SetUnlistedSpeed(uint32_t writeSpeed, uint32_t readSpeed);
    bool SendStreaming(const StreamingPerformanceDescriptor& descriptor);
    void SetCDRWSpeed(uint32_t readSpeed, uint32_t writeSpeed);
    void _pri_SetDVDRWSpeed(uint32_t readSpeed, uint32_t writeSpeed);

    HRESULT BlankDisc(uint8_t quick, uint32_t startAddress, IKCDRProgress* progress);

    /// The frame of the page builders. `fill` gets the page with the session's values in it.
    HRESULT BuildWritePage(IQVSessionParameter* session, const PageFiller& fill);
    HRESULT SendWritePage(IQVSessionParameter& session, const PageFiller& fill);
    /// Switches test writing off where the drive would not honour it with this disc and write type.
    HRESULT _pri_CheckBufferUnderrunFree(uint8_t writeType);
    void _pri_EnableJustLink(bool enable);

    SpeedLists m_speedLists;
    bool m_capabilitiesLoaded = false;
    uint8_t m_testWrite = 0;
    uint8_t m_bufferUnderrunFree = 0;
    uint32_t m_writeSpeed = SPEED_MAXIMUM;
    uint32_t m_readSpeed = SPEED_MAXIMUM;
    uint32_t m_burnOptions = BURNOPTION_FAIL_ON_FLUSH | BURNOPTION_FAIL_ON_CDTEXT;
    uint8_t m_ignoreReadErrors = 0;
    uint32_t m_readAttempts = 2;
};

} // namespace tessaly
