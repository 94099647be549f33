#include "runtime/com/registration.h"

#include "runtime/handle.h"
#include "runtime/text.h"
#include "tessaly/class_ids.h"

#include <oleauto.h>
#include <vector>

namespace tessaly {
namespace {

constexpr WORD kTypeLibraryMajor = 1;
constexpr WORD kTypeLibraryMinor = 0;

/// Everything but the module's path is ASCII.
std::wstring Wide(std::string_view text) {
    return {text.begin(), text.end()};
}

struct ClassKeys {
    explicit ClassKeys(const ClassFactory& entry)
        : id(Wide(GuidText(entry.id))), progId(L"Tessaly." + Wide(entry.name)),
          versionedProgId(progId + L".1"), classKey(L"CLSID\\" + id) {}

    std::wstring id;
    std::wstring progId;
    std::wstring versionedProgId;
    std::wstring classKey;
};

struct RegistryValue {
    std::wstring key;
    std::wstring text;
    const wchar_t* name = nullptr;
};

std::vector<RegistryValue> RegistryValues(const ClassFactory& entry, const std::wstring& modulePath) {
    const ClassKeys keys(entry);
    const std::wstring description = Wide(entry.name) + L" Class";
    std::vector<RegistryValue> values = {
        {keys.versionedProgId, description},
        {keys.versionedProgId + L"\\CLSID", keys.id},
        {keys.progId, description},
        {keys.progId + L"\\CLSID", keys.id},
        {keys.progId + L"\\CurVer", keys.versionedProgId},
        {keys.classKey, description},
        {keys.classKey + L"\\ProgID", keys.versionedProgId},
        {keys.classKey + L"\\VersionIndependentProgID", keys.progId},
        {keys.classKey + L"\\InprocServer32", modulePath},
        {keys.classKey + L"\\InprocServer32", L"Both", L"ThreadingModel"},
        {keys.classKey + L"\\TypeLib", Wide(GuidText(LIBID_TESSALYLib))},
    };
    if (entry.programmable)
        values.push_back({keys.classKey + L"\\Programmable"});
    return values;
}

HRESULT WriteValue(const RegistryValue& value) {
    HKEY created = nullptr;
    LSTATUS status = RegCreateKeyExW(HKEY_CLASSES_ROOT, value.key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                                     &created, nullptr);
    const UniqueKey key(created);
    if (status == ERROR_SUCCESS && !value.text.empty()) {
        const auto size = static_cast<DWORD>((value.text.size() + 1) * sizeof(wchar_t));
        status = RegSetValueExW(key.get(), value.name, 0, REG_SZ,
                                reinterpret_cast<const BYTE*>(value.text.c_str()), size);
    }
    return HRESULT_FROM_WIN32(status);
}

HRESULT RemoveKey(const std::wstring& key) {
    const LSTATUS status = RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str());
    return status == ERROR_FILE_NOT_FOUND ? S_OK : HRESULT_FROM_WIN32(status);
}

} // namespace

std::string GuidText(const GUID& guid) {
    const auto& tail = guid.Data4;
    return Format("{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", static_cast<unsigned>(guid.Data1),
                  guid.Data2, guid.Data3, tail[0], tail[1], tail[2], tail[3], tail[4], tail[5], tail[6],
                  tail[7]);
}

HRESULT RegisterServer(HMODULE module, std::span<const ClassFactory> classes) {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    if (length == 0 || length == MAX_PATH)
        return Fail(HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE));

    for (const ClassFactory& entry : classes) {
        for (const RegistryValue& value : RegistryValues(entry, path))
            RETURN_IF_FAILED(WriteValue(value));
    }
    ComPtr<ITypeLib> library;
    RETURN_IF_FAILED(LoadTypeLibEx(path, REGKIND_NONE, library.GetAddressOf()));
    return Record(RegisterTypeLib(library.Get(), path, nullptr));
}

HRESULT UnregisterServer(std::span<const ClassFactory> classes) {
    for (const ClassFactory& entry : classes) {
        const ClassKeys keys(entry);
        for (const std::wstring& key : {keys.versionedProgId, keys.progId, keys.classKey})
            RETURN_IF_FAILED(RemoveKey(key));
    }
    BSTR path = nullptr;
    if (FAILED(QueryPathOfRegTypeLib(LIBID_TESSALYLib, kTypeLibraryMajor, kTypeLibraryMinor, LOCALE_NEUTRAL,
                                     &path)))
        return S_OK;
    SysFreeString(path);
    return Record(
        UnRegisterTypeLib(LIBID_TESSALYLib, kTypeLibraryMajor, kTypeLibraryMinor, LOCALE_NEUTRAL, SYS_WIN64));
}

} // namespace tessaly
