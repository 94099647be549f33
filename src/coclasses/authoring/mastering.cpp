// What all authoring jobs end with: a folder becomes an image, and an image a disc.

#include "coclasses/burn_com.h"

#include "cdformat/block_size.h"
#include "runtime/component_loader.h"
#include "runtime/files.h"
#include "runtime/progress_bridge.h"
#include "runtime/text.h"
#include "tessaly/agent.h"
#include "tessaly/components/dvd_engine.h"
#include "tessaly/components/image_burner.h"

#include <cstring>

namespace tessaly {
namespace {

// One set bit of a pair's first value is enough, so keep-open and quick-eject each give
// CONTROLBURN_KEEP_OPEN. Flags without a row are dropped here; the test-write flag is handled by
// `PrepareControl`.
uint32_t ControlFlags(uint32_t burnFlags) {
    constexpr std::pair<uint32_t, uint32_t> kTranslations[] = {
        {BURNPARAM_KEEPDISCOPEN | BURNPARAM_QUICKEJECT, CONTROLBURN_KEEP_OPEN},
        {BURNPARAM_REFORMATDISC, CONTROLBURN_REFORMAT},
        {BURNPARAM_DONOTEJECTAFTERBURNING, CONTROLBURN_NO_EJECT},
    };
    uint32_t flags = 0;
    for (const auto& [asked, flag] : kTranslations)
        flags |= (burnFlags & asked) != 0 ? flag : 0;
    return flags;
}

/// The device object's own recorder, with the settings of its agent.
HRESULT PrepareControl(IQVDeviceBase& agent, uint32_t burnFlags, ComPtr<IQVDeviceControl>& control) {
    IQVDeviceAction3* action = nullptr;
    IQVDeviceClient* client = nullptr;
    ComPtr<IQVDeviceBase> device;
    // The agent serves twice: it leads to the device, whose control interface does the recording,
    // and it supplies the settings copied to that control below.
    RETURN_IF_FAILED(Borrow(&agent, action));
    RETURN_IF_FAILED(action->GetDevice(device.GetAddressOf()));
    RETURN_IF_FAILED(QueryCom(device.Get(), control));
    RETURN_IF_FAILED(Borrow(&agent, client));

    const bool jobSimulates = (burnFlags & BURNPARAM_TESTWRITE) != 0;
    // Simulation is switched on before the other setting, so a failure in between leaves the
    // control simulating.
    if (jobSimulates)
        RETURN_IF_FAILED(control->SetTestWrite(TRUE));
    RETURN_IF_FAILED(control->SetBufferUnderrunFree(client->GetBufferUnderrunFree()));
    // The job can add simulation but not remove it: an agent set to test write simulates even when
    // the job's flag is clear.
    return Record(control->SetTestWrite(jobSimulates || client->GetTestWrite()));
}

} // namespace

HRESULT COVXBurnCom::MasterFolderToImage(const char* folder, const char* imagePath, const char* text,
                                         IKdvdProgress* progress, bool forBurn, uint32_t contentKind) {
    // The path must not be null, as its length is taken without a check.
    if (!PathFits(std::strlen(imagePath)))
        return Fail(E_INVALIDARG);
    char label[MAX_PATH] = {};
    CopyText(label, text ? text : "");

    ComPtr<IDvdMastering> source;
    ComPtr<IDvdMastering2> mastering;
    // `source` and `mastering` are two interfaces of one engine object, so the folder set through
    // the first is what the second builds from.
    RETURN_IF_FAILED(CreateComponent(CLSID_DvdEngine, source));
    RETURN_IF_FAILED(QueryCom(source.Get(), mastering));
    RETURN_IF_FAILED(mastering->Initialize());
    RETURN_IF_FAILED(source->SetSourceFolder(folder, contentKind));
    const uint32_t flags = MASTERING_IMAGE | (forBurn ? MASTERING_FOR_BURN : 0);
    return Record(mastering->BuildImage(flags, 0, imagePath, label, progress));
}

HRESULT COVXBurnCom::BurnImageThroughDevice(IQVDeviceBase& agent, const char* imagePath, uint32_t discKind,
                                            uint32_t burnFlags, IKdvdProgress* progress) {
    const Ref<CXProg> bridge = MakeRef<CXProg>();
    ComPtr<IQVDeviceControl> control;
    // The device reports to the bridge, which is therefore connected to the host's callback before
    // the device is prepared.
    RETURN_IF_FAILED(bridge->SetCallbacks(nullptr, progress));
    RETURN_IF_FAILED(PrepareControl(agent, burnFlags, control));
    const uint32_t flags = ControlFlags(burnFlags);
    uint32_t status = 0;
    // Other kinds are recorded by the device straight from the image file, as raw sectors. A DVD
    // image goes through a burner component that acts as a data source.
    if (discKind != AUTHOR_KIND_DVD)
        return Record(
            control->BurnImageFile(flags | CONTROLBURN_RAW_IMAGE, imagePath, bridge.Get(), &status));

    ComPtr<IImageBurner> burner;
    ComPtr<IKCDRDataSource> source;
    RETURN_IF_FAILED(CreateComponent(CLSID_ImageBurner, burner));
    RETURN_IF_FAILED(burner->SetBlockSize(kDataBlockSize));
    RETURN_IF_FAILED(burner->OpenImage(IMAGEMODE_DATA, imagePath));
    // Another interface of the same burner, so it delivers the image opened above in 2048-byte
    // blocks. The status is received but not passed on; callers see only the result.
    RETURN_IF_FAILED(QueryCom(burner.Get(), source));
    return Record(control->BurnDataSource(flags, source.Get(), bridge.Get(), &status));
}

} // namespace tessaly
