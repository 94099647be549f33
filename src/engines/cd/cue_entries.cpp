/*
 * Renumbers a cue sheet's track entries for a further session and offers a sheet to the drive as
 * plain bytes.
 */
#include "engines/cd/cue_entries.h"

namespace tessaly {

void NumberTracksFrom(uint32_t first, std::span<CueSheetEntry> sheet) {
    const auto lowest = std::ranges::find_if(sheet, IsTrackEntry);
    if (lowest == sheet.end())
        return;
    // With `first` 4, a sheet of tracks 1, 1, 2 becomes 4, 4, 5.
    const uint32_t shift = first - lowest->track;
    for (CueSheetEntry& entry : sheet) {
        if (IsTrackEntry(entry))
            entry.track = static_cast<uint8_t>(entry.track + shift);
    }
}

bool OfferCueSheet(const Drive& drive, std::span<const CueSheetEntry> sheet) {
    const ConstByteSpan bytes = BytesOf(sheet);
    return Accepted(drive->SendCueSheet(bytes.data(), static_cast<uint32_t>(bytes.size())));
}

} // namespace tessaly
