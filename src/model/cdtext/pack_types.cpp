/*
 * Names pack types and language codes and sorts pack types into groups. The group tests are range
 * checks, so they depend on the order of the pack type values from TITLE to SIZE_INFO.
 */
#include "model/cdtext/pack_types.h"

namespace tessaly {
namespace {

// Indexed by the distance from TITLE, so the entries must follow the values without a gap, the
// reserved ones included.
constexpr const char* kPackTypeNames[] = {
    "TITLE",     "PERFORMER", "SONGWRITER", "COMPOSER",  "ARRANGER",  "MESSAGE",   "DISC_ID", "GENRE",
    "TOC_INFO1", "TOC_INFO2", "RESERVED1",  "RESERVED2", "RESERVED3", "RESERVED4", "UPC_EAN", "SIZE_INFO",
};

constexpr struct {
    uint32_t code;
    const char* name;
} CDTextLanguageTable[] = {
    {0x75, "Chinese"},  {0x06, "Czech"},   {0x07, "Danish"},    {0x1D, "Dutch"},   {0x09, "English"},
    {0x27, "Finnish"},  {0x0F, "French"},  {0x08, "German"},    {0x70, "Greek"},   {0x1B, "Hungarian"},
    {0x69, "Japanese"}, {0x65, "Korean"},  {0x1E, "Norwegian"}, {0x20, "Polish"},  {0x21, "Portuguese"},
    {0x56, "Russian"},  {0x26, "Slovene"}, {0x0A, "Spanish"},   {0x28, "Swedish"}, {0x15, "Italian"},
};

bool IsPackType(uint32_t value) {
    return value >= TITLE && value <= SIZE_INFO;
}

} // namespace

const char* GetCDTextPackTypeName(bool isTrack, uint32_t packType) {
    if (!IsPackType(packType))
        return "UNKNOWN";
    // ISRC has the same code as UPC_EAN, so only the caller's flag can tell which name is meant.
    return isTrack && packType == ISRC ? "ISRC" : kPackTypeNames[packType - TITLE];
}

uint32_t NormalizeCDTextPackType(uint32_t packType) {
    return IsPackType(packType) ? packType : TITLE;
}

bool IsBinaryCDTextPackType(uint32_t packType) {
    return (packType >= DISC_ID && packType <= TOC_INFO2) || packType == SIZE_INFO;
}

bool IsTrackCDTextPackType(uint32_t packType) {
    return (packType >= TITLE && packType <= MESSAGE) || packType == ISRC;
}

const char* GetCDTextLanguageName(uint32_t code) {
    // Tested before the search so that an unused block reads differently from a code that is not
    // listed: 0xFFFFFFFF gives "Undefined" and 0x01 gives "Unknown".
    if (!IsCDTextLanguageDefined(code))
        return "Undefined";
    for (const auto& language : CDTextLanguageTable) {
        if (language.code == code)
            return language.name;
    }
    return "Unknown";
}

} // namespace tessaly
