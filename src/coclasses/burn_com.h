#pragma once

#include "runtime/com/co_class.h"
#include "runtime/com/hand_counted.h"
#include "tessaly/authoring.h"
#include "tessaly/burn.h"
#include "tessaly/diagnostics.h"

#include <string>
#include <vector>

namespace tessaly {

struct VideoProject;

/// The class's default interface. No query gives it.
struct IOVXBurnCom {
    /// With `keep`, the image is for a burn, and the caller removes a DVD's content folder.
    virtual HRESULT CreateAuthoredImage(AuthoringParams* params, const char* imagePath, const char* text,
                                        const char* workFolder, uint32_t burnFlags, uint32_t value,
                                        IKdvdProgress* progress, uint8_t keep) = 0;
};

/// The class through which a host records. Each group of methods has a source file of its own.
// clang-format off
class COVXBurnCom final : public IOVXBurnCom, public CoClass<
    XOVIDeviceMgr,
    XOVIDeviceParse,
    XOVIBurnDataMgr,
    XOVIBurnFactory,
    XOVIBurnFactory2,
    XOVIBurnFactory3,
    XOVIBurnFactory4,
    XOVIBurnFactory5,
    XOVIBurnFactoryEx,
    XOVIBurnFactoryEx2,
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
    HRESULT BurnDVDAudio(IQVTrackMgr* job, IQVDeviceBase* agent, const char* text, const char* workFolder,
                         uint32_t burnFlags, uint32_t value, IKdvdProgress* progress) override;
    HRESULT CreateDVDAudioImage(IQVTrackMgr* job, const char* imagePath, const char* text,
                                const char* workFolder, uint32_t burnFlags, uint32_t value,
                                IKdvdProgress* progress) override;
    HRESULT AuthorDVDAudio(IQVTrackMgr* job, const char* folder, const void* unused, uint32_t burnFlags,
                           uint32_t value, IKdvdProgress* progress) override;
    HRESULT BurnAuthoredDisc(AuthoringParams* params, IQVDeviceBase* agent, const char* text,
                             const char* workFolder, uint32_t burnFlags, uint32_t value,
                             IKdvdProgress* progress) override;
    HRESULT CreateAuthoredImage(AuthoringParams* params, const char* imagePath, const char* text,
                                const char* workFolder, uint32_t burnFlags, uint32_t value,
                                IKdvdProgress* progress) override;
    HRESULT AuthorDVDVideo(AuthoringParams* params, const char* folder, const char* workFolder,
                           uint32_t burnFlags, uint32_t value, IKdvdProgress* progress) override;
    HRESULT CreateAuthoredImage(AuthoringParams* params, const char* imagePath, const char* text,
                                const char* workFolder, uint32_t burnFlags, uint32_t value,
                                IKdvdProgress* progress, uint8_t keep) override;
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

    static HRESULT AuthorDVDAudioFolder(IQVTrackMgr& job, std::string folder, IKdvdProgress* progress);
    /// Fills the project with the titles, and writes the pictures that are to be generated.
    HRESULT CreateTrackPictures(AuthoringParams& params, VideoProject& project, const char* workFolder);
    /// Deletes the generated pictures from the `first` one on, and forgets them.
    void DeletePictures(size_t first);
    HRESULT BuildVideoCdImage(AuthoringParams& params, const char* imagePath, const char* text,
                              const char* workFolder, uint32_t burnFlags, uint32_t value,
                              IKdvdProgress* progress);
    static HRESULT MasterFolderToImage(const char* folder, const char* imagePath, const char* text,
                                       IKdvdProgress* progress, bool forBurn, uint32_t contentKind);
    /// Has the host's device object behind the agent record the image.
    static HRESULT BurnImageThroughDevice(IQVDeviceBase& agent, const char* imagePath, uint32_t discKind,
                                          uint32_t burnFlags, IKdvdProgress* progress);

    std::vector<Ref<IQVTrackMgr>> m_burnData;
    /// The generated pictures that are still on disk.
    std::vector<std::string> m_pictureNames;
};

} // namespace tessaly
