/*
 * Sends SCSI command blocks to a Windows drive through DeviceIoControl and turns the outcome into
 * a Reply. Open gets the device handle and asks the adapter for its address, alignment and
 * transfer limit. Execute uses that alignment to choose between the caller's buffer and an aligned
 * copy, and Send builds and issues the request. The handle and the copy buffer are shared state
 * without a lock, so commands on one object must not overlap.
 */
#include "tessaly/host/pass_through.h"

#include "handle.h"

#include <algorithm>
#include <cstddef>
#include <vector>
#include <winioctl.h>

// Needs the declarations of <winioctl.h>.
#include <ntddscsi.h>

namespace tessaly::host {
namespace {

constexpr uint32_t kUsualTransfer = 65536;
constexpr uint32_t kPageSize = 4096;

// Status bytes (SAM).
constexpr UCHAR kGood = 0x00;
constexpr UCHAR kCheckCondition = 0x02;
constexpr UCHAR kBusy = 0x08;

// Header and sense data share one block because the driver finds the sense buffer by its offset
// from the start of the header.
struct Request {
    SCSI_PASS_THROUGH_DIRECT header;
    decltype(Reply::sense) sense;
};

UCHAR DataDirection(const Command& command) {
    // An empty buffer counts as no transfer, even if the command names a direction.
    if (command.data.empty() || command.direction == Direction::None)
        return SCSI_IOCTL_DATA_UNSPECIFIED;
    return command.direction == Direction::In ? SCSI_IOCTL_DATA_IN : SCSI_IOCTL_DATA_OUT;
}

Status StatusOf(UCHAR status) {
    switch (status) {
    case kGood:
        return Status::Good;
    case kCheckCondition:
        return Status::CheckCondition;
    case kBusy:
        return Status::Busy;
    default:
        return Status::Undelivered;
    }
}

class PassThrough final : public Transport {
public:
    explicit PassThrough(std::string driveName) : m_name(std::move(driveName)) {}

    bool Open() override {
        HANDLE device = CreateFileA(("\\\\.\\" + m_name).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        // CreateFileA reports failure with this value, not null, so it is tested before m_device
        // takes ownership.
        if (device == INVALID_HANDLE_VALUE)
            return false;
        m_device.reset(device);
        AskAdapter();
        return true;
    }

    void Close() override { m_device.reset(); }

    Reply Execute(const Command& command) override {
        // The direct request hands this address to the adapter, so it must be a multiple of
        // m_alignment. A null pointer, as with an empty span, passes too.
        if (reinterpret_cast<uintptr_t>(command.data.data()) % m_alignment == 0)
            return Send(command, command.data);

        m_bounce.resize(command.data.size() + m_alignment);
        // The skew runs from 1 to m_alignment, which the extra bytes above cover. With alignment
        // 4, an address with remainder 3 gives 1, and one with remainder 0 gives 4.
        const size_t skew = m_alignment - reinterpret_cast<uintptr_t>(m_bounce.data()) % m_alignment;
        const auto aligned = std::span(m_bounce).subspan(skew, command.data.size());
        // Copied for reads as well: the whole buffer is copied back afterwards, so bytes that the
        // drive did not fill keep the caller's values.
        std::ranges::copy(command.data, aligned.begin());
        const Reply reply = Send(command, aligned);
        if (command.direction == Direction::In)
            std::ranges::copy(aligned, command.data.begin());
        return reply;
    }

    uint32_t MaxTransfer() const override { return m_maxTransfer; }
    ScsiAddress Address() const override { return m_address; }

    /// The device that the name links to, so that "D:" and "CdRom0" are known as one drive.
    std::string Identity() const override {
        char target[MAX_PATH] = {};
        // When the name has no device mapping, the name itself serves as the identity.
        std::string identity = QueryDosDeviceA(m_name.c_str(), target, sizeof target) ? target : m_name;
        // Upper case makes "d:" and "D:" compare equal even in that fallback.
        CharUpperA(identity.data());
        return identity;
    }

private:
    template <class Answer>
    bool Ask(DWORD control, Answer& answer) {
        DWORD returned = 0;
        return DeviceIoControl(m_device.get(), control, nullptr, 0, &answer, sizeof answer, &returned,
                               nullptr);
    }

    /// Not every driver answers these; the defaults then stay.
    void AskAdapter() {
        if (SCSI_ADDRESS address = {}; Ask(IOCTL_SCSI_GET_ADDRESS, address))
            m_address = {address.PortNumber, address.TargetId, address.Lun};

        IO_SCSI_CAPABILITIES adapter = {};
        if (!Ask(IOCTL_SCSI_GET_CAPABILITIES, adapter) || adapter.MaximumTransferLength == 0)
            return;
        // The mask is one less than the alignment: 3 means 4-byte boundaries, and 0 gives 1, which
        // accepts every address.
        m_alignment = size_t{adapter.AlignmentMask} + 1;
        // With 16 physical pages, 16 <= 65536 / 4096 holds and the limit becomes 15 * 4096 =
        // 61440. With 17 it stays at 65536.
        m_maxTransfer = std::min<uint32_t>(adapter.MaximumTransferLength, kUsualTransfer);
        // A buffer that does not start on a page boundary touches one page more.
        if (adapter.MaximumPhysicalPages > 1 && adapter.MaximumPhysicalPages <= m_maxTransfer / kPageSize)
            m_maxTransfer = (adapter.MaximumPhysicalPages - 1) * kPageSize;
    }

    Reply Send(const Command& command, std::span<uint8_t> data) {
        Request request = {};
        SCSI_PASS_THROUGH_DIRECT& header = request.header;
        // A longer command block would overrun the fixed Cdb array in the copy below.
        if (command.cdb.size() > sizeof header.Cdb)
            return {.status = Status::Undelivered};
        header.Length = sizeof header;
        header.CdbLength = static_cast<UCHAR>(command.cdb.size());
        header.SenseInfoLength = sizeof request.sense;
        header.SenseInfoOffset = offsetof(Request, sense);
        header.DataIn = DataDirection(command);
        header.DataBuffer = data.data();
        header.DataTransferLength = static_cast<ULONG>(data.size());
        header.TimeOutValue = command.timeoutSeconds;
        std::ranges::copy(command.cdb, header.Cdb);

        DWORD returned = 0;
        // The request is both input and output: the driver writes the status, the length and the
        // sense data back into it. Success here means only that the request was carried out; the
        // drive's own verdict is in ScsiStatus.
        if (!DeviceIoControl(m_device.get(), IOCTL_SCSI_PASS_THROUGH_DIRECT, &request, sizeof request,
                             &request, sizeof request, &returned, nullptr))
            return {.status = Status::Undelivered};
        // DataTransferLength held the requested size on the way in and now holds the bytes moved.
        return {StatusOf(header.ScsiStatus), header.DataTransferLength, request.sense};
    }

    std::string m_name;
    UniqueHandle m_device;
    ScsiAddress m_address;
    uint32_t m_maxTransfer = kUsualTransfer;
    // Until an adapter answers, 1 lets every buffer go out directly.
    size_t m_alignment = 1;
    // Kept between commands so that its storage can be reused.
    std::vector<uint8_t> m_bounce;
};

} // namespace

std::shared_ptr<Transport> CreatePassThrough(const std::string& driveName) {
    return std::make_shared<PassThrough>(driveName);
}

} // namespace tessaly::host
