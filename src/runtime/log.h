#pragma once

#include "runtime/com/hand_counted.h"
#include "runtime/share_log.h"

namespace tessaly {

/// How one line appears in the disc-manager log and in the shared log.
struct LogStyle {
    int32_t indent = 0;
    bool numbered = true;
    bool stamped = false;
    /// The drive or disc manager that speaks; the file gets it in brackets after the text.
    const char* owner = nullptr;

    /// `Share::None` keeps the line out of the shared log.
    Share share = Share::LogText;
    /// The source name that error entries carry.
    const char* source = nullptr;
    /// Whether the shared log's copy ends in a line feed.
    bool lineFeed = true;
    /// The line that error entries carry: where the style is written, unless given.
    int32_t line = __builtin_LINE();
};

/// Writes one line to the disc-manager log, if that is open, and to the shared log.
void Log(const LogStyle& style, const char* format, ...) TESSALY_PRINTF(2, 3);
void LogV(const LogStyle& style, const char* format, va_list arguments) TESSALY_PRINTF(2, 0);

/// The disc-manager log, DMGRLOG.TXT; empty unless it is switched on. Any thread may write to it,
/// and the hold keeps it valid should the module close it meanwhile.
Ref<IXLogUtil3> DiscManagerLog();
/// Replaces that log; null closes it.
void SetDiscManagerLog(Ref<IXLogUtil3> log);

/// Formats at most 1023 characters for the debugger's output.
void DebugPrintf(const char* format, ...) TESSALY_PRINTF(1, 2);
/// Whether a debugger or a monitor takes that output. A line costs more than a write to a drive does,
/// so a loop over blocks asks first.
bool IsDebugOutputHeard();

} // namespace tessaly
