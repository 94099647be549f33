#pragma once

#include "cdformat/sub_channel.h"
#include "device/drive_guards.h"

namespace tessaly {

inline uint8_t AdrOf(const CueSheetEntry& entry) {
    return entry.ctlAdr & 0x0F;
}

inline int32_t LbaOf(const CueSheetEntry& entry) {
    return MsfToLba(entry.minute, entry.second, entry.frame, true);
}

/// Whether the entry belongs to a track, and not to the lead-in, lead-out or catalogue number.
inline bool IsTrackEntry(const CueSheetEntry& entry) {
    return AdrOf(entry) != kAdrMcn && entry.track != 0 && entry.track != kLeadOutTrack;
}

inline ConstByteSpan BytesOf(std::span<const CueSheetEntry> entries) {
    return {reinterpret_cast<const uint8_t*>(entries.data()), entries.size_bytes()};
}

/// Shifts the track numbers, so that a further session goes on where the disc's last one ended.
void NumberTracksFrom(uint32_t first, std::span<CueSheetEntry> sheet);

/// Whether the drive accepts the sheet.
bool OfferCueSheet(const Drive& drive, std::span<const CueSheetEntry> sheet);

} // namespace tessaly
