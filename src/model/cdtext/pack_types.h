#pragma once

#include "tessaly/cd_text.h"

#include <cstdint>

namespace tessaly {

inline constexpr uint32_t kCDTextBlocks = 8;
/// The language of a block that is not used.
inline constexpr uint32_t kLanguageUndefined = 0xFFFFFFFF;
inline constexpr uint32_t kLanguageEnglish = 0x09;

struct CDTextPackLabel {
    uint32_t packType;
    const char* label;
};

/// The pack types that can be stored, in the order of an image file.
inline constexpr CDTextPackLabel kCDTextPackLabels[] = {
    {TITLE, "Title"},         {PERFORMER, "Performer"}, {SONGWRITER, "Song writer"}, {COMPOSER, "Composer"},
    {ARRANGER, "Arranger"},   {MESSAGE, "Message"},     {DISC_ID, "Disc ID"},        {GENRE, "Genre"},
    {TOC_INFO1, "Info1"},     {TOC_INFO2, "Info2"},     {RESERVED1, "Reserved1"},    {RESERVED2, "Reserved2"},
    {RESERVED3, "Reserved3"}, {RESERVED4, "Reserved4"}, {UPC_EAN, "UPC/EAN/ISRC"},
};

const char* GetCDTextPackTypeName(bool isTrack, uint32_t packType);

/// `TITLE` for a value that is no pack type.
uint32_t NormalizeCDTextPackType(uint32_t packType);
bool IsBinaryCDTextPackType(uint32_t packType);
/// Whether a track, and not only the disc, may carry the type.
bool IsTrackCDTextPackType(uint32_t packType);

/// Any code that is negative as a signed value leaves its block unused.
constexpr bool IsCDTextLanguageDefined(uint32_t code) {
    return static_cast<int32_t>(code) >= 0;
}

const char* GetCDTextLanguageName(uint32_t code);

} // namespace tessaly
