#pragma once

#include "runtime/bytes.h"
#include "tessaly/log.h"

namespace tessaly {

// Each writes a heading and then one line for each named bit that is set. A null log is no failure.
HRESULT DumpDiscInfoFlags(int32_t indent, IXLogUtil2* log, uint32_t discInfo);
HRESULT DumpBurnParamFlags(int32_t indent, IXLogUtil2* log, uint32_t burnFlags);
HRESULT DumpDeviceInfoFlags(int32_t indent, IXLogUtil2* log, const char* deviceName, uint32_t devInfo);
HRESULT DumpDeviceRWInfoFlags(int32_t indent, IXLogUtil2* log, const char* deviceName, uint32_t rwInfo);

/// Writes bytes as hexadecimal digits and as characters, to `log` and to the shared log.
HRESULT HexDumpToLog(int32_t indent, IXLogUtil& log, ConstByteSpan bytes, size_t bytesPerLine = 16);

constexpr uint32_t ReturnFirstArgument(uint64_t value, uint64_t /*ignored*/) {
    return static_cast<uint32_t>(value);
}

} // namespace tessaly
