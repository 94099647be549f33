#include "runtime/progress_timer.h"

#include <algorithm>

namespace tessaly {
namespace {

constexpr std::chrono::milliseconds kTick{300};
constexpr int32_t kDriveDone = 65535;

uint64_t PercentElapsed(std::chrono::steady_clock::time_point start, uint32_t seconds) {
    if (seconds == 0)
        return 100;
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return elapsed / (std::chrono::milliseconds(10) * seconds);
}

} // namespace

CThreadProgressTimer::CThreadProgressTimer(IKCDRProgress* sink, uint32_t estimatedSeconds,
                                           uint32_t secondPhaseSeconds, uint32_t secondPhasePercent)
    : m_sink(sink), m_estimatedSeconds(estimatedSeconds), m_secondPhaseSeconds(secondPhaseSeconds),
      m_basePercent(std::min(secondPhasePercent, 100u)) {
    if (!m_sink)
        return;
    m_thread = std::thread([this] {
        Guard([this] {
            Run();
            return S_OK;
        });
    });
}

void CThreadProgressTimer::SetStatus(uint32_t code) {
    const std::scoped_lock lock(m_lock);
    m_pendingStatus = code;
}

void CThreadProgressTimer::Stop() {
    {
        const std::scoped_lock lock(m_lock);
        m_running = false;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

void CThreadProgressTimer::OnDeviceProgress(int32_t value) {
    if (m_secondPhaseSeconds != 0)
        return;
    value = std::clamp(value, 0, kDriveDone);
    switch (m_driveState) {
    case DriveState::AwaitingValue:
        if (value < kDriveDone) {
            m_driveValue = value;
            m_driveState = DriveState::AwaitingMovement;
        }
        break;
    case DriveState::AwaitingMovement:
        if (value > m_driveValue)
            FollowDrive();
        m_driveValue = value;
        break;
    case DriveState::Moving: {
        const auto range = static_cast<uint32_t>(kDriveDone - m_driveValue);
        const auto moved = static_cast<uint32_t>(std::max(value - m_driveValue, 0));
        const uint32_t percent = range == 0 ? 100 : m_basePercent + moved * (100 - m_basePercent) / range;
        Report(std::max(percent, m_percent.load()));
        if (m_percent == 100)
            m_driveState = DriveState::Finished;
        break;
    }
    case DriveState::Finished:
        break;
    }
}

void CThreadProgressTimer::Run() {
    const Clock::time_point start = Clock::now();
    Report(0);
    while (m_percent < 100 && AwaitTick()) {
        if (m_secondPhaseSeconds == 0)
            ReportChange(std::min<uint64_t>(PercentElapsed(start, m_estimatedSeconds), 100));
        ForwardStatus();
        if (m_secondPhaseStart && m_secondPhaseSeconds != 0) {
            const uint64_t elapsed = PercentElapsed(*m_secondPhaseStart, m_secondPhaseSeconds);
            ReportChange(std::min<uint64_t>(m_basePercent + (100 - m_basePercent) * elapsed / 100, 99));
        }
    }
    // A stage that was over within one tick is announced all the same.
    ForwardStatus();
}

bool CThreadProgressTimer::AwaitTick() {
    std::unique_lock lock(m_lock);
    return !m_wake.wait_for(lock, kTick, [this] { return !m_running; });
}

void CThreadProgressTimer::ForwardStatus() {
    std::unique_lock lock(m_lock);
    const std::optional<uint32_t> status = std::exchange(m_pendingStatus, std::nullopt);
    lock.unlock();
    if (!status)
        return;
    m_sink->SetStage(*status);
    if (*status == PROGRESS_FINALIZING || *status == PROGRESS_FINALIZING_TEST)
        m_secondPhaseStart = Clock::now();
}

void CThreadProgressTimer::FollowDrive() {
    if (m_percent == 100) {
        m_driveState = DriveState::Finished;
        return;
    }
    Stop();
    m_basePercent = m_percent;
    m_driveState = DriveState::Moving;
}

void CThreadProgressTimer::ReportChange(uint64_t percent) {
    if (percent != m_percent)
        Report(static_cast<uint32_t>(percent));
}

void CThreadProgressTimer::Report(uint32_t percent) {
    m_percent = percent;
    // The first word is where a host would ask to cancel; a timed operation cannot be.
    uint32_t record[] = {0, percent};
    if (m_sink)
        m_sink->SetProgress(percent, record);
}

} // namespace tessaly
