/*
 * Chooses a device agent by asking the drive what it is. InquireDeviceType sends an INQUIRY and
 * reads type and qualifier from the first reply byte; CreateDeviceAgent turns them into a tape
 * agent, the general agent or none.
 */
#include "coclasses/burn_com.h"

#include "device/agent/tape_agent.h"

namespace tessaly {
namespace {

// The peripheral device types of SPC.
constexpr uint8_t kTypeTape = 1;
constexpr uint8_t kTypeCdDvd = 5;
constexpr uint8_t kTypeOpticalMemory = 7;
constexpr uint8_t kTypeUnknown = 31;
constexpr uint8_t kQualifierVendorSpecific = 0x4;

} // namespace

uint8_t COVXBurnCom::InquireDeviceType(IQVDeviceBase& device, uint8_t& qualifier) {
    constexpr uint8_t kOpInquiry = 0x12;
    constexpr uint8_t kReplySize = 128;
    qualifier = 0;
    OpenDrive open(device);
    open.OpenIfClosed();

    uint32_t adapter = 0, target = 0, unit = 0;
    if (FAILED(Record(device.GetScsiAddress(&adapter, &target, &unit))))
        return kTypeUnknown;
    uint8_t scratch[1200] = {};
    uint8_t* const data = device.GetDataBuffer(scratch);
    // The unit number fills the top three bits of byte 1, so unit 2 is sent as 0x40.
    const uint8_t cdb[6] = {kOpInquiry, static_cast<uint8_t>(unit << 5), 0, 0, kReplySize};
    if (!data || !Accepted(device.ExecuteCdb(CDB_DATA_IN, data, kReplySize, sizeof cdb, cdb)))
        return kTypeUnknown;
    const ByteView reply = ByteSpan(data, kReplySize);
    // Both values share byte 0: 0x87 gives qualifier 4 and type 7.
    qualifier = reply.Bits(0, 5, 3);
    return reply.Bits(0, 0, 5);
}

HRESULT COVXBurnCom::CreateDeviceAgent(IQVDeviceBase* device, IQVDeviceBase** agent) {
    if (!device)
        return Fail(E_INVALIDARG);
    return Guard([&] {
        uint8_t qualifier = 0;
        Ref<CXQVDeviceAgent> made;
        switch (InquireDeviceType(*device, qualifier)) {
        case kTypeTape:
            made = MakeRef<CXQVSeqAccessDeviceAgent>();
            break;
        case kTypeOpticalMemory:
            if (qualifier & kQualifierVendorSpecific)
                return Fail(E_OUTOFMEMORY);
            [[fallthrough]];
        case kTypeCdDvd:
            made = MakeRef<CXQVDeviceAgent>();
            break;
        default:
            // Any other type, and an inquiry that failed, answers S_OK and leaves *agent
            // untouched.
            return S_OK;
        }
        RETURN_IF_FAILED(made->Init(device));
        // With no place to return it, the new agent is initialised and then released on return.
        if (agent) {
            made->Lend();
            *agent = made.Detach();
        }
        return S_OK;
    });
}

} // namespace tessaly
