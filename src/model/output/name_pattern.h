#pragma once

#include <optional>
#include <string>

namespace tessaly {

/// Fills in a host's file-name pattern as printf would. Nothing when the pattern holds anything but
/// "%%" and at most one integer conversion, or asks for more digits than any path has room for.
std::optional<std::string> ExpandNamePattern(std::string_view pattern, uint32_t number);

} // namespace tessaly
