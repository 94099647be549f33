#include "engine.h"

#include "tessaly/host/result_name.h"

#include <stdexcept>

namespace example {

void Check(HRESULT result, const char* step) {
    if (FAILED(result))
        throw std::runtime_error(std::string(step) + " failed: " + tessaly::host::ResultName(result));
}

HRESULT CreateObject(const CLSID& classId, REFIID iid, void** object, const char* library) {
    // The library stays loaded until the program ends.
    const HMODULE module = LoadLibraryExA(library, nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    auto* entry = reinterpret_cast<void*>(module ? GetProcAddress(module, "DllGetClassObject") : nullptr);
    if (!entry)
        return CLASS_E_CLASSNOTAVAILABLE;
    ComPtr<IClassFactory> factory;
    const HRESULT result =
        reinterpret_cast<decltype(&DllGetClassObject)>(entry)(classId, IID_PPV_ARGS(factory.GetAddressOf()));
    return FAILED(result) ? result : factory->CreateInstance(nullptr, iid, object);
}

ComPtr<IQVDeviceBase> CreateAgent(std::shared_ptr<tessaly::host::Transport> transport,
                                  const std::string& driveName) {
    const auto device = tessaly::host::CreateDeviceObject(std::move(transport), driveName);
    IQVDeviceBase* agent = nullptr;
    Check(Create<XOVIDeviceMgr>(CLSID_OVXBurnCom)->CreateDeviceAgent(device.Get(), &agent),
          "opening the drive");
    if (!agent)
        throw std::runtime_error(driveName + " is not an optical or tape drive that can be opened");
    // The agent arrives with a count of 0; the smart pointer's reference is its first.
    return agent;
}

} // namespace example
