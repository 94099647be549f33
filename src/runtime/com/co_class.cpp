#include "runtime/com/co_class.h"

namespace tessaly {

HRESULT CoClassBase::Publish(std::unique_ptr<CoClassBase> object, IUnknown* outer, REFIID iid,
                             void** result) {
    object->m_outer = outer;
    const ComPtr<IUnknown> inner = &object.release()->m_inner;
    return inner->QueryInterface(iid, result);
}

HRESULT CoClassBase::InnerUnknown::QueryInterface(REFIID iid, void** result) {
    if (!result)
        return E_POINTER;
    const bool wantsInner = m_object.m_outer && iid == __uuidof(IUnknown);
    *result = wantsInner ? this : m_object.FindInterface(iid);
    if (!*result)
        return E_NOINTERFACE;
    static_cast<IUnknown*>(*result)->AddRef();
    return S_OK;
}

ULONG CoClassBase::InnerUnknown::AddRef() {
    return ++m_references;
}

ULONG CoClassBase::InnerUnknown::Release() {
    const ULONG remaining = --m_references;
    if (remaining == 0)
        delete &m_object;
    return remaining;
}

} // namespace tessaly
