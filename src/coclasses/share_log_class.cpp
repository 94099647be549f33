#include "coclasses/share_log_class.h"

#include "runtime/module.h"
#include "runtime/share_log.h"

namespace tessaly {

HRESULT CIQVShareLog::AttachSink(IHostLogSink* sink, uint32_t flags) {
    return ShareLog.AttachSink(sink, SHARE_LOG_SOURCE_ID, flags);
}

HRESULT CIQVShareLog::GetModulePath(char* buffer, int32_t size) {
    if (buffer && size > 0)
        CopyText({buffer, static_cast<size_t>(size)}, Module().module);
    return S_OK;
}

} // namespace tessaly
