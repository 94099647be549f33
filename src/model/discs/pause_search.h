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
/// What lies between two recordings on a CD and cannot be read: the 2 run-out blocks that end the written
/// track, then the link block and 4 run-in blocks that begin the pause after it (Orange Book, part II).
inline constexpr uint32_t kLinkBlocks = 7;
/// Those of them that end the written track.
inline constexpr uint32_t kRunOutBlocks = 2;

/// Where a CD may hold the unreadable links that track-at-once recording leaves. A recorder tells a CD-R
/// from a pressed CD; a drive that cannot record calls both CD-ROM.
enum class Links {
    /// A pressed CD in a recorder, or a DVD: an unreadable block is damage wherever it lies.
    None,
    /// A CD-ROM to a drive that cannot record: a link only where its signature is, directly before a pause
    /// that can be read.
    Signed,
    /// A CD-R or CD-RW: also the run-out that ends a session's last track.
    Possible,
};

/// `recorder`: the drive records CDs, or does not say that it cannot.
Links LinksOn(uint32_t discInfo, bool recorder);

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

/// The blocks at the end of a track that are pause or cannot be read.
struct Pause {
    uint32_t length = 0;
    /// How many of them come before the first that says it is pause: a link between tracks, or damage.
    uint32_t unreadable = 0;
};

/// Measures the pause at the end of the range from `first` to `last`.
HRESULT FindPauseStart(const QBlockReader& read, int32_t first, int32_t last, Pause& pause);

/// The pause's length, less its unreadable blocks where they cannot be a link: those are damage, and stay
/// in the track for a copy to report. Unreadable blocks that no readable pause follows are no pause, but
/// where no track follows on a recordable CD, up to 2 are the run-out.
uint32_t CredibleLength(const Pause& pause, Links links, bool trackFollows);

} // namespace tessaly
