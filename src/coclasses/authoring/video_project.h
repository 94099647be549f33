#pragma once

#include "coclasses/authoring/photo_set.h"
#include "tessaly/components/video_authoring.h"

#include <vector>

namespace tessaly {

/// The authoring component's project, with what must live as long as it does.
struct VideoProject {
    DiscLayerRecord discRecord = {};
    /// A title may keep its set without counting it, so the sets stay until the builder has run, and
    /// the project has gone.
    std::vector<Ref<CPhotoSet>> photoSets;
    ComPtr<IDiscLayerProject> layers;
    DiscLayerResult* result = nullptr;
};

} // namespace tessaly
