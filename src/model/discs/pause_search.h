#pragma once

// Finding the pause, index 0 of the next track, that a CD's table of contents counts as the end of a track.

#include "runtime/bytes.h"
#include "tessaly/results.h"

#include <array>
#include <functional>
#include <optional>

namespace tessaly {

/// The most blocks that a search goes back from the end of a track: five seconds.
inline constexpr int32_t kSearchWindow = 375;

/// What a Q frame of ADR 1 tells. Times are in blocks; LBA 0 has the absolute time 150.
struct QPosition {
    int32_t relativeTime = 0;
    int32_t absoluteTime = 0;
    bool pause = false;
    /// As recorded, in BCD.
    uint8_t track = 0;
};

/// The Q frame of a block's sub-channel, which is 96 raw bytes or 16 of formatted Q.
std::array<uint8_t, 12> ExtractQFrame(ByteView subChannel);

/// Nothing for a frame that holds no position, such as a catalogue number or an ISRC.
std::optional<QPosition> DecodeQSubChannel(ByteView frame);

/// One block's Q sub-channel, as far as the search cares.
struct QBlock {
    bool readable = false;
    std::optional<QPosition> position;
};

/// Reads one block. A failure ends the search; a block that is merely unreadable is none.
using QBlockReader = std::function<HRESULT(int32_t lba, QBlock& block)>;

/// The blocks of pause at the end of the range from `first` to `last`. Unreadable blocks count as pause
/// where nothing but pause follows them, as the run-out of a track written track-at-once does.
HRESULT FindPauseStart(const QBlockReader& read, int32_t first, int32_t last, uint32_t& pauseLength);

} // namespace tessaly
