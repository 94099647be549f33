#include "runtime/share_log.h"

#include "runtime/error.h"

#include <cstdio>

namespace tessaly {
namespace {

struct FrontEnd {
    uint32_t type;
    bool timed;
    uint32_t level;
    bool verboseOnly;
    bool located;
};

// clang-format off
constexpr FrontEnd kFrontEnds[] = {
#define TESSALY_PLAIN(name, ...) {__VA_ARGS__, false},
#define TESSALY_LOCATED(name, ...) {__VA_ARGS__, true},
    TESSALY_PLAIN_FRONT_ENDS(TESSALY_PLAIN)
    TESSALY_LOCATED_FRONT_ENDS(TESSALY_LOCATED)
#undef TESSALY_PLAIN
#undef TESSALY_LOCATED
};
// clang-format on

} // namespace

// Built before, and so destroyed after, every other static object that might write to it.
__attribute__((init_priority(1000))) CQVShareLog ShareLog;

HRESULT CQVShareLog::AttachSink(IHostLogSink* sink, uint32_t sourceId, uint32_t flags) {
    const std::scoped_lock lock(m_lock);
    // The new sink is held before the old one goes, which may hold the last reference to it.
    if (m_sink.Get() != sink)
        ComPtr<IHostLogSink>(sink).Swap(m_sink);
    m_sourceId = sourceId;
    m_verbose = (flags & SHARE_LOG_VERBOSE) != 0;
    return S_OK;
}

HRESULT CQVShareLog::WriteEntry(Share frontEnd, const char* file, int32_t line, const char* text) {
    if (frontEnd == Share::None)
        return S_OK;
    const FrontEnd& kind = kFrontEnds[static_cast<size_t>(frontEnd)];
    if (kind.verboseOnly && !m_verbose)
        return S_OK;

    const std::scoped_lock lock(m_lock);
    if (!m_sink)
        return Fail(E_INVALIDARG);
    SYSTEMTIME now = {};
    if (kind.timed)
        GetSystemTime(&now);
    return Record(m_sink->LogEntry(m_sourceId, kind.type, kind.timed ? &now : nullptr,
                                   kind.located ? file : nullptr, kind.located ? &line : nullptr, kind.level,
                                   "%s", text));
}

HRESULT CQVShareLog::WriteFormatted(Share frontEnd, const char* file, int32_t line, const char* format,
                                    va_list arguments) {
    char text[kTextSize];
    std::vsnprintf(text, sizeof text, format, arguments);
    return WriteEntry(frontEnd, file, line, text);
}

#define TESSALY_FRONT_END_BODY(name, file, line)                                                             \
    {                                                                                                        \
        va_list arguments;                                                                                   \
        va_start(arguments, format);                                                                         \
        const HRESULT result = WriteFormatted(Share::name, file, line, format, arguments);                   \
        va_end(arguments);                                                                                   \
        return result;                                                                                       \
    }
#define TESSALY_PLAIN(name, ...)                                                                             \
    HRESULT CQVShareLog::name(const char* format, ...) TESSALY_FRONT_END_BODY(name, nullptr, 0)
#define TESSALY_LOCATED(name, ...)                                                                           \
    HRESULT CQVShareLog::name(const char* file, int32_t line, const char* format, ...)                       \
        TESSALY_FRONT_END_BODY(name, file, line)

TESSALY_PLAIN_FRONT_ENDS(TESSALY_PLAIN)
TESSALY_LOCATED_FRONT_ENDS(TESSALY_LOCATED)

} // namespace tessaly
