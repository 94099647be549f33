#pragma once

#include "sim/recorder/recorder.h"
#include "support/library.h"
#include "tessaly/agent.h"
#include "tessaly/burn.h"
#include "tessaly/host/device_object.h"

namespace tessaly::test {

struct DriveLetter {
    const char* name;
};

/// A simulated drive as a host sets one up: the unit, its device-command object and the agent.
template <class Unit>
class RigOf {
public:
    /// `arguments` are those of the unit's constructor. The library must outlive the rig.
    template <class... Arguments>
    explicit RigOf(const Library& library, Arguments&&... arguments)
        : RigOf(library, DriveLetter{"R:"}, std::forward<Arguments>(arguments)...) {}

    template <class... Arguments>
    RigOf(const Library& library, DriveLetter letter, Arguments&&... arguments)
        : drive(std::make_shared<Unit>(std::forward<Arguments>(arguments)...)),
          device(host::CreateDeviceObject(drive, letter.name)) {
        Require(library.Create<XOVIDeviceMgr>(CLSID_OVXBurnCom)->CreateDeviceAgent(device.Get(), &agent));
        Require(agent ? S_OK : E_POINTER);
    }

    RigOf(const RigOf&) = delete;
    RigOf& operator=(const RigOf&) = delete;
    ~RigOf() { agent->Release(); }

    /// Another interface of the agent.
    template <class Interface>
    Interface* Agent() const {
        return As<Interface>(agent);
    }

    /// What every job must leave behind: the drive closed and not marked busy.
    testing::AssertionResult IsIdle() const {
        if (device->IsOpen())
            return testing::AssertionFailure() << "the drive is still open";
        const auto busy = As<IQVDeviceBase5>(device);
        if (FAILED(busy->Ex_CheckAndSetDeviceBusyState()))
            return testing::AssertionFailure() << "the drive is still marked busy";
        busy->Ex_ClearDeviceBusyState();
        return testing::AssertionSuccess();
    }

    const std::shared_ptr<Unit> drive;
    const ComPtr<IQVDeviceBase> device;
    IQVDeviceBase* agent = nullptr;
};

using Rig = RigOf<sim::Recorder>;

} // namespace tessaly::test
