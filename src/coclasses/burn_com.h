#pragma once

#include "runtime/com/co_class.h"
#include "runtime/com/hand_counted.h"
#include "tessaly/burn.h"

namespace tessaly {

/// The class through which a host records. Each group of methods has a source file of its own.
// clang-format off
class COVXBurnCom final : public CoClass<
    XOVIBurnFactory3
> {
    // clang-format on
public:
    HRESULT EstimateSize(IQVTrackMgr* session, IQVDeviceBase* agent, uint32_t* capacity,
                         uint32_t* neededBlocks, uint32_t burnFlags) override;
};

} // namespace tessaly
