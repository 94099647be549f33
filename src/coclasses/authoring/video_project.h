#pragma once

#include "runtime/com/interface_table.h"
#include "tessaly/components/video_authoring.h"

namespace tessaly {

/// The authoring component's project, with what must live as long as it does.
struct VideoProject {
    DiscLayerRecord discRecord = {};
    ComPtr<IDiscLayerProject> layers;
    DiscLayerResult* result = nullptr;
};

} // namespace tessaly
