// A COM library that lacks DllCanUnloadNow, which the component loader must not keep.

#include <windows.h>

extern "C" HRESULT __stdcall DllGetClassObject(REFCLSID /*classId*/, REFIID /*iid*/, void** object) {
    if (object)
        *object = nullptr;
    return CLASS_E_CLASSNOTAVAILABLE;
}
