#include "runtime/progress_timer.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <windows.h>

namespace tessaly {

struct CThreadProgressTimer::Ticker {
    using Clock = std::chrono::steady_clock;

    Ticker(IKCDRProgress* progress, uint32_t estimate, uint32_t secondPhase, uint32_t secondPhaseFrom)
        : sink(progress), estimatedSeconds(estimate), secondPhaseSeconds(secondPhase),
          secondPhasePercent(secondPhaseFrom) {}

    void Run();
    /// False once the timer is stopped.
    bool AwaitTick();
    void ForwardStatus();
    void ReportChange(uint64_t value);
    /// Called from either thread; the ticker's calls stop once it has been let go.
    void Report(uint32_t value, bool fromTicker = true);

    /// Held, for a ticker that is let go may call it after its owner has ended.
    const Ref<IKCDRProgress> sink;
    const uint32_t estimatedSeconds;
    const uint32_t secondPhaseSeconds;
    const uint32_t secondPhasePercent;
    std::atomic<uint32_t> percent = 0;

    std::mutex lock;
    std::condition_variable changed;
    bool running = true;
    bool letGo = false;
    std::optional<uint32_t> pendingStatus;

    /// The ticker's own.
    std::optional<Clock::time_point> secondPhaseStart;
};

namespace {

using Ticker = CThreadProgressTimer::Ticker;

constexpr std::chrono::milliseconds kTick{300};
constexpr int32_t kDriveDone = 65535;

uint64_t PercentElapsed(Ticker::Clock::time_point start, uint32_t seconds) {
    if (seconds == 0)
        return 100;
    const auto elapsed = Ticker::Clock::now() - start;
    return elapsed / (std::chrono::milliseconds(10) * seconds);
}

/// What the thread is handed: its share of the state, and a reference to the module, whose code it
/// runs to its very end.
struct TickerStart {
    std::shared_ptr<Ticker> ticker;
    HMODULE module = nullptr;
};

DWORD WINAPI TickerThread(void* parameter) {
    HMODULE module = nullptr;
    {
        const std::unique_ptr<TickerStart> start(static_cast<TickerStart*>(parameter));
        module = start->module;
        Guard([&start] {
            start->ticker->Run();
            return S_OK;
        });
    }
    FreeLibraryAndExitThread(module, 0);
}

} // namespace

void Ticker::Run() {
    const Clock::time_point start = Clock::now();
    Report(0);
    while (percent < 100 && AwaitTick()) {
        if (secondPhaseSeconds == 0)
            ReportChange(std::min<uint64_t>(PercentElapsed(start, estimatedSeconds), 100));
        ForwardStatus();
        if (secondPhaseStart && secondPhaseSeconds != 0) {
            const uint64_t elapsed = PercentElapsed(*secondPhaseStart, secondPhaseSeconds);
            ReportChange(
                std::min<uint64_t>(secondPhasePercent + (100 - secondPhasePercent) * elapsed / 100, 99));
        }
    }
    // A stage that was over within one tick is announced all the same.
    ForwardStatus();
}

bool Ticker::AwaitTick() {
    std::unique_lock held(lock);
    return !changed.wait_for(held, kTick, [this] { return !running; });
}

void Ticker::ForwardStatus() {
    std::unique_lock held(lock);
    const std::optional<uint32_t> status = letGo ? std::nullopt : std::exchange(pendingStatus, std::nullopt);
    held.unlock();
    if (!status)
        return;
    sink->SetStage(*status);
    if (*status == PROGRESS_FINALIZING || *status == PROGRESS_FINALIZING_TEST)
        secondPhaseStart = Clock::now();
}

void Ticker::ReportChange(uint64_t value) {
    if (value != percent)
        Report(static_cast<uint32_t>(value));
}

void Ticker::Report(uint32_t value, bool fromTicker) {
    percent = value;
    if (fromTicker) {
        const std::scoped_lock held(lock);
        if (letGo)
            return;
    }
    // The first word is where a host would ask to cancel; a timed operation cannot be.
    uint32_t record[] = {0, value};
    if (sink)
        sink->SetProgress(value, record);
}

CThreadProgressTimer::CThreadProgressTimer(IKCDRProgress* sink, uint32_t estimatedSeconds,
                                           uint32_t secondPhaseSeconds, uint32_t secondPhasePercent)
    : m_ticker(std::make_shared<Ticker>(sink, estimatedSeconds, secondPhaseSeconds,
                                        std::min(secondPhasePercent, 100u))),
      m_basePercent(m_ticker->secondPhasePercent) {
    if (!sink)
        return;
    auto start = std::make_unique<TickerStart>(TickerStart{m_ticker});
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&TickerThread),
                            &start->module))
        return;
    m_thread.reset(CreateThread(nullptr, 0, TickerThread, start.get(), 0, nullptr));
    if (m_thread)
        static_cast<void>(start.release()); // the thread's own now
    else
        FreeLibrary(start->module);
}

void CThreadProgressTimer::SetStatus(uint32_t code) {
    const std::scoped_lock lock(m_ticker->lock);
    m_ticker->pendingStatus = code;
}

void CThreadProgressTimer::Stop() {
    {
        const std::scoped_lock lock(m_ticker->lock);
        m_ticker->running = false;
    }
    m_ticker->changed.notify_all();
    if (!m_thread)
        return;
    const uint64_t limit = uint64_t{std::max(m_ticker->estimatedSeconds, 1u)} * 1000;
    if (WaitForSingleObject(m_thread.get(), static_cast<DWORD>(std::min<uint64_t>(limit, INFINITE - 1))) !=
        WAIT_OBJECT_0) {
        const std::scoped_lock lock(m_ticker->lock);
        m_ticker->letGo = true;
    }
    m_thread.reset();
}

void CThreadProgressTimer::OnDeviceProgress(int32_t value) {
    if (m_ticker->secondPhaseSeconds != 0)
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
        m_ticker->Report(std::max(percent, m_ticker->percent.load()), false);
        if (m_ticker->percent == 100)
            m_driveState = DriveState::Finished;
        break;
    }
    case DriveState::Finished:
        break;
    }
}

void CThreadProgressTimer::FollowDrive() {
    if (m_ticker->percent == 100) {
        m_driveState = DriveState::Finished;
        return;
    }
    Stop();
    m_basePercent = m_ticker->percent;
    m_driveState = DriveState::Moving;
}

} // namespace tessaly
