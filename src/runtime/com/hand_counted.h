#pragma once

#include "runtime/com/interface_table.h"
#include "runtime/com/module_lock.h"
#include "runtime/error.h"

#include <atomic>
#include <tuple>
#include <utility>

namespace tessaly {

/// The life of a hand-counted object.
///
/// A host sees a count that starts at 0 and a `Release` that ends the object at 0. If the module
/// used that count too, its first `AddRef` and `Release` would end an object that the host still
/// has. So the module's own holds (`Ref`) are kept apart, and the object ends only when the host's
/// claim and all holds are gone.
class Lifetime {
public:
    Lifetime() = default;
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;
    virtual ~Lifetime() = default;

    /// Gives the object to the host at a count of 0: it now lives at least until the host's
    /// `Release`. Without this, an object that the host merely passes on ends with its last hold.
    void Lend();

    /// The lifetime of one of the module's own objects; null for anyone else's.
    static Lifetime* Of(IUnknown* object);

protected:
    static constexpr GUID kLookupId = GuidFromText("{6E0B7C52-3F1D-4A86-9C47-D25A81E4F09B}");

    ULONG AddCount();
    ULONG ReleaseCount();

private:
    template <class>
    friend class Ref;

    void Hold();
    void Drop();
    void Abandon();

    /// The count, the holds and the lent mark in one word, so that exactly one thread sees the end.
    std::atomic<uint64_t> m_state = 0;
    ModuleLock m_moduleLock;
};

/// The base of agents, sessions, tracks and sources. `IUnknown` is the first of `Interfaces`.
template <class... Interfaces>
class HandCounted : public Interfaces..., public Lifetime {
public:
    /// Adds no reference, and leaves `*object` alone when it fails.
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object)
            return E_POINTER;
        void* found = iid == kLookupId ? static_cast<Lifetime*>(this) : FindInterface(iid);
        if (!found)
            return UnknownInterfaceResult();
        *object = found;
        return S_OK;
    }

    ULONG AddRef() override { return AddCount(); }
    ULONG Release() override { return ReleaseCount(); }

protected:
    /// Overridden to add facets, or the interfaces of a derived class.
    virtual void* FindInterface(REFIID iid) {
        using First = std::tuple_element_t<0, std::tuple<Interfaces...>>;
        return iid == __uuidof(IUnknown) ? static_cast<First*>(this)
                                         : FindAmong(iid, static_cast<Interfaces*>(this)...);
    }

    virtual HRESULT UnknownInterfaceResult() const { return E_NOINTERFACE; }
};

/// The module's hold on a hand-counted object. On one that a host made, it is an ordinary reference.
template <class T>
class Ref {
public:
    Ref() = default;

    Ref(T* object) : m_object(object) {
        if (!object)
            return;
        if constexpr (std::is_base_of_v<Lifetime, T>)
            m_lifetime = object;
        else
            m_lifetime = Lifetime::Of(object);
        if (m_lifetime)
            m_lifetime->Hold();
        else
            object->AddRef();
    }

    Ref(const Ref& other) : Ref(other.m_object) {}
    template <std::derived_from<T> Derived>
    Ref(const Ref<Derived>& other) : Ref(other.Get()) {}
    Ref(Ref&& other) noexcept { Swap(other); }

    Ref& operator=(Ref other) noexcept {
        Swap(other);
        return *this;
    }

    ~Ref() {
        if (m_lifetime)
            m_lifetime->Drop();
        else if (m_object)
            m_object->Release();
    }

    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }

    /// Gives up the hold without ending the object, for a method that hands it out at a count of 0.
    T* Detach() {
        if (m_lifetime)
            std::exchange(m_lifetime, nullptr)->Abandon();
        return std::exchange(m_object, nullptr);
    }

private:
    void Swap(Ref& other) noexcept {
        std::swap(m_object, other.m_object);
        std::swap(m_lifetime, other.m_lifetime);
    }

    T* m_object = nullptr;
    Lifetime* m_lifetime = nullptr;
};

template <class T, class... Arguments>
Ref<T> MakeRef(Arguments&&... arguments) {
    return new T(std::forward<Arguments>(arguments)...);
}

/// Another interface of a hand-counted object. It is borrowed: valid while the object lives, and
/// never to be released.
template <class Interface>
HRESULT Borrow(IUnknown* object, Interface*& result) {
    result = nullptr;
    return object->QueryInterface(__uuidof(Interface), reinterpret_cast<void**>(&result));
}

/// The same for an interface that may be missing: null then.
template <class Interface>
Interface* Borrow(IUnknown* object) {
    Interface* result = nullptr;
    return object && SUCCEEDED(Borrow(object, result)) ? result : nullptr;
}

} // namespace tessaly
