#pragma once

// The reply to GET CONFIGURATION.

#include "device/mmc/codes.h"
#include "runtime/bytes.h"

#include <vector>

namespace tessaly {

/// One feature descriptor, no longer than it and its reply say; empty for a feature the drive lacks.
struct FeatureDescriptor {
    static constexpr size_t kHeaderSize = 4;

    ByteView bytes;

    bool Present() const { return !bytes.Empty(); }
    /// Whether the feature applies to the medium in the drive.
    bool Current() const { return bytes.Bit(2, 0); }
    uint8_t AdditionalLength() const { return bytes.U8(3); }
    /// A bit of the first byte after the header, where most features keep their flags.
    bool Flag(unsigned bit) const { return bytes.Bit(kHeaderSize, bit); }
};

/// The reply's first descriptor, if it is that of `feature`.
FeatureDescriptor FirstFeature(ByteView reply, Feature feature);

/// `Profile::None` also when the reply has no descriptor.
Profile CurrentProfile(ByteView reply);

std::vector<Profile> ListedProfiles(FeatureDescriptor profileList);

} // namespace tessaly
