#pragma once

#include "runtime/com/co_class.h"
#include "runtime/com/hand_counted.h"
#include "tessaly/burn.h"
#include "tessaly/diagnostics.h"

#include <vector>

namespace tessaly {

/// The class through which a host records. Each group of methods has a source file of its own.
// clang-format off
class COVXBurnCom final : public CoClass<
    XOVIDeviceMgr,
    XOVIDeviceParse,
    XOVIBurnDataMgr,
    XOVIBurnFactory,
    XOVIBurnFactory2,
    XOVIBurnFactory3,
    XOVIBurnFactory4,
    XOVIBurnFactory5,
    XOVIBurnFactoryEx3
> {
    // clang-format on
public:
    HRESULT CreateDeviceAgent(IQVDeviceBase* device, IQVDeviceBase** agent) override;
    HRESULT DumpDeviceInfo(IQVDeviceBase* agent, uint32_t selection, uint32_t level, IXLogUtil* log) override;
    HRESULT CreateBurnData(IQVTrackMgr** session) override;
    HRESULT GetCapabilities(uint32_t* capabilities) override;
    HRESULT Burn(IQVTrackMgr* session, IQVDeviceBase* agent, IKCDRProgress* progress, uint32_t burnFlags,
                 uint32_t option) override;
    HRESULT Burn(IQVTrackMgr* session, IQVDeviceBase* agent, IKCDRProgress* progress, uint32_t burnFlags,
                 uint32_t option, uint8_t useStartAddress, uint32_t startAddress, uint8_t noCueSheetRetry,
                 uint8_t resetTestWrite) override;
    HRESULT BurnImageFile(const char* imagePath, IQVDeviceBase* agent, IKCDRProgress* progress,
                          uint32_t burnFlags, uint32_t option) override;
    HRESULT BurnEx(IQVTrackMgr* session, IQVDeviceBase* agent, IKCDRProgress* progress, uint32_t burnFlags,
                   uint32_t option, uint32_t startAddress) override;
    HRESULT EstimateSize(IQVTrackMgr* session, IQVDeviceBase* agent, uint32_t* capacity,
                         uint32_t* neededBlocks, uint32_t burnFlags) override;
    HRESULT WriteImageFile(IQVTrackMgr* session, const char* path, IKCDRProgress* progress, uint32_t unused,
                           uint32_t burnFlags, uint32_t imageOptions) override;
    HRESULT BurnToMultipleDevices(IQVTrackMgr* session, int32_t count, IQVDeviceBase** agents,
                                  IKCDRProgress* progress, uint32_t burnFlags, uint32_t option,
                                  uint32_t* results) override;

    // The diagnostics that do more than ask. They may throw.
    static HRESULT TestWriteModes(IQVDeviceBase* drive, uint32_t selection, int32_t level, IXLogUtil* log);
    static HRESULT TestTocPmaAtip(IQVDeviceBase* drive, uint32_t selection, int32_t level, IXLogUtil* log);
    /// Saves each audio track as c:\wav_NN.wav. No DEVDUMP_ bit selects it.
    static HRESULT TestAudioCDManager(IQVDeviceBase* drive, uint32_t selection, int32_t level,
                                      IXLogUtil* log);

private:
    /// The peripheral device type of an INQUIRY reply; 31 when there is none.
    static uint8_t InquireDeviceType(IQVDeviceBase& device, uint8_t& qualifier);

    std::vector<Ref<IQVTrackMgr>> m_burnData;
};

} // namespace tessaly
