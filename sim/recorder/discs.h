#pragma once

#include "sim/recorder/cd_text.h"
#include "sim/recorder/medium.h"

/// Ready-made discs. Content that ends inside a block is filled with zeros.
namespace tessaly::sim {

enum class Closure {
    Finalized,
    Appendable,  ///< the last session is closed, and another may follow
    OpenSession, ///< the tracks are closed, their session is not
};

/// A disc as it is sold: DVD-RAM, HD DVD-RAM and `DvdRwRestricted` fully formatted, all others unrecorded
/// and unformatted. A `capacity` of 0 stands for the kind's own.
Medium BlankDisc(MediumKind kind, int32_t capacity = 0);

/// An overwritable disc with nothing written. `FormatState::InProgress` under restricted overwrite gives a
/// quick-formatted disc of size 0; `Complete` formats the whole capacity.
Medium FormattedDisc(MediumKind kind, FormatState state = FormatState::Complete, int32_t capacity = 0);

/// A disc of any kind with one track of 2048-byte blocks. With a larger `length`, zeros follow the content.
/// An overwritable disc is formatted to just that size (restricted overwrite) or to its capacity.
Medium DataDisc(MediumKind kind, ByteSpan content, Closure closure = Closure::Finalized, int32_t length = 0);

/// Adds a track to a DVD, BD or HD DVD that is blank or was made with another closure than `Finalized`.
void AddDataTrack(Medium& medium, ByteSpan content, Closure closure, int32_t length = 0);

struct CdTrack {
    SectorFormat format = SectorFormat::Audio;
    Bytes content;
    /// Empty blocks of index 0; the first track of a session, and a track-at-once track, get at least 150.
    int32_t pregap = 0;
    std::string isrc;
    /// Pre-emphasis, copy and channel bits; the data bit follows from the format.
    uint8_t control = 0;
    uint32_t session = 1;
    /// Where index 2, 3 and so on begin, counted from the track's start.
    std::vector<int32_t> indexes;
    /// When larger than the content, empty blocks follow it.
    int32_t length = 0;
    /// Ends in run-out blocks.
    bool trackAtOnce = false;
};

struct CdContent {
    std::vector<CdTrack> tracks;
    std::string mcn;
    /// See `MakeCdText`.
    Bytes cdTextPacks;
};

/// A pressed CD or, with another kind, a recorded one. A session with an XA track has the XA format.
Medium MakeCd(const CdContent& content, MediumKind kind = MediumKind::CdRom,
              Closure closure = Closure::Finalized);

/// A CD-RW whose one track of fixed 32-block packets holds the content.
Medium PacketCd(ByteSpan content, Closure closure = Closure::OpenSession);

} // namespace tessaly::sim
