#include "engines/cd/cue_entries.h"

namespace tessaly {

void NumberTracksFrom(uint32_t first, std::span<CueSheetEntry> sheet) {
    auto entries = sheet | std::views::filter(IsTrackEntry);
    if (entries.empty())
        return;
    const uint32_t shift = first - entries.front().track;
    for (CueSheetEntry& entry : entries)
        entry.track = static_cast<uint8_t>(entry.track + shift);
}

bool OfferCueSheet(const Drive& drive, std::span<const CueSheetEntry> sheet) {
    const ConstByteSpan bytes = BytesOf(sheet);
    return Accepted(drive->SendCueSheet(bytes.data(), static_cast<uint32_t>(bytes.size())));
}

} // namespace tessaly
