#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <windows.h>

namespace tessaly {

struct WindowsVersion {
    OSVERSIONINFOEXA info = {};
    /// Whether `info` holds the product type; if not, `registeredProductType` stands in for it.
    bool extended = false;
    std::string registeredProductType;
};

std::optional<WindowsVersion> QueryWindowsVersion();

/// The edition and build, as the first lines of a log file give them.
std::string DescribeWindows(const WindowsVersion& version);

/// True on the NT family. `build` is optional.
bool GetWindowsVersion(uint32_t* build);

} // namespace tessaly
