#pragma once

#include "host/drive_object.h"
#include "support/rig.h"

namespace tessaly::test {

/// A second way to a rig's drive, through a device object that never says why a command failed.
class TactfulDevice final : public host::DriveObject {
public:
    TactfulDevice(const ComPtr<XOVIBurnFactory>& burner, const Rig& rig) : DriveObject(rig.drive, "R:") {
        Require(As<XOVIDeviceMgr>(burner)->CreateDeviceAgent(this, &agent));
        Require(agent ? S_OK : E_POINTER);
    }
    ~TactfulDevice() override { agent->Release(); }

    HRESULT GetLastError() override { return S_OK; }

    IQVDeviceBase* agent = nullptr;
};

} // namespace tessaly::test
