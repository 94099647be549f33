#pragma once

#include "runtime/com/interface_table.h"
#include "runtime/handle.h"
#include "tessaly/class_ids.h"
#include "tessaly/components/class_ids.h"

#include <mutex>
#include <string>

namespace tessaly {

/// Creates objects of one class without relying on its registration. The library is loaded on first
/// use and kept until the loader ends.
class CXComponentLoader {
public:
    CXComponentLoader(const CLSID& classId, const char* libraryName)
        : m_classId(classId), m_libraryName(libraryName) {}

    /// `folder` ends in a backslash. E_INVALID_STATE while the library is loaded.
    HRESULT Bind(const std::string& folder);
    /// Loads the library from `path`, or else from the class's registered server path.
    HRESULT Load(const std::string& path);
    /// E_NOINTERFACE when the library cannot be loaded; the logs then name it.
    HRESULT CreateInstance(REFIID iid, void** object);

    const CLSID& ClassId() const { return m_classId; }
    const char* LibraryName() const { return m_libraryName; }
    bool IsLoaded();
    /// Whether the loaded library, other than this module, says that objects of its own still live.
    bool IsInUse();
    /// Of the loaded library; empty when it has none.
    const std::string& FileVersion() const { return m_fileVersion; }

private:
    const CLSID& m_classId;
    const char* m_libraryName;
    std::recursive_mutex m_lock;
    std::string m_fullPath;
    std::string m_fileVersion;
    UniqueLibrary m_library;
    decltype(&DllGetClassObject) m_getClassObject = nullptr;
    decltype(&DllCanUnloadNow) m_canUnloadNow = nullptr;
};

void BindComponentLoaders(const std::string& folder);
/// Whether a host still holds objects of a loaded sibling component, whose code must stay loaded.
bool ComponentsInUse();

/// An object of a sibling component's class, or of one of the module's own.
HRESULT CreateComponent(const CLSID& classId, REFIID iid, void** object);
/// The file name of the class's library while that is not loaded, as after a failed try; else null.
const char* MissingLibrary(const CLSID& classId);

template <class Interface>
HRESULT CreateComponent(const CLSID& classId, ComPtr<Interface>& object) {
    return CreateComponent(classId, __uuidof(Interface),
                           reinterpret_cast<void**>(object.ReleaseAndGetAddressOf()));
}

} // namespace tessaly
