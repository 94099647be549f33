#pragma once

// The copies that sibling components make, for discs that cannot be copied track by track.

#include "device/drive_guards.h"
#include "model/discs/disc_manager_base.h"

namespace tessaly {

/// The speed that leaves the choice to a component.
inline constexpr uint32_t kAnySpeed = 0xFFFFFFFF;

/// A disc with a UDF volume, in a drive that is closed.
struct PacketSource {
    const Drive& drive;
    uint32_t volumeFlags;
    uint32_t discInfo;
};

struct PacketCopyPlan {
    uint32_t neededBlocks = 0;
    uint32_t capacity = 0;
    void* workData = nullptr;
};

/// Copies the volume's entries through the UDF reader and writer.
HRESULT CopyByPacketWriting(const PacketSource& source, const Drive& target, const CopyJob& job);
HRESULT PlanPacketCopy(const PacketSource& source, const Drive& target, const char* workingFolder,
                       PacketCopyPlan& plan);

/// Has the data-disc builder record the files that Windows shows on the source drive.
HRESULT CopyFileByFile(const Drive& source, const Drive& target, const CopyJob& job);

/// Where Windows shows the drive's disc, as in "D:\". E_FILE_OPEN for a drive without a letter.
HRESULT GetDriveRoot(const Drive& drive, std::string& root);

/// An interface of the host's device object. Components get that, never the agent.
template <class Interface>
HRESULT GetDeviceObject(const Drive& drive, ComPtr<Interface>& result) {
    ComPtr<IQVDeviceBase> device;
    RETURN_IF_FAILED(drive.action3->GetDevice(device.GetAddressOf()));
    return Record(device ? QueryCom(device.Get(), result) : E_DEVICE_BUSY);
}

} // namespace tessaly
