/*
 * Passes a burn's stages and percentages to the host's sink and the stage names to the shared log,
 * which is written even without a sink.
 */
#include "engines/burn_progress.h"

#include "runtime/share_log.h"

#include <algorithm>

namespace tessaly {

void BurnProgress::Enter(const Stage& stage) const {
    Announce(stage);
    ShareLog.LogSubStep("%s%s\n", stage.text, m_testWrite ? " (test-write mode)" : "");
}

void BurnProgress::Announce(const Stage& stage) const {
    SetStage(m_testWrite ? stage.testCode : stage.code);
}

void BurnProgress::SetStage(uint32_t code) const {
    if (m_sink)
        m_sink->SetStage(code);
}

void BurnProgress::SetPercent(double percent) const {
    // Clamped before the cast, since converting a negative double to unsigned is undefined: -0.5
    // is sent as 0, 99.9 as 99.
    if (m_sink)
        m_sink->SetProgress(static_cast<uint32_t>(std::clamp(percent, 0.0, 100.0)), nullptr);
}

} // namespace tessaly
