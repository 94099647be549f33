/*
 * Finds out which Windows is running and words it as text. QueryWindowsVersion fills a
 * WindowsVersion, and DescribeWindows turns that into a line by joining a family name, an edition
 * and a build. Where the system gives no product type, the edition comes from the registry
 * instead. GetWindowsVersion stands apart and answers from the packed value of GetVersion alone.
 */
#include "runtime/windows_version.h"

#include "runtime/error.h"
#include "runtime/handle.h"
#include "runtime/text.h"

namespace tessaly {
namespace {

bool Is(const OSVERSIONINFOEXA& info, DWORD major, DWORD minor) {
    return info.dwMajorVersion == major && info.dwMinorVersion == minor;
}

std::string OlderFamilyName(const OSVERSIONINFOEXA& info) {
    // The letter of a release follows a blank, as in " B", hence index 1.
    const char release = info.szCSDVersion[1];
    if (Is(info, 4, 0))
        return std::string("Microsoft Windows 95 ") + (release == 'C' || release == 'B' ? "OSR2 " : "");
    if (Is(info, 4, 10))
        return std::string("Microsoft Windows 98 ") + (release == 'A' ? "SE " : "");
    return Is(info, 4, 90) ? "Microsoft Windows Millennium Edition " : "";
}

const char* NtName(const WindowsVersion& version) {
    if (version.info.dwMajorVersion <= 4)
        return "Microsoft Windows NT ";
    if (Is(version.info, 5, 0))
        return "Microsoft Windows 2000 ";
    // With extended information Edition supplies the XP name itself, so naming it here too would
    // print it twice.
    return version.extended ? "" : "Microsoft Windows XP ";
}

const char* RegisteredEdition(std::string_view productType) {
    if (EqualsIgnoringCase(productType, "WINNT"))
        return "Professional ";
    if (EqualsIgnoringCase(productType, "LANMANNT"))
        return "Server ";
    return EqualsIgnoringCase(productType, "SERVERNT") ? "Advanced Server " : "";
}

// Version 5.0 gets no name here because NtName has already given it; only the server or
// professional part is added.
std::string Edition(const OSVERSIONINFOEXA& info) {
    const bool server = info.wProductType == VER_NT_SERVER;
    std::string name;
    if (Is(info, 5, 1))
        name = server ? "Microsoft Windows .NET " : "Microsoft Windows XP ";
    else if (server && Is(info, 5, 2))
        name = "Microsoft Windows Server 2003 ";
    else if (!server && Is(info, 6, 0))
        name = "Microsoft Windows Vista ";
    return name + (server ? "Server " : "Professional ");
}

std::string BuildLine(const OSVERSIONINFOEXA& info) {
    const int build = LOWORD(info.dwBuildNumber);
    if (info.dwMajorVersion > 4)
        return Format("%s (Build %d)\n", info.szCSDVersion, build);
    return Format("version %d.%d %s (Build %d)\n", static_cast<int>(info.dwMajorVersion),
                  static_cast<int>(info.dwMinorVersion), info.szCSDVersion, build);
}

std::string RegisteredProductType() {
    // The zeroed buffer makes a missing value read as an empty text, for which RegisteredEdition
    // adds nothing.
    char type[80] = {};
    DWORD size = sizeof type;
    RegGetValueA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\ProductOptions", "ProductType",
                 RRF_RT_REG_SZ, nullptr, type, &size);
    return std::string(FieldText(type));
}

} // namespace

std::optional<WindowsVersion> QueryWindowsVersion() {
    WindowsVersion version;
    const auto query = [&version](DWORD size) {
        version.info.dwOSVersionInfoSize = size;
        return GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&version.info)) != FALSE;
    };
    // The larger structure is tried first, since only it carries the product type. A system that
    // rejects its size is asked again with the smaller one.
    version.extended = query(sizeof(OSVERSIONINFOEXA));
    if (version.extended)
        return version;
    if (!query(sizeof(OSVERSIONINFOA)))
        return std::nullopt;
    version.registeredProductType = RegisteredProductType();
    return version;
}

std::string DescribeWindows(const WindowsVersion& version) {
    if (version.info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS)
        return OlderFamilyName(version.info);
    if (version.info.dwPlatformId != VER_PLATFORM_WIN32_NT)
        return {};
    const std::string edition =
        version.extended ? Edition(version.info) : RegisteredEdition(version.registeredProductType);
    // For 5.1 on a workstation with build 2600 and no service pack, this gives "Microsoft Windows
    // XP Professional  (Build 2600)" and two line feeds.
    return NtName(version) + edition + BuildLine(version.info) + '\n';
}

bool GetWindowsVersion(uint32_t* build) {
    constexpr DWORD kOlderFamily = 0x80000000;
    const DWORD version = GetVersion();
    const bool nt = (version & kOlderFamily) == 0;
    // The low byte is the major version and the high word the build: 0x0A280105 gives major 5 and
    // build 2600. Outside the NT family, a major version of 4 or more reports 0.
    SetOptional(build, nt || LOBYTE(version) < 4 ? HIWORD(version & ~kOlderFamily) : 0);
    return nt;
}

} // namespace tessaly
