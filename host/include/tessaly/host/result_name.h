#pragma once

#include "tessaly/results.h"

#include <string>

namespace tessaly::host {

/// The name of a result that Tessaly returns, as in "E_NO_DISC"; of any other, its value in hexadecimal.
std::string ResultName(HRESULT result);

} // namespace tessaly::host
