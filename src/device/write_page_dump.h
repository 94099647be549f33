#pragma once

#include "device/mmc/write_page.h"
#include "tessaly/log.h"

namespace tessaly {

/// Describes the page in `log` and in the shared log; in neither when `log` is null.
void _pri_DumpWriteParameterPage(int32_t indent, IXLogUtil2* log, const WritePage& page);

} // namespace tessaly
