#pragma once

#include "sim/recorder/recorder.h"

namespace tessaly::test {

/// Resets `drive` once, as a power failure would, just before the `nth` command (from 1) for which
/// `counts` is true.
inline void ResetBefore(sim::Recorder& drive, std::function<bool(sim::Opcode)> counts, size_t nth) {
    drive.SetHook(
        [&drive, counts = std::move(counts), nth, seen = size_t{0}](const host::Command& command) mutable {
            if (counts(static_cast<sim::Opcode>(command.cdb[0])) && ++seen == nth)
                drive.PowerOnReset();
            return std::optional<host::Reply>();
        });
}

inline void ResetBefore(sim::Recorder& drive, sim::Opcode opcode, size_t nth) {
    ResetBefore(
        drive, [opcode](sim::Opcode each) { return each == opcode; }, nth);
}

/// Resets `drive` while it works on its `nth` flush: just before the first command that follows it.
inline void ResetDuringFlush(sim::Recorder& drive, size_t nth) {
    drive.SetHook([&drive, nth, flushes = size_t{0}](const host::Command& command) mutable {
        if (flushes == nth) {
            drive.PowerOnReset();
            ++flushes;
        } else if (static_cast<sim::Opcode>(command.cdb[0]) == sim::Opcode::SynchronizeCache) {
            ++flushes;
        }
        return std::optional<host::Reply>();
    });
}

} // namespace tessaly::test
