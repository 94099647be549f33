#pragma once

#include "runtime/com/co_class.h"
#include "tessaly/log.h"

namespace tessaly {

/// The host's way to the module's shared log.
class CIQVShareLog final : public CoClass<IQVLogMechanism> {
public:
    HRESULT AttachSink(IHostLogSink* sink, uint32_t flags) override;
    HRESULT GetModulePath(char* buffer, int32_t size) override;
};

} // namespace tessaly
