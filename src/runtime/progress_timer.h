#pragma once

#include "runtime/com/hand_counted.h"
#include "tessaly/progress.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace tessaly {

/// Reports progress for a drive operation that gives none of its own, or only late.
///
/// From construction on, a thread turns elapsed time into a percentage of `estimatedSeconds`. With
/// `secondPhaseSeconds` it stays at 0 instead until a finalizing stage is queued, and then runs from
/// `secondPhasePercent` to 99. The sink may be null; it must outlive the timer.
class CThreadProgressTimer final : public HandCounted<IQVThreadProgressTimer> {
public:
    CThreadProgressTimer(IKCDRProgress* sink, uint32_t estimatedSeconds, uint32_t secondPhaseSeconds = 0,
                         uint32_t secondPhasePercent = 0);
    ~CThreadProgressTimer() override { Stop(); }

    void SetStatus(uint32_t code) override;
    void Stop() override;
    void OnDeviceProgress(int32_t value) override;

private:
    using Clock = std::chrono::steady_clock;
    enum class DriveState { AwaitingValue, AwaitingMovement, Moving, Finished };

    void Run();
    /// False once the timer is stopped.
    bool AwaitTick();
    void ForwardStatus();
    void FollowDrive();
    void ReportChange(uint64_t percent);
    void Report(uint32_t percent);

    IKCDRProgress* const m_sink;
    const uint32_t m_estimatedSeconds;
    const uint32_t m_secondPhaseSeconds;
    uint32_t m_basePercent;
    std::atomic<uint32_t> m_percent = 0;

    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_running = true;
    std::optional<uint32_t> m_pendingStatus;

    std::optional<Clock::time_point> m_secondPhaseStart;
    DriveState m_driveState = DriveState::AwaitingValue;
    int32_t m_driveValue = 0;

    std::thread m_thread;
};

} // namespace tessaly
