#pragma once

#include "sim/components/stand_in.h"
#include "tessaly/components/video_authoring.h"

#include <vector>

struct DiscLayerResult {
    /// One for each title.
    std::vector<tessaly::sim::ComPtr<IKdvdPhotoSet>> photoSets;
    const DiscLayerRecord* discRecord = nullptr;
};

namespace tessaly::sim {

/// Its first title has a menu, as has every second one from there.
HRESULT CreateDiscLayerProject(REFIID iid, void** object);

} // namespace tessaly::sim
