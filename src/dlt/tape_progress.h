#pragma once

#include "runtime/error.h"
#include "runtime/share_log.h"
#include "tessaly/progress.h"

namespace tessaly {

/// Tells the host's optional callback how one pass over the tape proceeds.
class TapeProgress {
public:
    /// Every percentage is divided by `passes`.
    explicit TapeProgress(IKdvdProgress* sink, uint32_t passes = 1) : m_sink(sink), m_passes(passes) {}

    /// `note` is for the shared log.
    void Stage(uint32_t code, const char* note = nullptr) const {
        if (m_sink)
            m_sink->SetStage(code);
        if (note)
            ShareLog.LogText("%s\n", note);
    }

    /// E_ABORT when the host cancels.
    HRESULT Report(uint32_t percent) const {
        uint32_t cancel = 0;
        if (m_sink)
            m_sink->SetProgress(percent / m_passes, &cancel);
        return cancel != 0 ? E_ABORT : S_OK;
    }

private:
    IKdvdProgress* m_sink;
    uint32_t m_passes;
};

} // namespace tessaly
