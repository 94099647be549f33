#pragma once

#include <string>
#include <windows.h>

namespace tessaly {

/// Where the module and its optional files are. Set once, while the module is attached.
struct ModulePaths {
    HMODULE handle = nullptr;
    std::string module;
    std::string folder; ///< ends in a backslash
    std::string configurationTable;
    std::string discManagerLog = "DMgrLog.txt";
    std::string capabilityLog = "DCapLog.txt";
    std::string modelIndex = "DCapIdx.txt";
};

const ModulePaths& Module();

/// Switches the disc-manager log on if its file exists; tells whether it did.
bool OpenDiscManagerLog();

/// Binds the component loaders and opens the disc-manager log if its file exists. It runs under
/// the loader lock, so it starts no thread and loads no library.
void AttachModule(HMODULE handle);

} // namespace tessaly
