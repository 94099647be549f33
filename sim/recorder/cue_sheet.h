#pragma once

#include "sim/recorder/medium.h"

namespace tessaly::sim {

/// How the host sends the main channel of a block (MMC, data form of main data).
struct DataForm {
    uint8_t code;
    SectorFormat format;
    /// 0 when the drive generates the block.
    size_t size;
    /// The drive ignores the host's sync and header, and its EDC and ECC.
    size_t contentAt;
};

/// The blocks from one cue-sheet entry to the next.
struct CueExtent {
    int32_t begin;
    int32_t end;
    DataForm form;
    bool subChannel;
    uint8_t control = 0;

    size_t BlockSize() const;
};

struct CueSheet {
    std::string mcn;
    /// The host sends the lead-in's sub-channel.
    bool cdText = false;
    std::vector<RecordedTrack> tracks;
    std::vector<CueExtent> extents;
    int32_t leadOut = 0;
};

/// Refuses the command unless the sheet describes a session that can follow on the medium.
CueSheet ParseCueSheet(ByteSpan sheet, const Medium& medium);

} // namespace tessaly::sim
