/*
 * Counts references atomically and answers interface queries for a class that lists its interfaces
 * as template arguments. An object starts with one reference, a successful query adds another, and
 * the release that reaches zero destroys it. MakeComObject hands the first reference to a ComPtr.
 */
#pragma once

#include "tessaly/interface.h"

#include <atomic>
#include <tuple>
#include <utility>
#include <wrl/client.h>

namespace tessaly::host {

using Microsoft::WRL::ComPtr;

/// `IUnknown` for a host's own objects, such as callbacks. The first reference is the creator's, so
/// one may live on the stack if it outlives its users.
template <class... Interfaces>
class ComObject : public Interfaces... {
public:
    ComObject() = default;
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;
    virtual ~ComObject() = default;

    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object)
            return E_POINTER;
        *object = FindInterface(iid);
        if (!*object)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }

    ULONG AddRef() override { return ++m_references; }

    ULONG Release() override {
        // Kept in a local, since the object may be gone once Destroy returns.
        const ULONG remaining = --m_references;
        if (remaining == 0)
            Destroy();
        return remaining;
    }

    ULONG References() const { return m_references; }

protected:
    virtual void* FindInterface(REFIID iid) {
        using First = std::tuple_element_t<0, std::tuple<Interfaces...>>;
        // With several interfaces a direct cast to IUnknown would be ambiguous. Going through the
        // first also gives the same pointer each time, as COM identity requires.
        if (iid == __uuidof(IUnknown))
            return static_cast<First*>(this);
        return FindAmong(iid, static_cast<Interfaces*>(this)...);
    }

private:
    virtual void Destroy() { delete this; }

    std::atomic<ULONG> m_references = 1;
};

template <class Object, class... Arguments>
ComPtr<Object> MakeComObject(Arguments&&... arguments) {
    // GetAddressOf lets the pointer be stored without an AddRef, so the count stays 1.
    ComPtr<Object> object;
    *object.GetAddressOf() = new Object(std::forward<Arguments>(arguments)...);
    return object;
}

} // namespace tessaly::host
