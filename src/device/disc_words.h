#pragma once

// How a drive's answers about its medium turn into the DISCINFO and DISCEXINFO words.

#include "device/mmc/codes.h"
#include "device/mmc/disc_replies.h"
#include "tessaly/flags.h"

namespace tessaly {

struct DiscWords {
    uint32_t info = 0;
    uint32_t ex = 0;

    bool IsCd() const { return info & DISCINFO_ANY_CD; }
    bool IsDvd() const { return info & DISCINFO_ANY_DVD; }
    bool IsBd() const { return ex & DISCEXINFO_ANY_BD; }
    bool IsHdDvd() const { return ex & DISCEXINFO_ANY_HDDVD; }
    uint32_t MediaClass() const;

    /// Different answers name different kinds, such as CD-ROM for any CD; this keeps the most exact.
    void KeepExactKind();

    DiscWords& operator|=(const DiscWords& other) {
        info |= other.info;
        ex |= other.ex;
        return *this;
    }
};

DiscWords WordsOf(const DiscInformation& disc);
DiscWords WordsOf(const PhysicalFormat& format);
DiscWords WordsOf(const Atip& atip);
DiscWords WordsOf(Profile profile);
DiscWords WordsOfMediumType(uint8_t mediumType);

// These take the reply to READ DISC STRUCTURE of the format that they name.
DiscWords WordsOfWriteProtection(ByteView reply);
DiscWords WordsOfRamMediumStatus(ByteView reply);
DiscWords WordsOfBdDiscDefinition(ByteView reply);
/// Adds the layers, and tells a recorded BD-R or BD-RE from the BD-ROM that a reader takes it for.
void ApplyBdDiscInformation(DiscWords& words, ByteView reply);

} // namespace tessaly
