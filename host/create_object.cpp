#include "tessaly/host/create_object.h"

#include "tessaly/host/com_object.h"

namespace tessaly::host {

HRESULT CreateObject(const CLSID& classId, REFIID iid, void** object, const char* library) {
    const HMODULE module = LoadLibraryExA(library, nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (!module)
        return HRESULT_FROM_WIN32(GetLastError());
    auto* entry = reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject"));
    if (!entry)
        return CLASS_E_CLASSNOTAVAILABLE;
    ComPtr<IClassFactory> factory;
    const HRESULT result =
        reinterpret_cast<decltype(&DllGetClassObject)>(entry)(classId, IID_PPV_ARGS(factory.GetAddressOf()));
    return FAILED(result) ? result : factory->CreateInstance(nullptr, iid, object);
}

} // namespace tessaly::host
