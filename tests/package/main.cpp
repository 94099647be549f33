#include <tessaly/burn.h>
#include <tessaly/class_ids.h>
#include <tessaly/host/com_object.h>
#include <tessaly/host/create_object.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <span>
#include <string>

using tessaly::host::ComPtr;

HRESULT BurnAudioCd(const ComPtr<XOVIDeviceMgr>& engine, const char* drive, std::span<const char*> wavFiles);

namespace {

void Expect(bool holds, const char* what) {
    if (holds)
        return;
    std::fprintf(stderr, "my-host: %s failed\n", what);
    std::exit(EXIT_FAILURE);
}

ComPtr<XOVIDeviceMgr> CreateEngine() {
    ComPtr<XOVIDeviceMgr> engine;
    Expect(tessaly::host::CreateObject(CLSID_OVXBurnCom, IID_PPV_ARGS(engine.GetAddressOf())) == S_OK,
           "creating the engine");
    return engine;
}

/// A job that needs no drive: a file of blocks becomes a track, and the session an image of the same bytes.
void CopyThroughSession(const ComPtr<XOVIDeviceMgr>& engine) {
    constexpr size_t kBytes = 100 * size_t{2048};
    std::string blocks;
    while (blocks.size() < kBytes)
        blocks += std::to_string(blocks.size());
    blocks.resize(kBytes);
    std::ofstream("track.bin", std::ios::binary) << blocks;

    ComPtr<XOVIBurnDataMgr> sessions;
    ComPtr<XOVIBurnFactory4> writer;
    IQVTrackMgr* session = nullptr;
    IQVTrack* track = nullptr;
    Expect(engine.As(&sessions) == S_OK && engine.As(&writer) == S_OK &&
               sessions->CreateBurnData(&session) == S_OK && session->CreateTrack(&track) == S_OK &&
               track->SetSourceFile("track.bin", BLOCKTYPE_MODE1, SUBCHANNEL_NONE) == S_OK,
           "making a session");
    constexpr uint32_t kPlain = IMAGEOPTION_NO_HEADER | IMAGEOPTION_OWN_BLOCK_FORMAT;
    Expect(writer->WriteImageFile(session, "copy.iso", nullptr, 0, 0, kPlain) == S_OK, "writing the image");

    std::ifstream image("copy.iso", std::ios::binary);
    Expect(std::string(std::istreambuf_iterator<char>(image), {}) == blocks, "comparing the image");
}

} // namespace

int main() {
    {
        const ComPtr<XOVIDeviceMgr> engine = CreateEngine();
        CopyThroughSession(engine);
        Expect(FAILED(BurnAudioCd(engine, "CdRom99", {})), "refusing a drive that is not there");
    }
    const HMODULE module = GetModuleHandleA("Tessaly.dll");
    auto* canUnload = reinterpret_cast<void*>(module ? GetProcAddress(module, "DllCanUnloadNow") : nullptr);
    Expect(canUnload && reinterpret_cast<decltype(&DllCanUnloadNow)>(canUnload)() == S_OK,
           "releasing everything");
}
