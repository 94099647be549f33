#include "model/images/set_description.h"

#include "runtime/text.h"

#include <array>
#include <charconv>
#include <map>
#include <optional>

namespace tessaly {
namespace {

constexpr char kSetSection[] = "OrvaneMultipleFile";
constexpr char kTotalFilesKey[] = "TOTALFILE";
constexpr char kSegmentSection[] = "OrvaneADPTYSegmentFile";

std::string_view Trim(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r";
    text.remove_prefix(std::min(text.find_first_not_of(kBlanks), text.size()));
    return text.substr(0, text.find_last_not_of(kBlanks) + 1);
}

std::string_view Unquote(std::string_view text) {
    const bool quoted = text.size() >= 2 && text.front() == '"' && text.back() == '"';
    return quoted ? text.substr(1, text.size() - 2) : text;
}

template <class Char>
std::basic_string<Char> UpperCase(std::basic_string_view<Char> text) {
    std::basic_string<Char> upper(text);
    for (Char& letter : upper)
        letter = letter >= 'a' && letter <= 'z' ? static_cast<Char>(letter - 'a' + 'A') : letter;
    return upper;
}

/// Reads as Windows reads a private profile: names ignore case, and the first of two entries holds.
class IniFile {
public:
    explicit IniFile(ByteView file) {
        const std::string text = file.Text(0, file.Size());
        Section* section = nullptr;
        for (size_t start = 0, end = 0; start < text.size(); start = end + 1) {
            end = std::min(text.find('\n', start), text.size());
            const std::string_view line = Trim(std::string_view(text).substr(start, end - start));
            if (line.starts_with('['))
                section = &m_sections[UpperCase(Trim(line.substr(1, line.find(']') - 1)))];
            else if (const size_t equals = line.find('='); section && equals != std::string_view::npos)
                section->emplace(UpperCase(Trim(line.substr(0, equals))),
                                 Unquote(Trim(line.substr(equals + 1))));
        }
    }

    /// An empty value counts as a missing one.
    std::optional<std::string> Text(std::string_view section, std::string_view key) const {
        const auto entries = m_sections.find(UpperCase(section));
        if (entries == m_sections.end())
            return std::nullopt;
        const auto entry = entries->second.find(UpperCase(key));
        if (entry == entries->second.end() || entry->second.empty())
            return std::nullopt;
        return entry->second;
    }

    /// The value's leading decimal number; 0 when it has none.
    std::optional<int64_t> Number(std::string_view section, std::string_view key) const {
        const auto text = Text(section, key);
        if (!text)
            return std::nullopt;
        int64_t number = 0;
        std::from_chars(text->data(), text->data() + text->size(), number);
        return number;
    }

    uint32_t Count(std::string_view section, std::string_view key) const {
        return static_cast<uint32_t>(std::clamp<int64_t>(Number(section, key).value_or(0), 0, INT32_MAX));
    }

private:
    using Section = std::map<std::string, std::string>;

    std::map<std::string, Section> m_sections;
};

std::string NameKey(uint32_t part) {
    return Format("FILE_%03u_NAME", part);
}

std::string SizeKey(uint32_t part) {
    return Format("FILE_%03u_SIZE", part);
}

/// A structure in a private profile: its bytes in hexadecimal, then their sum.
std::string ProfileStructure(uint64_t value) {
    std::array<uint8_t, sizeof value> bytes = {};
    StoreLe64(bytes, 0, value);
    std::string text;
    uint8_t sum = 0;
    for (const uint8_t byte : bytes) {
        text += Format("%02X", byte);
        sum = static_cast<uint8_t>(sum + byte);
    }
    return text + Format("%02X", sum);
}

bool IsDeviceName(std::wstring_view name) {
    const std::wstring stem = UpperCase(name.substr(0, name.find_first_of(L". ")));
    const bool isPort = stem.size() == 4 && (stem.starts_with(L"COM") || stem.starts_with(L"LPT")) &&
                        stem.back() >= L'1' && stem.back() <= L'9';
    return isPort || stem == L"CON" || stem == L"PRN" || stem == L"AUX" || stem == L"NUL";
}

} // namespace

SetDescription DecodeSetDescription(ByteView file) {
    const IniFile ini(file);
    SetDescription description{.totalFiles = ini.Count(kSetSection, kTotalFilesKey)};
    for (uint32_t part = 0; part < std::max(description.totalFiles, 1u); ++part) {
        const auto name = ini.Text(kSetSection, NameKey(part));
        if (!name)
            break;
        description.parts.push_back({*name, ini.Text(kSetSection, SizeKey(part)).value_or("0")});
    }
    return description;
}

std::string EncodeSetDescription(std::span<const DescribedPart> parts) {
    std::string text = Format("[%s]\r\n%s=%zu\r\n", kSetSection, kTotalFilesKey, parts.size());
    for (uint32_t index = 0; index < parts.size(); ++index) {
        const DescribedPart& part = parts[index];
        // Without quotes a reader would drop the blanks around a name.
        text += NameKey(index) + '=' + (Trim(part.name) == part.name ? part.name : '"' + part.name + '"') +
                "\r\n";
        if (!part.size.empty()) {
            text += SizeKey(index) + '=' + part.size + "\r\n";
            text += Format("FILE_%03u_TIME=%s\r\n", index, ProfileStructure(part.written).c_str());
        }
    }
    return text;
}

bool IsPlainFileName(std::wstring_view name) {
    return name.find_first_not_of(L". ") != std::wstring_view::npos &&
           name.find_first_of(L"\\/:*?\"<>|") == std::wstring_view::npos &&
           std::ranges::none_of(name, [](wchar_t letter) { return letter < L' '; }) && !IsDeviceName(name);
}

std::vector<ImageSegment> DecodeSegmentFile(ByteView file) {
    const IniFile ini(file);
    const uint32_t total = ini.Count(kSegmentSection, "TOTALSEGMENT");
    std::vector<ImageSegment> segments;
    for (uint32_t index = 0; index < total; ++index) {
        const std::string section = Format("SEGMENT_%03u", index);
        const auto start = ini.Number(section, "STARTLBA");
        const auto end = ini.Number(section, "ENDLBA");
        const auto type = ini.Number(section, "ADP_TY");
        if (!start || !end || !type)
            break;
        segments.push_back(
            {static_cast<uint32_t>(*start), static_cast<uint32_t>(*end), static_cast<uint32_t>(*type)});
    }
    return segments;
}

} // namespace tessaly
