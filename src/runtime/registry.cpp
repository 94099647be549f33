#include "runtime/registry.h"

#include "runtime/text.h"

namespace tessaly {
namespace {

constexpr size_t kLongestText = 255;
constexpr size_t kLongestVersion = 20;

UniqueKey OpenKey(HKEY root, const std::string& subkey, REGSAM access = KEY_READ) {
    HKEY key = nullptr;
    return UniqueKey(RegOpenKeyExA(root, subkey.c_str(), 0, access, &key) == ERROR_SUCCESS ? key : nullptr);
}

bool WriteValue(HKEY root, const std::string& subkey, const std::string& name, DWORD type, const void* data,
                size_t size) {
    HKEY created = nullptr;
    if (subkey.empty() || name.empty() ||
        RegCreateKeyExA(root, subkey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &created, nullptr) !=
            ERROR_SUCCESS)
        return false;
    const UniqueKey key(created);
    return RegSetValueExA(key.get(), name.c_str(), 0, type, static_cast<const BYTE*>(data),
                          static_cast<DWORD>(size)) == ERROR_SUCCESS;
}

} // namespace

bool RegistryKeyExists(HKEY root) {
    return OpenKey(root, "", KEY_ENUMERATE_SUB_KEYS) != nullptr;
}

bool WriteRegistryString(HKEY root, const std::string& subkey, const std::string& name,
                         const std::string& text) {
    return WriteValue(root, subkey, name, REG_SZ, text.c_str(), text.size());
}

bool WriteRegistryDword(HKEY root, const std::string& subkey, const std::string& name, uint32_t number) {
    return WriteValue(root, subkey, name, REG_DWORD, &number, sizeof number);
}

bool ReadRegistryString(HKEY root, const std::string& subkey, const std::string& name, std::string& text) {
    const UniqueKey key = subkey.empty() ? nullptr : OpenKey(root, subkey);
    if (!key)
        return false;
    char value[kLongestText] = {};
    DWORD size = sizeof value;
    const bool found = RegQueryValueExA(key.get(), name.c_str(), nullptr, nullptr,
                                        reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS;
    text = found ? FieldText(value) : "";
    return found;
}

bool ReadRegistryDword(HKEY root, const std::string& subkey, const std::string& name, uint32_t& number) {
    uint32_t value = 0;
    DWORD size = sizeof value;
    if (subkey.empty() || name.empty() ||
        RegGetValueA(root, subkey.c_str(), name.c_str(), RRF_RT_DWORD, nullptr, &value, &size) !=
            ERROR_SUCCESS)
        return false;
    number = value;
    return true;
}

SettingText::SettingText(HMODULE module, UINT resourceId) {
    char text[kLongestText + 1] = {};
    LoadStringA(module, resourceId, text, sizeof text);
    m_text = text;
}

bool CXRegSettings::SetProductKey(const SettingText& key) {
    return SetKeyPart(m_productKey, key, kLongestText);
}

bool CXRegSettings::SetVersion(const SettingText& version) {
    return SetKeyPart(m_version, version, kLongestVersion);
}

bool CXRegSettings::ReadString(const std::string& subkey, const SettingText& name, std::string& text) const {
    return ReadRegistryString(m_root, KeyOf(subkey), name.Text(), text);
}

bool CXRegSettings::ReadDword(const std::string& subkey, const SettingText& name, uint32_t& number) const {
    return ReadRegistryDword(m_root, KeyOf(subkey), name.Text(), number);
}

bool CXRegSettings::WriteString(const std::string& subkey, const SettingText& name,
                                const std::string& text) const {
    return WriteRegistryString(m_root, KeyOf(subkey), name.Text(), text);
}

bool CXRegSettings::WriteDword(const std::string& subkey, const SettingText& name, uint32_t number) const {
    return WriteRegistryDword(m_root, KeyOf(subkey), name.Text(), number);
}

UniqueKey CXRegSettings::OpenSubkey(const std::string& subkey) const {
    return OpenKey(m_root, KeyOf(subkey));
}

bool CXRegSettings::SetKeyPart(std::string& part, const SettingText& text, size_t longest) {
    if (text.Text().size() > longest)
        return false;
    part = text.Text();
    RebuildFullKey();
    return true;
}

std::string CXRegSettings::KeyOf(const std::string& subkey) const {
    return subkey.empty() ? m_fullKey : m_fullKey + '\\' + subkey;
}

} // namespace tessaly
