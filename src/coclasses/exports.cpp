#include "coclasses/object_map.h"
#include "runtime/com/registration.h"
#include "runtime/component_loader.h"
#include "runtime/log.h"
#include "runtime/module.h"

using namespace tessaly;

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, void* /*reserved*/) {
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(module);
        Guard([module] {
            AttachModule(module);
            return S_OK;
        });
    }
    return TRUE;
}

// A sibling component's objects that a host still holds (a source handed to its device object, say)
// would lose their code when this module, and with it the component, is unloaded.
STDAPI DllCanUnloadNow() {
    SetDiscManagerLog(nullptr);
    return ModuleLockCount == 0 && !ComponentsInUse() ? S_OK : S_FALSE;
}

STDAPI DllGetClassObject(REFCLSID classId, REFIID iid, void** result) {
    if (!result)
        return E_POINTER;
    *result = nullptr;
    for (ClassFactory& factory : ObjectMap()) {
        if (factory.id == classId)
            return factory.QueryInterface(iid, result);
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

STDAPI DllRegisterServer() {
    return Guard([] { return RegisterServer(Module().handle, ObjectMap()); });
}

STDAPI DllUnregisterServer() {
    return Guard([] { return UnregisterServer(ObjectMap()); });
}
