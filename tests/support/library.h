#pragma once

#include "sim/components/observer.h"
#include "support/test_data.h"
#include "tessaly/class_ids.h"
#include "tessaly/host/com_object.h"

#include <functional>
#include <mutex>
#include <stdexcept>

namespace tessaly::test {

using host::ComPtr;

/// The folder of the test program, with Tessaly.dll and the stand-ins; it ends in a backslash.
std::string BinFolder();

/// For set-up steps that must succeed: throws, which fails the test, when one does not.
void Require(HRESULT result, const char* file = __builtin_FILE(), int line = __builtin_LINE());

/// Another interface of a hand-counted object; throws when it has none.
template <class Interface>
Interface* As(IUnknown* object) {
    void* found = nullptr;
    Require(object->QueryInterface(__uuidof(Interface), &found));
    return static_cast<Interface*>(found);
}

/// The same for an object that follows COM.
template <class Interface, class Object>
ComPtr<Interface> As(const ComPtr<Object>& object) {
    ComPtr<Interface> found;
    Require(object->QueryInterface(__uuidof(Interface), reinterpret_cast<void**>(found.GetAddressOf())));
    return found;
}

/// A COM library, loaded as a host loads it without registration.
class Library {
public:
    explicit Library(const std::string& path = BinFolder() + "Tessaly.dll");
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    ~Library();

    HRESULT CreateInstance(const CLSID& classId, IUnknown* outer, REFIID iid, void** object) const;
    HRESULT CanUnloadNow() const { return Export<HRESULT (*)()>("DllCanUnloadNow")(); }
    /// What COM does for an idle host: frees the library when it says it may go. True when it did.
    bool FreeIfUnused();

    template <class Interface>
    ComPtr<Interface> Create(const CLSID& classId) const {
        ComPtr<Interface> object;
        Require(CreateInstance(classId, nullptr, __uuidof(Interface),
                               reinterpret_cast<void**>(object.GetAddressOf())));
        return object;
    }

    template <class Function>
    Function Export(const char* name) const {
        return reinterpret_cast<Function>(FindExport(name));
    }

private:
    void* FindExport(const char* name) const;

    HMODULE m_handle;
};

/// A copy of Tessaly.dll in a folder of its own, for a test that puts files beside the module or
/// wants only some components there. Load `ModulePath()` once the files are in place.
class Installation : public TempFolder {
public:
    explicit Installation(std::initializer_list<const char*> components = {});
    std::string ModulePath() const { return Path("Tessaly.dll"); }
};

/// Records the calls that reach some stand-in components, in order, and can fail them.
class CallJournal final : sim::CallObserver {
public:
    explicit CallJournal(std::initializer_list<const char*> components,
                         const std::string& folder = BinFolder());
    ~CallJournal();

    std::vector<std::string> Calls() const;
    void Clear();
    /// Fails the call with this index in `Calls()`, or every call that starts with `prefix`.
    void FailCall(size_t index, HRESULT result);
    void FailCalls(const std::string& prefix, HRESULT result);
    /// Whether no object of these components is left.
    bool AllReleased() const;

private:
    HRESULT OnCall(const char* call) override;
    void Observe(sim::CallObserver* observer) const;

    std::vector<std::unique_ptr<Library>> m_libraries;
    mutable std::mutex m_lock;
    std::vector<std::string> m_calls;
    std::function<HRESULT(size_t index, std::string_view call)> m_verdict;
};

} // namespace tessaly::test
