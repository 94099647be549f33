#pragma once

#include "runtime/com/co_class.h"

namespace tessaly {

/// One row of the object map: a published class and its factory. It lives as long as the module.
class ClassFactory final : public IClassFactory {
public:
    using Maker = std::unique_ptr<CoClassBase> (*)();

    constexpr ClassFactory(const CLSID& classId, const char* className, bool isProgrammable, Maker make)
        : id(classId), name(className), programmable(isProgrammable), m_make(make) {}

    HRESULT QueryInterface(REFIID iid, void** result) override;
    /// A reference on a factory is a lock on the module.
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** result) override;
    HRESULT LockServer(BOOL lock) override;

    const CLSID& id;
    const char* const name;
    const bool programmable;

private:
    Maker m_make;
};

} // namespace tessaly
