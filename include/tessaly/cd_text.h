#pragma once

#include <stdint.h>

// In a namespace, unlike the other published names, because these are so short.
namespace tessaly {

/// What a CD-Text item is (MMC annex J). Interfaces carry it as a `uint32_t`.
enum CDTextPackType : uint32_t {
    // Texts of the disc or of a track.
    TITLE = 0x80,
    PERFORMER,
    SONGWRITER,
    COMPOSER,
    ARRANGER,
    MESSAGE,
    // Bytes, of the disc alone.
    DISC_ID,
    GENRE,
    TOC_INFO1,
    TOC_INFO2,
    // Never recorded.
    RESERVED1,
    RESERVED2,
    RESERVED3,
    RESERVED4,

    UPC_EAN,        ///< the disc's product code, as a text
    ISRC = UPC_EAN, ///< the same type in a track
    SIZE_INFO,      ///< made by the recording itself
};

} // namespace tessaly
