#pragma once

#include "runtime/bytes.h"
#include "runtime/text.h"
#include "tessaly/ddp_param.h"
#include "tessaly/log.h"

namespace tessaly {

/// Writes to a log that may be absent. A line that cannot be written fails no job.
class DltLog {
public:
    struct Style {
        int32_t indent = 0;
        bool numbered = true;
        bool stamped = false;
    };

    /// `log` is optional, and borrowed.
    explicit DltLog(IXLogUtil2* log = nullptr) : m_log(log) {}

    void Write(const Style& style, const char* format, ...) const TESSALY_PRINTF(3, 4);
    /// At the margin, with the time.
    void Step(const char* format, ...) const TESSALY_PRINTF(2, 3);
    /// Indented by one level.
    void Detail(const char* format, ...) const TESSALY_PRINTF(2, 3);
    void Dump(ConstByteSpan bytes, int32_t indent = 1) const;
    void Dump(const DDPPARAM& param) const;

private:
    void WriteV(const Style& style, const char* format, va_list arguments) const TESSALY_PRINTF(3, 0);

    IXLogUtil2* m_log;
};

} // namespace tessaly
