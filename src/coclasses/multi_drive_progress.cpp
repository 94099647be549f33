#include "coclasses/multi_drive_progress.h"

#include <algorithm>
#include <mutex>
#include <optional>

namespace tessaly {
namespace {

/// Where a stage comes in a DVD burn: formatting, then recording, then finalizing.
int OrderOf(uint32_t code) {
    switch (code) {
    case PROGRESS_FORMATTING:
        return 0;
    case PROGRESS_RECORDING:
    case PROGRESS_RECORDING_TEST:
        return 1;
    default:
        return 2;
    }
}

/// Where a drive, or the host's view, stands. A stage has no percentage until one is reported in it.
struct Position {
    std::optional<uint32_t> stage;
    std::optional<uint32_t> percent;

    auto Key() const { return std::pair(OrderOf(*stage), percent ? int64_t{*percent} : -1); }
};

enum class Course { Working, Succeeded, Failed };

struct DriveState {
    Position position;
    Course course = Course::Working;
};

struct HostCall {
    bool isStage;
    uint32_t value;
};

} // namespace

struct MultiDriveProgress::State {
    State(IKCDRProgress* sink, size_t count) : host(sink), drives(count) {}

    /// Applies `change` to the drive's state, then passes on what the host has not been told, unless
    /// another thread is at that already: it will find the change.
    template <class Change>
    void Update(size_t drive, Change change) {
        std::unique_lock held(lock);
        change(drives.at(drive));
        if (!host || std::exchange(passing, true))
            return;
        while (!closed) {
            const std::optional<HostCall> call = NextCall();
            if (!call)
                break;
            held.unlock();
            if (call->isStage)
                host->SetStage(call->value);
            else
                host->SetProgress(call->value, nullptr);
            held.lock();
        }
        passing = false;
    }

    /// The drive furthest behind: in the earliest stage, and there with the lowest percentage. None
    /// while a drive at work has yet to enter a stage.
    std::optional<Position> Slowest() const {
        std::optional<Position> slowest;
        for (const DriveState& drive : drives) {
            if (drive.course == Course::Failed)
                continue;
            if (!drive.position.stage) {
                if (drive.course == Course::Working)
                    return std::nullopt;
                continue; // a test that it sat out
            }
            Position position = drive.position;
            if (drive.course == Course::Succeeded)
                position.percent = 100;
            if (!slowest || position.Key() < slowest->Key())
                slowest = position;
        }
        return slowest;
    }

    /// The next call that brings the host nearer to the slowest drive.
    std::optional<HostCall> NextCall() {
        const std::optional<Position> slowest = Slowest();
        if (!slowest)
            return std::nullopt;
        if (!told.stage || OrderOf(*slowest->stage) > OrderOf(*told.stage)) {
            if (told.stage && told.percent != 100u) {
                told.percent = 100;
                return HostCall{false, 100};
            }
            told = {slowest->stage, std::nullopt};
            return HostCall{true, *told.stage};
        }
        if (slowest->percent && (!told.percent || *slowest->percent > *told.percent)) {
            told.percent = slowest->percent;
            return HostCall{false, *told.percent};
        }
        return std::nullopt;
    }

    const Ref<IKCDRProgress> host;
    std::mutex lock;
    std::vector<DriveState> drives;
    Position told;
    bool passing = false;
    bool closed = false;
};

/// One drive's callback. A timer that was let go may hold it, and the state, beyond the burn.
class MultiDriveProgress::DriveSink final : public HandCounted<IKCDRProgress> {
public:
    DriveSink(std::shared_ptr<State> state, size_t drive) : m_state(std::move(state)), m_drive(drive) {}

    // A drive that enters a stage again, as for a second format, keeps its percentage there.
    HRESULT SetStage(uint32_t code) override {
        m_state->Update(m_drive, [code](DriveState& drive) {
            if (!drive.position.stage || OrderOf(code) > OrderOf(*drive.position.stage))
                drive.position = {code, std::nullopt};
        });
        return S_OK;
    }

    HRESULT SetProgress(uint32_t percent, uint32_t* /*cancel*/) override {
        m_state->Update(m_drive, [percent](DriveState& drive) {
            if (drive.position.stage)
                drive.position.percent = std::max(drive.position.percent.value_or(0), percent);
        });
        return S_OK;
    }

private:
    const std::shared_ptr<State> m_state;
    const size_t m_drive;
};

MultiDriveProgress::MultiDriveProgress(IKCDRProgress* host, size_t drives)
    : m_state(std::make_shared<State>(host, drives)) {
    if (!host)
        return;
    m_sinks.reserve(drives);
    for (size_t drive = 0; drive < drives; ++drive)
        m_sinks.push_back(MakeRef<DriveSink>(m_state, drive));
}

MultiDriveProgress::~MultiDriveProgress() {
    const std::scoped_lock lock(m_state->lock);
    m_state->closed = true;
}

IKCDRProgress* MultiDriveProgress::SinkOf(size_t drive) {
    return m_sinks.empty() ? nullptr : m_sinks.at(drive).Get();
}

void MultiDriveProgress::Ended(size_t drive, HRESULT result) {
    m_state->Update(drive, [result](DriveState& state) {
        state.course = SUCCEEDED(result) ? Course::Succeeded : Course::Failed;
    });
}

} // namespace tessaly
