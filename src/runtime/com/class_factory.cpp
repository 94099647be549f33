#include "runtime/com/class_factory.h"

namespace tessaly {

HRESULT ClassFactory::QueryInterface(REFIID iid, void** result) {
    if (!result)
        return E_POINTER;
    *result = iid == __uuidof(IUnknown) || iid == __uuidof(IClassFactory) ? this : nullptr;
    if (!*result)
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG ClassFactory::AddRef() {
    return ++ModuleLockCount;
}

ULONG ClassFactory::Release() {
    return --ModuleLockCount;
}

HRESULT ClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** result) {
    if (!result)
        return E_POINTER;
    *result = nullptr;
    if (outer && iid != __uuidof(IUnknown))
        return CLASS_E_NOAGGREGATION;
    return Guard([&] { return CoClassBase::Publish(m_make(), outer, iid, result); });
}

HRESULT ClassFactory::LockServer(BOOL lock) {
    ModuleLockCount += lock ? 1 : -1;
    return S_OK;
}

} // namespace tessaly
