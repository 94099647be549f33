#pragma once

#include "runtime/bytes.h"
#include "tessaly/block_types.h"

#include <array>

namespace tessaly {

/// An address that the drive does not report as valid.
inline constexpr uint32_t kNoAddress = 0xFFFFFFFF;

/// What is known of one track of a source disc or image.
struct TrackRecord {
    uint8_t control = 0;
    /// A `SourceBlockType`.
    uint32_t kind = BLOCKTYPE_AUDIO;
    uint8_t dataMode = 0;
    uint32_t start = 0;
    uint32_t length = 0;
    uint32_t session = 0;
    uint32_t number = 0;
    uint32_t pregap = 0;
    uint32_t nextWritable = kNoAddress;
    uint32_t freeBlocks = 0;
    bool packet = false;
    uint32_t lastRecorded = kNoAddress;
    /// Not terminated; all zero when the track has none.
    std::array<char, 12> isrc{};
    /// What the pause before it holds, where that is more than silence behind a track of another kind.
    enum class Pregap : uint8_t {
        Silence,
        /// Sound, or a block that cannot be read: a copy that records it must read it from the disc.
        Sound,
        /// Data, or sound behind blocks that cannot be read, which no copy records as they are.
        Uncopyable,
    };
    Pregap pregapHolds = Pregap::Silence;

    bool IsAudio() const { return (control & CONTROL_DATA) == 0; }
};

/// From the reply to READ TRACK INFORMATION.
TrackRecord DecodeTrackInformation(ByteView reply, bool forceMode1);

// From one descriptor of READ TOC, formats 2 and 0. Neither tells the length, or a data track's kind.
TrackRecord DecodeFullTocDescriptor(ByteView descriptor, bool isXa);
TrackRecord DecodeTocDescriptor(ByteView descriptor, bool isXa, bool isMsf);

} // namespace tessaly
