#pragma once

// How a drive's mode pages and features turn into the DEVINFO, DEVRWINFO and DEVEXINFO words.

#include "device/mmc/configuration.h"

#include <functional>

namespace tessaly {

struct CapabilityWords {
    uint32_t info = 0;
    uint32_t rw = 0;
    uint32_t ex = 0;

    CapabilityWords& operator|=(const CapabilityWords& other) {
        info |= other.info;
        rw |= other.rw;
        ex |= other.ex;
        return *this;
    }
};

CapabilityWords WordsOfCapabilitiesPage(ByteView page);

/// Asks the drive for one feature. The answer need only stay valid until the next call.
using FeatureSource = std::function<FeatureDescriptor(Feature)>;

/// Adds what the features tell, whether or not they are current. `words` brings the bits of the
/// capabilities page.
void AddFeatureWords(CapabilityWords& words, const FeatureSource& source);

/// Takes back what the drive can do, but not with the disc of this DISCINFO word.
void RestrictToDisc(CapabilityWords& words, uint32_t discInfo);

} // namespace tessaly
