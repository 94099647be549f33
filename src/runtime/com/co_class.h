#pragma once

#include "runtime/com/interface_table.h"
#include "runtime/com/module_lock.h"
#include "runtime/error.h"

#include <atomic>
#include <memory>
#include <tuple>

namespace tessaly {

/// Counting and aggregation, which are the same for every co-class.
class CoClassBase {
public:
    CoClassBase() = default;
    CoClassBase(const CoClassBase&) = delete;
    CoClassBase& operator=(const CoClassBase&) = delete;
    virtual ~CoClassBase() = default;

    /// Hands a new object over to its first reference, inside `outer` if that is given.
    static HRESULT Publish(std::unique_ptr<CoClassBase> object, IUnknown* outer, REFIID iid, void** result);

protected:
    /// The outer object when aggregated, else the object's own `IUnknown`.
    IUnknown& Controller() { return m_outer ? *m_outer : m_inner; }

    virtual void* FindInterface(REFIID iid) = 0;

private:
    class InnerUnknown final : public IUnknown {
    public:
        explicit InnerUnknown(CoClassBase& object) : m_object(object) {}
        HRESULT QueryInterface(REFIID iid, void** result) override;
        ULONG AddRef() override;
        ULONG Release() override;

    private:
        CoClassBase& m_object;
        std::atomic<ULONG> m_references = 0;
    };

    InnerUnknown m_inner{*this};
    IUnknown* m_outer = nullptr;
    ModuleLock m_moduleLock;
};

/// The base of the published classes, which follow COM. `IUnknown` is the first of `Interfaces`.
template <class... Interfaces>
class CoClass : public Interfaces..., public CoClassBase {
public:
    HRESULT QueryInterface(REFIID iid, void** result) override {
        return Controller().QueryInterface(iid, result);
    }
    ULONG AddRef() override { return Controller().AddRef(); }
    ULONG Release() override { return Controller().Release(); }

protected:
    /// Overridden to add facets.
    void* FindInterface(REFIID iid) override {
        using First = std::tuple_element_t<0, std::tuple<Interfaces...>>;
        return iid == __uuidof(IUnknown) ? static_cast<First*>(this)
                                         : FindAmong(iid, static_cast<Interfaces*>(this)...);
    }
};

template <class Class>
std::unique_ptr<CoClassBase> MakeCoClass() {
    return std::make_unique<Class>();
}

} // namespace tessaly
