#include "sim/components/stand_in.h"

#include "sim/components/observer.h"

#include <cstdarg>
#include <cstdio>

namespace tessaly::sim {
namespace {

HMODULE library = nullptr;
std::atomic<long> locks = 0;
std::atomic<CallObserver*> observer = nullptr;

class Factory final : public StandIn<IClassFactory> {
public:
    // The entry is held by reference, so the array behind StandInClasses must outlive the factory.
    explicit Factory(const StandInClass& served) : m_served(served) {}

    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        return outer ? CLASS_E_NOAGGREGATION : m_served.create(iid, object);
    }

    HRESULT LockServer(BOOL lock) override {
        locks += lock ? 1 : -1;
        return S_OK;
    }

private:
    const StandInClass& m_served;
};

} // namespace

LibraryLock::LibraryLock() {
    ++locks;
}

LibraryLock::~LibraryLock() {
    --locks;
}

HRESULT Called(const char* format, ...) {
    // One load into a local, so that the pointer tested is the pointer called even if ObserveCalls
    // changes it meanwhile.
    CallObserver* const listener = observer;
    if (!listener)
        return S_OK;
    char call[2048];
    va_list arguments;
    va_start(arguments, format);
    // A longer call text is cut to 2047 characters.
    std::vsnprintf(call, sizeof call, format, arguments);
    va_end(arguments);
    return listener->OnCall(call);
}

std::string LibraryFolder() {
    std::string path(MAX_PATH, '\0');
    GetModuleFileNameA(library, path.data(), MAX_PATH);
    // Without a backslash rfind gives npos, and npos + 1 is 0, so the folder is then empty.
    return path.substr(0, path.rfind('\\') + 1);
}

} // namespace tessaly::sim

using namespace tessaly::sim;

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD /*reason*/, void* /*reserved*/) {
    library = module;
    return TRUE;
}

STDAPI DllCanUnloadNow() {
    return locks == 0 ? S_OK : S_FALSE;
}

STDAPI DllGetClassObject(REFCLSID classId, REFIID iid, void** object) {
    for (const StandInClass& served : StandInClasses()) {
        if (served.id == classId)
            return MakeComObject<Factory>(served)->QueryInterface(iid, object);
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

extern "C" void ObserveCalls(CallObserver* listener) {
    observer = listener;
}
