#pragma once

#include "tessaly/results.h"

#include <string>

namespace tessaly::host {

/// The name of a result that Tessaly returns, as in "E_NO_DISC"; of any other, its value in hexadecimal.
std::string ResultName(HRESULT result);

/// What a result means, as in "no disc, or none that can be written" for E_NO_DISC; for a result that
/// Tessaly does not name, Windows' own message, or an empty text when Windows has none.
std::string ResultText(HRESULT result);

} // namespace tessaly::host
