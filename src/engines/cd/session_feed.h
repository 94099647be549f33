#pragma once

#include "engines/cd/track_reader.h"
#include "tessaly/session.h"

#include <vector>

namespace tessaly {

/// A pregap, a track's content or the post-gap that ends it, as a cue sheet promises it to the drive.
struct Extent {
    enum class Part : uint8_t { Pregap, Content, PostGap };

    IQVTrack* track = nullptr;
    uint32_t trackIndex = 0;
    Part part = Part::Content;
    int32_t lba = 0;
    uint32_t blocks = 0;
    BlockFormat format;
    /// What its blocks are read from; null where they are built as silence.
    IQVTrack* content = nullptr;
};

using SessionPlan = std::vector<Extent>;

/// All that the host must send for a cue sheet of `tracks`, laid out from `startLba`. E_FAIL when the
/// sheet says anything that the tracks would not bear out.
HRESULT PlanSession(std::span<IQVTrack* const> tracks, std::span<const CueSheetEntry> cueSheet,
                    int32_t startLba, SessionPlan& plan);

uint64_t BlockCountOf(const SessionPlan& plan);

/// Reads a planned session piece by piece. No piece reaches from one extent into the next.
class SessionFeed {
public:
    explicit SessionFeed(const SessionPlan& plan) : m_left(plan) {}

    bool AtEnd() const { return m_left.empty(); }
    /// The extent that the next piece comes from.
    const Extent& Current() const { return m_left.front(); }

    /// `buffer` must have room for a block with its sub-channel.
    HRESULT Next(ByteSpan buffer, Piece& piece, uint32_t mostBlocks = UINT32_MAX);

private:
    std::span<const Extent> m_left;
    uint32_t m_done = 0;
    TrackReader m_reader;
};

} // namespace tessaly
