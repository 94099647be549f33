#include "runtime/log.h"

#include "runtime/handle.h"

#include <cstdio>
#include <cstring>

namespace tessaly {
namespace {

std::mutex discManagerLogLock;
Ref<IXLogUtil3> discManagerLog;

} // namespace

void Log(const LogStyle& style, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    LogV(style, format, arguments);
    va_end(arguments);
}

void LogV(const LogStyle& style, const char* format, va_list arguments) {
    char text[CQVShareLog::kTextSize] = {};
    std::vsnprintf(text, sizeof text - 1, format, arguments);

    if (const Ref<IXLogUtil3> file = DiscManagerLog())
        file->WriteFormatted(style.indent, style.numbered, style.stamped, style.owner ? "%s [%s]" : "%s",
                             text, style.owner);
    if (style.lineFeed)
        text[std::strlen(text)] = '\n';
    ShareLog.WriteEntry(style.share, style.source, style.line, text);
}

Ref<IXLogUtil3> DiscManagerLog() {
    const std::scoped_lock lock(discManagerLogLock);
    return discManagerLog;
}

void SetDiscManagerLog(Ref<IXLogUtil3> log) {
    const std::scoped_lock lock(discManagerLogLock);
    discManagerLog = std::move(log);
}

void DebugPrintf(const char* format, ...) {
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    OutputDebugStringA(text);
}

bool IsDebugOutputHeard() {
    const auto exists = [](const char* buffer) {
        return UniqueHandle(OpenFileMappingA(FILE_MAP_WRITE, FALSE, buffer)) != nullptr;
    };
    return IsDebuggerPresent() || exists("DBWIN_BUFFER") || exists("Global\\DBWIN_BUFFER");
}

} // namespace tessaly
