#pragma once

#include "tessaly/interface.h"

inline constexpr uint32_t SHARE_LOG_SOURCE_ID = 0x10006;
inline constexpr uint32_t SHARE_LOG_VERBOSE = 0x1;

TESSALY_INTERFACE(IHostLogSink, "{3B8F5A17-C2D4-4E69-A05B-71E9D46C8F23}")
/// The host's receiver of the shared log. COM counting; Tessaly never asks it for an interface.
struct IHostLogSink : IUnknown {
    /// Called from any of the module's threads, one call at a time. `type` is 0 for information and 1
    /// for an error; `level` 1 for a step, 2 a sub-step, 3 a detail. `time` (UTC), `file` and `line`
    /// may be null. `format` is always "%s", followed by the entry's text.
    virtual HRESULT LogEntry(uint32_t sourceId, uint32_t type, const SYSTEMTIME* time, const char* file,
                             const int32_t* line, uint32_t level, const char* format, ...) = 0;
};

TESSALY_INTERFACE(IQVLogMechanism, "{65BE4424-1B15-47F6-9264-75A84951DBC0}")
/// The interface of CLSID_IQVShareLog. COM counting. All instances reach the same log.
struct IQVLogMechanism : IUnknown {
    /// Replaces the module's sink; null detaches it. `flags` may hold SHARE_LOG_VERBOSE.
    virtual HRESULT AttachSink(IHostLogSink* sink, uint32_t flags) = 0;
    /// The full path of Tessaly.dll, cut to `size` - 1 characters.
    virtual HRESULT GetModulePath(char* buffer, int32_t size) = 0;
};

TESSALY_INTERFACE(IXLogUtil, "{0FE1A7A7-C076-4A98-869B-E894687BF1C5}")
/// A text log whose lines can be indented, numbered and time-stamped. Hand-counted.
struct IXLogUtil : IUnknown {
    /// Flushes and closes the file.
    virtual HRESULT Close() = 0;
    /// E_FAIL when the log is not open.
    virtual HRESULT WriteLine(int32_t indent, const char* text, BOOL numbered, BOOL stamped) = 0;
};

TESSALY_INTERFACE(IXLogUtil2, "{C2684A96-6A62-4DA1-9C2C-3D9CCC3C7227}")
struct IXLogUtil2 : IXLogUtil {
    using Extends = IXLogUtil;

    /// Writes one printf-style line and flushes the file.
    virtual HRESULT WriteFormatted(int32_t indent, BOOL numbered, BOOL stamped, const char* format, ...) = 0;
    /// Writes without adding a line feed.
    virtual HRESULT WriteText(int32_t indent, const char* text, BOOL numbered, BOOL stamped) = 0;
};

TESSALY_INTERFACE(IXLogUtil3, "{7B4D3C10-92EF-462A-B9BE-9D3273148351}")
struct IXLogUtil3 : IXLogUtil2 {
    using Extends = IXLogUtil2;

    /// As `WriteFormatted`, but flushes only on every 128th call.
    virtual HRESULT WriteFormattedEx(int32_t indent, BOOL numbered, BOOL stamped, BOOL lineFeed,
                                     const char* format, ...) = 0;
};
