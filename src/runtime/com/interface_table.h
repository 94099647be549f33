#pragma once

#include "tessaly/interface.h"

#include <wrl/client.h>

namespace tessaly {

using Microsoft::WRL::ComPtr;

/// Whether `Interface`, or an interface that it extends, is the one asked for.
template <class Interface>
bool Answers(REFIID iid) {
    if constexpr (requires { typename Interface::Extends; })
        return iid == __uuidof(Interface) || Answers<typename Interface::Extends>(iid);
    else
        return iid == __uuidof(Interface);
}

/// Looks `iid` up in a table of interfaces; null when none answers.
template <class... Interfaces>
void* FindAmong(REFIID iid, Interfaces*... parts) {
    void* found = nullptr;
    static_cast<void>(((Answers<Interfaces>(iid) && (found = parts)) || ...));
    return found;
}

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
