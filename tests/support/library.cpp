/*
 * Loads the module and its components straight from their files, makes objects through their
 * exports, and records the calls that components report. Library owns one loaded DLL. CallJournal
 * loads a set of them and installs itself as their observer, so that OnCall can note each call and
 * choose its result. Failures to load or to find an export are thrown.
 */
#include "support/library.h"

#include <algorithm>
#include <sstream>

namespace tessaly::test {

std::string BinFolder() {
    std::string path(MAX_PATH, '\0');
    GetModuleFileNameA(nullptr, path.data(), MAX_PATH);
    // Keeps the trailing backslash, so a file name can be appended directly.
    return path.substr(0, path.rfind('\\') + 1);
}

void Require(HRESULT result, const char* file, int line) {
    if (SUCCEEDED(result))
        return;
    std::ostringstream message;
    // The line number is written before std::hex takes effect; E_FAIL reads as 0x80004005.
    message << file << ':' << line << ": failed with 0x" << std::hex << result;
    throw std::runtime_error(message.str());
}

Library::Library(const std::string& path) : m_handle(LoadLibraryA(path.c_str())) {
    if (!m_handle)
        throw std::runtime_error("cannot load " + path);
}

Library::~Library() {
    if (m_handle)
        FreeLibrary(m_handle);
}

bool Library::FreeIfUnused() {
    if (CanUnloadNow() != S_OK)
        return false;
    // Clearing the handle keeps the destructor from freeing the DLL a second time.
    FreeLibrary(std::exchange(m_handle, nullptr));
    return true;
}

// Asks the DLL's own class factory, so the class need not be registered.
HRESULT Library::CreateInstance(const CLSID& classId, IUnknown* outer, REFIID iid, void** object) const {
    ComPtr<IClassFactory> factory;
    const HRESULT result = Export<decltype(&DllGetClassObject)>("DllGetClassObject")(
        classId, __uuidof(IClassFactory), reinterpret_cast<void**>(factory.GetAddressOf()));
    return FAILED(result) ? result : factory->CreateInstance(outer, iid, object);
}

void* Library::FindExport(const char* name) const {
    if (const FARPROC address = GetProcAddress(m_handle, name))
        return reinterpret_cast<void*>(address);
    throw std::runtime_error(std::string("no export ") + name);
}

Installation::Installation(std::initializer_list<const char*> components) {
    Write("Tessaly.dll", LoadFile(BinFolder() + "Tessaly.dll"));
    for (const char* name : components)
        Write(name, LoadFile(BinFolder() + name));
}

CallJournal::CallJournal(std::initializer_list<const char*> components, const std::string& folder) {
    for (const char* name : components)
        m_libraries.push_back(std::make_unique<Library>((std::filesystem::path(folder) / name).string()));
    // Comes after all the loading: if a load throws, no DLL has been given a pointer to this
    // unfinished object.
    Observe(this);
}

// Members are destroyed after this body, so the libraries are still loaded when the observer is
// taken away.
CallJournal::~CallJournal() {
    Observe(nullptr);
}

std::vector<std::string> CallJournal::Calls() const {
    const std::scoped_lock lock(m_lock);
    return m_calls;
}

// Drops the planned failure too, so FailCall and FailCalls have to come after it.
void CallJournal::Clear() {
    const std::scoped_lock lock(m_lock);
    m_calls.clear();
    m_verdict = nullptr;
}

// `index` counts from 0 since the last Clear: after three recorded calls, 3 is the next one. A new
// plan replaces the one before, whether made here or by FailCalls.
void CallJournal::FailCall(size_t index, HRESULT result) {
    m_verdict = [=](size_t at, std::string_view) { return at == index ? result : S_OK; };
}

void CallJournal::FailCalls(const std::string& prefix, HRESULT result) {
    m_verdict = [=](size_t, std::string_view call) { return call.starts_with(prefix) ? result : S_OK; };
}

bool CallJournal::AllReleased() const {
    return std::ranges::all_of(m_libraries,
                               [](const auto& library) { return library->CanUnloadNow() == S_OK; });
}

HRESULT CallJournal::OnCall(const char* call) {
    const std::scoped_lock lock(m_lock);
    // Recorded before the verdict, so failed calls are listed as well and the call's own index is
    // the size less one.
    m_calls.emplace_back(call);
    return m_verdict ? m_verdict(m_calls.size() - 1, call) : S_OK;
}

void CallJournal::Observe(sim::CallObserver* observer) const {
    for (const auto& library : m_libraries)
        library->Export<sim::ObserveFunction>(sim::kObserveExport)(observer);
}

} // namespace tessaly::test
