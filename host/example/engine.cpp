#include "engine.h"

#include "tessaly/host/result_name.h"

#include <stdexcept>

namespace example {

void Check(HRESULT result, const char* step) {
    if (FAILED(result))
        throw std::runtime_error(std::string(step) + " failed: " + tessaly::host::ResultName(result) + " (" +
                                 tessaly::host::ResultText(result) + ")");
}

ComPtr<IQVDeviceBase> CreateAgent(const std::shared_ptr<tessaly::host::Transport>& transport,
                                  const std::string& driveName) {
    const auto device = tessaly::host::CreateDeviceObject(transport, driveName);
    IQVDeviceBase* agent = nullptr;
    Check(Create<XOVIDeviceMgr>(CLSID_OVXBurnCom)->CreateDeviceAgent(device.Get(), &agent),
          "opening the drive");
    // That gives no agent, and no failure, for a drive that is not there as for one of another kind.
    if (!agent && !transport->Open())
        throw std::runtime_error("there is no drive " + driveName);
    if (!agent) {
        transport->Close();
        throw std::runtime_error(driveName + " is neither an optical nor a tape drive");
    }
    // The agent arrives with a count of 0; the smart pointer's reference is its first.
    return agent;
}

} // namespace example
