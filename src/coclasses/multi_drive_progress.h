#pragma once

#include "runtime/com/hand_counted.h"
#include "tessaly/progress.h"

#include <memory>
#include <vector>

namespace tessaly {

/// The progress of one burn on several drives, as the host's one callback sees it.
///
/// Each drive reports to a sink of its own. A stage is passed on once every drive still at work has
/// reached it, and its percentages are those of the slowest drive, so that they never fall; a stage
/// is left at 100. One thread at a time calls the host and passes on the latest news, while the
/// others leave theirs behind and return: a call that waits in the host, as a timer's may, holds up
/// no drive.
class MultiDriveProgress {
public:
    /// `host` may be null.
    MultiDriveProgress(IKCDRProgress* host, size_t drives);
    /// Nothing reaches the host after this. A sink that a let-go timer still holds outlives it.
    ~MultiDriveProgress();
    MultiDriveProgress(const MultiDriveProgress&) = delete;
    MultiDriveProgress& operator=(const MultiDriveProgress&) = delete;

    /// Null when the host gave no callback. It lives at least as long as this object.
    IKCDRProgress* SinkOf(size_t drive);
    /// The drive's job is over. A drive that succeeded counts as having reached the end; one that
    /// failed holds back the others no longer.
    void Ended(size_t drive, HRESULT result);

    struct State;

private:
    class DriveSink;

    const std::shared_ptr<State> m_state;
    std::vector<Ref<DriveSink>> m_sinks;
};

} // namespace tessaly
