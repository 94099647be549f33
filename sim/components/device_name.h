#pragma once

#include "tessaly/device.h"
#include "tessaly/host/com_object.h"

#include <string>

namespace tessaly::sim {

/// How a device object appears in a reported call: its drive letter, and "open" while a job holds it.
inline std::string DeviceName(IUnknown* device) {
    host::ComPtr<IQVDeviceControl> control;
    host::ComPtr<IQVDeviceBase> base;
    if (!device || FAILED(device->QueryInterface(IID_PPV_ARGS(control.GetAddressOf()))) ||
        FAILED(device->QueryInterface(IID_PPV_ARGS(base.GetAddressOf()))))
        return "no device object";
    return std::string(control->GetDisplayName()).substr(1, 2) + (base->IsOpen() ? " open" : "");
}

} // namespace tessaly::sim
