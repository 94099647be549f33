#pragma once

#include "runtime/com/interface_table.h"
#include "runtime/text.h"
#include "tessaly/log.h"

#include <atomic>
#include <mutex>

// The front ends: name, entry type, with time, level, only when verbose.
// clang-format off
#define TESSALY_PLAIN_FRONT_ENDS(ROW)         \
    ROW(LogStep,          0, true,  1, false) \
    ROW(LogSubStep,       0, true,  2, false) \
    ROW(LogDetail,        0, true,  3, false) \
    ROW(LogText,          0, false, 3, false) \
    ROW(LogVerbose,       0, false, 3, true)  \
    ROW(LogStepNoTime,    0, false, 1, false) \
    ROW(LogSubStepNoTime, 0, false, 2, false) \
    ROW(LogDetailNoTime,  0, false, 3, false) \
    ROW(LogDetailTimed,   0, true,  3, false) \
    ROW(LogVerboseTimed,  0, true,  3, true)  \
    ROW(LogType3,         3, false, 3, false) \
    ROW(LogType3Timed,    3, true,  3, false)

// These also carry a source file, which may be null, and a line.
#define TESSALY_LOCATED_FRONT_ENDS(ROW)       \
    ROW(LogError,         1, false, 3, false) \
    ROW(LogTimedError,    1, true,  3, false) \
    ROW(LogType2,         2, false, 3, false) \
    ROW(LogType2Timed,    2, true,  3, false) \
    ROW(LogType4,         4, false, 3, false) \
    ROW(LogType4Timed,    4, true,  3, false)
// clang-format on

namespace tessaly {

/// A front end of the shared log by name, for code that chooses one at run time.
enum class Share {
#define TESSALY_ROW(name, ...) name,
    TESSALY_PLAIN_FRONT_ENDS(TESSALY_ROW) TESSALY_LOCATED_FRONT_ENDS(TESSALY_ROW)
#undef TESSALY_ROW
        None
};

/// The channel to the host's log sink. It stores nothing; any thread may write.
///
/// A front end returns the sink's result, or E_INVALIDARG without a sink, and stores a failure as
/// the last error. A text is cut to 2047 characters.
class CQVShareLog {
public:
    virtual ~CQVShareLog() = default;

    HRESULT AttachSink(IHostLogSink* sink, uint32_t sourceId, uint32_t flags);

#define TESSALY_ROW(name, ...) HRESULT name(const char* format, ...) TESSALY_PRINTF(2, 3);
    TESSALY_PLAIN_FRONT_ENDS(TESSALY_ROW)
#undef TESSALY_ROW
#define TESSALY_ROW(name, ...)                                                                               \
    HRESULT name(const char* file, int32_t line, const char* format, ...) TESSALY_PRINTF(4, 5);
    TESSALY_LOCATED_FRONT_ENDS(TESSALY_ROW)
#undef TESSALY_ROW

    /// Delivers a finished text as the given front end would.
    HRESULT WriteEntry(Share frontEnd, const char* file, int32_t line, const char* text);

    static constexpr size_t kTextSize = 2048;

private:
    HRESULT WriteFormatted(Share frontEnd, const char* file, int32_t line, const char* format,
                           va_list arguments) TESSALY_PRINTF(5, 0);

    ComPtr<IHostLogSink> m_sink;
    std::recursive_mutex m_lock;
    uint32_t m_sourceId = 0;
    std::atomic<bool> m_verbose = false;
};

extern CQVShareLog ShareLog;

} // namespace tessaly
