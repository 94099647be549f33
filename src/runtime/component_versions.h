#pragma once

#include "tessaly/log.h"

#include <optional>
#include <string>

namespace tessaly {

struct FileVersion {
    std::string number; ///< as in "2.5.0.17"
    bool debug = false;
};

std::optional<FileVersion> ReadFileVersion(const std::string& path);

/// Lists where each component of the family is registered, and its version. A null log is no failure.
HRESULT DumpRelatedDllInformation(IXLogUtil2* log);
/// One line of that list; E_FAIL when it says that the component is not installed.
HRESULT DumpComponentVersion(const char* classId, const char* library, IXLogUtil2* log, int32_t indent);

} // namespace tessaly
