#pragma once

#include "tessaly/interface.h"

#include <wrl/client.h>

namespace tessaly {

using Microsoft::WRL::ComPtr;

/// An interface served by a member of its object, for a method whose name and arguments another of
/// the object's interfaces uses differently. The owner adds `Part()` to its `FindInterface`.
template <class Interface, class Owner>
class Facet : public Interface {
public:
    explicit Facet(Owner& owner) : m_owner(owner) {}

    HRESULT QueryInterface(REFIID iid, void** object) override { return m_owner.QueryInterface(iid, object); }
    ULONG AddRef() override { return m_owner.AddRef(); }
    ULONG Release() override { return m_owner.Release(); }

    Interface* Part() { return this; }

protected:
    Owner& m_owner;
};

/// Queries an object that follows COM's rules; the answer carries its own reference.
template <class Interface>
HRESULT QueryCom(IUnknown* object, ComPtr<Interface>& result) {
    return object->QueryInterface(__uuidof(Interface),
                                  reinterpret_cast<void**>(result.ReleaseAndGetAddressOf()));
}

} // namespace tessaly
