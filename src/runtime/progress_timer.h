#pragma once

#include "runtime/com/hand_counted.h"
#include "runtime/handle.h"
#include "tessaly/progress.h"

#include <memory>

namespace tessaly {

/// Reports progress for a drive operation that gives none of its own, or only late.
///
/// From construction on, a thread turns elapsed time into a percentage of `estimatedSeconds`. With
/// `secondPhaseSeconds` it stays at 0 instead until a finalizing stage is queued, and then runs from
/// `secondPhasePercent` to 99. The sink may be null; it must take calls until `Stop` returns, and
/// finish the one that is under way then.
class CThreadProgressTimer final : public HandCounted<IQVThreadProgressTimer> {
public:
    CThreadProgressTimer(IKCDRProgress* sink, uint32_t estimatedSeconds, uint32_t secondPhaseSeconds = 0,
                         uint32_t secondPhasePercent = 0);
    ~CThreadProgressTimer() override { Stop(); }

    void SetStatus(uint32_t code) override;
    /// Waits for the ticker at most as long as the estimate, and at least a second. A ticker still in
    /// a call of the sink then, as one that waits for this thread would keep it, is let go: it calls
    /// the sink no more, and leaves, keeping the module loaded until it has, once that call returns.
    void Stop() override;
    void OnDeviceProgress(int32_t value) override;

    /// What the ticker shares with its owner; it lives as long as either of them.
    struct Ticker;

private:
    enum class DriveState { AwaitingValue, AwaitingMovement, Moving, Finished };

    void FollowDrive();

    const std::shared_ptr<Ticker> m_ticker;
    UniqueHandle m_thread;
    uint32_t m_basePercent;
    DriveState m_driveState = DriveState::AwaitingValue;
    int32_t m_driveValue = 0;
};

} // namespace tessaly
