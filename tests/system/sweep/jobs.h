#pragma once

// Small jobs as a host runs them. Each judges what it leaves by a disc or a file made without the module.

#include "system/sweep/trial.h"

namespace tessaly::test {

using Job = std::function<void(Trial&)>;

/// The tracks that `after` has beyond those of a write-once `before` are the session, with their
/// pauses, labels and layer split.
struct Recording {
    sim::Medium before;
    sim::Medium after;
    uint8_t writeMethod = WRITEMETHOD_TAO;
    /// With BURNPARAM_TESTWRITE the disc must stay as it was, whatever the result.
    uint32_t flags = 0;
    sim::RecorderOptions options = {};
    uint32_t burnOptions = BURNOPTION_FAIL_ON_FLUSH | BURNOPTION_FAIL_ON_CDTEXT;
};

Job Burn(Recording recording);
/// Through the direct track-at-once writer.
Job WriteDirectly(Recording recording);
/// In two drives at once, of which the first is the target of faults.
Job BurnTwice(Recording recording);
/// From an image of `after`.
Job BurnImage(Recording recording);
/// From `after` in another drive.
Job Copy(Recording recording);
/// From `after` in one drive to two others.
Job CopyTwice(Recording recording);

Job WriteDiscImage(sim::Medium disc);
/// From sources that hold the disc's tracks.
Job WriteSessionImage(sim::Medium disc);
Job WriteTape(uint32_t flags);
Job Erase(sim::Medium disc);

} // namespace tessaly::test
