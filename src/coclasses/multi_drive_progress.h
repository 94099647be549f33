#pragma once

#include "tessaly/progress.h"

#include <mutex>
#include <optional>
#include <vector>

namespace tessaly {

/// The progress of one burn on several drives, as the host's one callback sees it.
///
/// Each drive reports to a sink of its own. A stage is passed on once every drive still at work has
/// reached it, and its percentages are those of the slowest drive, so that they never fall.
class MultiDriveProgress {
public:
    /// `host` may be null.
    MultiDriveProgress(IKCDRProgress* host, size_t drives);
    ~MultiDriveProgress();
    MultiDriveProgress(const MultiDriveProgress&) = delete;
    MultiDriveProgress& operator=(const MultiDriveProgress&) = delete;

    /// Null when the host gave no callback. It lives as long as this object.
    IKCDRProgress* SinkOf(size_t drive);
    /// The drive's job is over, and holds back the others' progress no longer.
    void Ended(size_t drive);

private:
    class DriveSink;
    struct DriveState {
        std::optional<uint32_t> stage;
        std::optional<uint32_t> percent;
        bool working = true;
    };

    void SetStage(size_t drive, uint32_t code);
    void SetProgress(size_t drive, uint32_t percent);
    void PassOn();

    IKCDRProgress* const m_host;
    std::vector<DriveSink> m_sinks;

    std::mutex m_lock;
    std::vector<DriveState> m_drives;
    std::optional<uint32_t> m_stage;
    std::optional<uint32_t> m_percent;
};

} // namespace tessaly
