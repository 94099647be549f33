#include <tessaly/burn.h>
#include <tessaly/class_ids.h>
#include <tessaly/host/com_object.h>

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
    std::fprintf(stderr, "package-host: %s failed\n", what);
    std::exit(EXIT_FAILURE);
}

template <class Function>
Function* Export(HMODULE module, const char* name) {
    auto* entry = reinterpret_cast<void*>(GetProcAddress(module, name));
    Expect(entry != nullptr, name);
    return reinterpret_cast<Function*>(entry);
}

ComPtr<XOVIDeviceMgr> CreateEngine(HMODULE module) {
    auto* getClassObject = Export<decltype(DllGetClassObject)>(module, "DllGetClassObject");
    ComPtr<IClassFactory> factory;
    ComPtr<XOVIDeviceMgr> engine;
    Expect(getClassObject(CLSID_OVXBurnCom, IID_PPV_ARGS(factory.GetAddressOf())) == S_OK &&
               factory->CreateInstance(nullptr, IID_PPV_ARGS(engine.GetAddressOf())) == S_OK,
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
    const HMODULE module = LoadLibraryExA("Tessaly.dll", nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    Expect(module != nullptr, "loading Tessaly.dll");
    {
        const ComPtr<XOVIDeviceMgr> engine = CreateEngine(module);
        CopyThroughSession(engine);
        Expect(FAILED(BurnAudioCd(engine, "CdRom99", {})), "refusing a drive that is not there");
    }
    Expect(Export<decltype(DllCanUnloadNow)>(module, "DllCanUnloadNow")() == S_OK, "releasing everything");
}
