#include <tessaly/burn.h>
#include <tessaly/host/device_object.h>
#include <tessaly/host/pass_through.h>

using namespace tessaly::host;

// `engine` is an object of CLSID_OVXBurnCom; `drive` is a letter, as in "D:".
HRESULT BurnAudioCd(const ComPtr<XOVIDeviceMgr>& engine, const char* drive, std::span<const char*> wavFiles) {
    ComPtr<IQVDeviceBase> agent;
    ComPtr<XOVIBurnDataMgr> sessions;
    ComPtr<XOVIBurnFactory> burner;
    IQVTrackMgr* session = nullptr; // belongs to the engine, as its tracks do
    engine->CreateDeviceAgent(CreateDeviceObject(CreatePassThrough(drive), drive).Get(), &agent);
    if (!agent || engine.As(&sessions) || engine.As(&burner) || sessions->CreateBurnData(&session))
        return E_FAIL;
    for (const char* file : wavFiles) {
        IQVTrack* track = nullptr;
        if (session->CreateTrack(&track) || track->SetSourceFile(file, BLOCKTYPE_AUDIO, SUBCHANNEL_NONE))
            return E_FILE_OPEN;
    }
    return burner->Burn(session, agent.Get(), /*progress*/ nullptr, /*burnFlags*/ 0, 0);
}
