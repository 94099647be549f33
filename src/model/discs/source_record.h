#pragma once

#include "model/cdtext/cdtext_store.h"
#include "model/session/track_record.h"
#include "tessaly/flags.h"

#include <optional>

namespace tessaly {

/// One closed session of a CD.
struct SessionRecord {
    uint32_t leadOut = 0;
    uint32_t firstTrack = 0;
    uint32_t lastTrack = 0;
};

/// All that parsing learns of a disc or an image file.
struct SourceRecord {
    /// In disc order; an index into it is a track's position.
    std::vector<TrackRecord> tracks;
    std::vector<SessionRecord> sessions;
    /// Empty without CD-Text; else the disc's store, with the languages, and then one for each track.
    std::vector<CXCDTextStore> texts;
    /// Not terminated; all zero when the source has none.
    std::array<char, 13> mcn{};

    /// As the drive or the image's header reports them.
    uint32_t sessionCount = 0;
    uint32_t trackCount = 0;
    uint32_t discInfo = 0;
    uint32_t discExInfo = 0;
    /// 0 for one layer.
    uint32_t layerCount = 0;
    /// The blocks on layer 0, where known.
    std::optional<uint32_t> splitAddress;

    /// Whether the disc word has any of these DISCINFO bits.
    bool Has(uint32_t bits) const { return (discInfo & bits) != 0; }
    bool IsCd() const { return Has(DISCINFO_ANY_CD); }
    /// DVD, BD or HD DVD: the media of 2048-byte blocks.
    bool IsDvdFamily() const {
        return Has(DISCINFO_ANY_DVD) || (discExInfo & (DISCEXINFO_ANY_BD | DISCEXINFO_ANY_HDDVD)) != 0;
    }
    /// Replaces any CD-Text by empty stores for the disc and its tracks.
    void ResetTexts() { texts.assign(tracks.size() + 1, {}); }
};

/// The blocks of a track that hold data: up to its next writable or last recorded address where it has
/// one, else its length.
constexpr uint32_t RecordedBlocks(const TrackRecord& track) {
    if (track.nextWritable != kNoAddress)
        return track.nextWritable - track.start;
    return track.lastRecorded != kNoAddress ? track.lastRecorded + 1 - track.start : track.length;
}

} // namespace tessaly
