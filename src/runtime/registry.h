#pragma once

#include "runtime/handle.h"

#include <cstdint>
#include <string>

namespace tessaly {

// Each of these is true on success, and refuses an empty subkey.
bool RegistryKeyExists(HKEY root);
bool WriteRegistryString(HKEY root, const std::string& subkey, const std::string& name,
                         const std::string& text);
bool WriteRegistryDword(HKEY root, const std::string& subkey, const std::string& name, uint32_t number);
/// An empty name reads the default value. `text` stays as it was when the key is missing, and is
/// emptied when the value is missing or longer than 255 bytes.
bool ReadRegistryString(HKEY root, const std::string& subkey, const std::string& name, std::string& text);
bool ReadRegistryDword(HKEY root, const std::string& subkey, const std::string& name, uint32_t& number);

/// A text given directly, or as a string resource of a module.
class SettingText {
public:
    SettingText(const char* text) : m_text(text) {}
    SettingText(HMODULE module, UINT resourceId);

    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};

/// A product's settings under HKEY_CURRENT_USER. An empty `subkey` means the full key itself.
class CXRegSettings {
public:
    CXRegSettings() { RebuildFullKey(); }

    /// These two rebuild the full key, and refuse more than 255 and 20 characters.
    bool SetProductKey(const SettingText& key);
    bool SetVersion(const SettingText& version);
    void SetFullKey(const std::string& key) { m_fullKey = key; }
    const std::string& GetProductKey() const { return m_productKey; }
    const std::string& GetVersion() const { return m_version; }
    const std::string& GetFullKey() const { return m_fullKey; }

    bool ReadString(const std::string& subkey, const SettingText& name, std::string& text) const;
    bool ReadDword(const std::string& subkey, const SettingText& name, uint32_t& number) const;
    bool WriteString(const std::string& subkey, const SettingText& name, const std::string& text) const;
    bool WriteDword(const std::string& subkey, const SettingText& name, uint32_t number) const;
    /// For reading; empty on failure.
    UniqueKey OpenSubkey(const std::string& subkey) const;

private:
    bool SetKeyPart(std::string& part, const SettingText& text, size_t longest);
    void RebuildFullKey() { m_fullKey = m_productKey + '\\' + m_version; }
    std::string KeyOf(const std::string& subkey) const;

    HKEY m_root = HKEY_CURRENT_USER;
    std::string m_version = "1.0";
    std::string m_productKey = "Software\\Orvane Systems\\Orvane DLT Writer";
    std::string m_fullKey;
};

} // namespace tessaly
