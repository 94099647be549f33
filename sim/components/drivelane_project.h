#pragma once

#include "sim/components/stand_in.h"
#include "tessaly/components/video_authoring.h"

#include <vector>

struct DiscLayerResult {
    /// One for each title. They are not counted, as a title may keep them: the caller keeps each set
    /// until the build is over.
    std::vector<IKdvdPhotoSet*> photoSets;
    const DiscLayerRecord* discRecord = nullptr;
};

namespace tessaly::sim {

/// Its first title has a menu, as has every second one from there.
HRESULT CreateDiscLayerProject(REFIID iid, void** object);

} // namespace tessaly::sim
