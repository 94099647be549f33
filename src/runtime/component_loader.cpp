#include "runtime/component_loader.h"

#include "runtime/com/registration.h"
#include "runtime/component_versions.h"
#include "runtime/error.h"
#include "runtime/log.h"
#include "runtime/module.h"
#include "runtime/text.h"

#include <algorithm>

namespace tessaly {
namespace {

// clang-format off
CXComponentLoader loaders[] = {
    {CLSID_DvdParser, "titlescope.dll"},
    {CLSID_DvdParser2, "titlescope.dll"},
    {CLSID_DvdEngine, "vobsmith.dll"},
    {CLSID_TextRenderer, "glyphcast.dll"},
    {CLSID_VideoAuthoring1, "drivelane.dll"},
    {CLSID_VideoAuthoring2, "drivelane.dll"},
    {CLSID_VideoAuthoring3, "drivelane.dll"},
    {CLSID_VideoAuthoring4, "drivelane.dll"},
    {CLSID_LogUtility, "tracewell.dll"},
    {CLSID_QuirkTable, "quirkbook.dll"},
    {CLSID_OVXBurnCom, "tessaly.dll"},
    {CLSID_UdfReader1, "volscan.dll"},
    {CLSID_UdfReader2, "volscan.dll"},
    {CLSID_UdfWriter1, "volforge.dll"},
    {CLSID_UdfWriter2, "volforge.dll"},
    {CLSID_DataDiscBuilder, "fstacker.dll"},
    {CLSID_JpegDecoder, "pixdecode.dll"},
    {CLSID_DvdAudioAuthor, "chorusmill.dll"},
    {CLSID_ImageBurner, "imagepour.dll"},
    {CLSID_OVXDiscManager, "Tessaly.dll"},
    {CLSID_OVXAudioCDManager, "Tessaly.dll"},
};
// clang-format on

HRESULT RegisteredServerPath(const CLSID& classId, std::string& path) {
    const std::string key = "CLSID\\" + GuidText(classId) + "\\InprocServer32";
    char value[512] = {};
    DWORD size = sizeof value;
    if (RegGetValueA(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value, &size) !=
        ERROR_SUCCESS)
        return E_FAIL;
    path = FieldText(value);
    return S_OK;
}

UniqueLibrary LoadFrom(const std::string& path) {
    return UniqueLibrary(path.empty() ? nullptr : LoadLibraryA(path.c_str()));
}

} // namespace

HRESULT CXComponentLoader::Bind(const std::string& folder) {
    const std::scoped_lock lock(m_lock);
    if (m_library)
        return Fail(E_INVALID_STATE);
    m_fullPath = folder + m_libraryName;
    return S_OK;
}

HRESULT CXComponentLoader::Load(const std::string& path) {
    const std::scoped_lock lock(m_lock);
    if (m_library)
        return Fail(E_INVALID_STATE);

    std::string loadedFrom = path;
    UniqueLibrary library = LoadFrom(loadedFrom);
    if (!library) {
        RETURN_IF_FAILED(RegisteredServerPath(m_classId, loadedFrom));
        library = LoadFrom(loadedFrom);
    }
    auto* canUnload =
        library ? reinterpret_cast<void*>(GetProcAddress(library.get(), "DllCanUnloadNow")) : nullptr;
    auto* entry =
        canUnload ? reinterpret_cast<void*>(GetProcAddress(library.get(), "DllGetClassObject")) : nullptr;
    if (!entry)
        return Fail(E_INVALID_STATE);

    m_library = std::move(library);
    m_getClassObject = reinterpret_cast<decltype(m_getClassObject)>(entry);
    m_canUnloadNow = reinterpret_cast<decltype(m_canUnloadNow)>(canUnload);
    if (const auto version = ReadFileVersion(loadedFrom))
        m_fileVersion = version->number;
    return S_OK;
}

HRESULT CXComponentLoader::CreateInstance(REFIID iid, void** object) {
    {
        const std::scoped_lock lock(m_lock);
        if (!m_library && FAILED(Load(m_fullPath))) {
            Log({.share = Share::LogError, .source = ".\\CXComponentLoader"},
                "Component %s (%s) cannot be loaded: it is not at %s, and its registration names no library "
                "that loads",
                m_libraryName, GuidText(m_classId).c_str(), m_fullPath.c_str());
            return Fail(E_NOINTERFACE);
        }
    }
    ComPtr<IClassFactory> factory;
    RETURN_IF_FAILED(m_getClassObject(m_classId, __uuidof(IClassFactory),
                                      reinterpret_cast<void**>(factory.GetAddressOf())));
    return Record(factory->CreateInstance(nullptr, iid, object));
}

bool CXComponentLoader::IsLoaded() {
    const std::scoped_lock lock(m_lock);
    return m_library != nullptr;
}

bool CXComponentLoader::IsInUse() {
    const std::scoped_lock lock(m_lock);
    // This module's own answer is the one being given.
    return m_library && m_library.get() != Module().handle && m_canUnloadNow() != S_OK;
}

void BindComponentLoaders(const std::string& folder) {
    for (CXComponentLoader& loader : loaders)
        loader.Bind(folder);
}

bool ComponentsInUse() {
    return std::ranges::any_of(loaders, &CXComponentLoader::IsInUse);
}

HRESULT CreateComponent(const CLSID& classId, REFIID iid, void** object) {
    for (CXComponentLoader& loader : loaders) {
        if (loader.ClassId() == classId)
            return loader.CreateInstance(iid, object);
    }
    return Fail(CLASS_E_CLASSNOTAVAILABLE);
}

const char* MissingLibrary(const CLSID& classId) {
    for (CXComponentLoader& loader : loaders) {
        if (loader.ClassId() == classId)
            return loader.IsLoaded() ? nullptr : loader.LibraryName();
    }
    return nullptr;
}

} // namespace tessaly
