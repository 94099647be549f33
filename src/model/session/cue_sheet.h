#pragma once

#include "model/session/track.h"
#include "tessaly/session.h"

namespace tessaly {

// The main data forms of MMC's SEND CUE SHEET: a kind of sector, and who makes how much of it. The
// host sends 2048 bytes of a mode 1 sector and 2336 of an XA or mode 2 one, unless it sends them whole.
inline constexpr uint8_t kFormAudio = 0x00;
inline constexpr uint8_t kFormMode1 = 0x10;
inline constexpr uint8_t kFormXa = 0x20;
inline constexpr uint8_t kFormMode2 = 0x30;
inline constexpr uint8_t kFormWholeSector = 0x01;
inline constexpr uint8_t kFormGeneratedAudio = 0x01;
inline constexpr uint8_t kFormGeneratedData = 0x04;
// The sub-channel data forms, in the two top bits.
inline constexpr uint8_t kFormRawSubChannel = 0x40;
inline constexpr uint8_t kFormPackedSubChannel = 0xC0;

/// What the variants of `IQVTrackMgr2::GetCueSheetEx` announce, in the order a recording tries them.
enum CueVariant : uint32_t {
    kCueUserData,        ///< each track's user data
    kCueWholeSectors,    ///< 2352 bytes a block, as all that follow unless they say otherwise
    kCueMode2Only,       ///< 2336 bytes a block
    kCuePlainTextLeadIn, ///< no copy bit in a lead-in with CD-Text
    kCueMode1Only,       ///< 2048 bytes a block
    kCuePlainIsrc,       ///< no control bits in ISRC entries
    kCueMode2LeadIn,     ///< a formless lead-in and lead-out around XA tracks
    kCueLastResort,
    kCueVariantCount,
};

/// The bit of the cue form that gives every track an index 0.
inline constexpr uint32_t kCueFormIndexZero = 0x2;

using CueSheet = std::vector<CueSheetEntry>;

/// A session that has just been laid out, with at least one track.
struct CueSession {
    std::span<const Ref<CXTrack>> tracks;
    uint32_t startLba = 0;
    uint32_t leadOutLba = 0;
    uint32_t firstTrackNumber = 1;
    /// Empty when there is none.
    std::string_view mcn;
};

/// Positions only, in the form of each track's user data.
CueSheet BuildCueSheet(const CueSession& session, bool hostPregapData);

/// With catalogue number and ISRCs. E_FAIL when the variant has no data form for a track.
HRESULT BuildCueSheetEx(const CueSession& session, uint32_t variant, bool cdText, uint32_t cueForm,
                        CueSheet& sheet);

} // namespace tessaly
