#include "coclasses/multi_drive_progress.h"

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

} // namespace

/// One drive's callback. It belongs to the progress, so it is not counted.
class MultiDriveProgress::DriveSink final : public IKCDRProgress {
public:
    DriveSink(MultiDriveProgress& owner, size_t drive) : m_owner(owner), m_drive(drive) {}

    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object)
            return E_POINTER;
        *object = iid == __uuidof(IUnknown) || iid == __uuidof(IKCDRProgress) ? this : nullptr;
        return *object ? S_OK : E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }

    HRESULT SetStage(uint32_t code) override {
        m_owner.SetStage(m_drive, code);
        return S_OK;
    }
    HRESULT SetProgress(uint32_t percent, uint32_t* /*cancel*/) override {
        m_owner.SetProgress(m_drive, percent);
        return S_OK;
    }

private:
    MultiDriveProgress& m_owner;
    size_t m_drive;
};

MultiDriveProgress::MultiDriveProgress(IKCDRProgress* host, size_t drives) : m_host(host), m_drives(drives) {
    m_sinks.reserve(drives);
    for (size_t drive = 0; drive < drives; ++drive)
        m_sinks.emplace_back(*this, drive);
}

MultiDriveProgress::~MultiDriveProgress() = default;

IKCDRProgress* MultiDriveProgress::SinkOf(size_t drive) {
    return m_host ? &m_sinks.at(drive) : nullptr;
}

void MultiDriveProgress::Ended(size_t drive) {
    const std::scoped_lock lock(m_lock);
    m_drives.at(drive).working = false;
    PassOn();
}

// A drive that enters a stage again, as for a second format, keeps its percentage there.
void MultiDriveProgress::SetStage(size_t drive, uint32_t code) {
    const std::scoped_lock lock(m_lock);
    DriveState& state = m_drives.at(drive);
    if (!state.stage || OrderOf(code) > OrderOf(*state.stage)) {
        state.stage = code;
        state.percent.reset();
    }
    PassOn();
}

void MultiDriveProgress::SetProgress(size_t drive, uint32_t percent) {
    const std::scoped_lock lock(m_lock);
    DriveState& state = m_drives.at(drive);
    if (!state.stage)
        return;
    state.percent = std::max(state.percent.value_or(0), percent);
    PassOn();
}

void MultiDriveProgress::PassOn() {
    const auto position = [](const DriveState& state) {
        return std::pair(OrderOf(*state.stage), state.percent ? static_cast<int64_t>(*state.percent) : -1);
    };
    // The drive furthest behind: in the earliest stage, and there with the lowest percentage.
    const DriveState* slowest = nullptr;
    for (const DriveState& state : m_drives) {
        if (!state.working)
            continue;
        if (!state.stage)
            return;
        if (!slowest || position(state) < position(*slowest))
            slowest = &state;
    }
    if (!slowest || !m_host)
        return;
    if (!m_stage || OrderOf(*slowest->stage) > OrderOf(*m_stage)) {
        m_stage = slowest->stage;
        m_percent.reset();
        m_host->SetStage(*m_stage);
    }
    if (slowest->percent && (!m_percent || *slowest->percent > *m_percent)) {
        m_percent = slowest->percent;
        m_host->SetProgress(*m_percent, nullptr);
    }
}

} // namespace tessaly
