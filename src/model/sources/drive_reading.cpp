/*
 * Finds a drive's transfer size, gives its readers suitably aligned memory, and tells from the
 * sense data whether a failed read was the block's fault.
 */
#include "model/sources/drive_reading.h"

#include "device/mmc/codes.h"

namespace tessaly {
namespace {

constexpr uint32_t kDefaultTransferSize = 65536;
constexpr uint32_t kAlignmentRoom = 128;

} // namespace

uint32_t TransferSizeOf(IQVDeviceBase& drive) {
    uint32_t size = 0;
    return SUCCEEDED(drive.GetTransferSize(&size)) && size != 0 ? size : kDefaultTransferSize;
}

HRESULT DriveBuffer::Reserve(IQVDeviceBase& drive, uint32_t size) {
    // Emptied first, so a failed Reserve leaves no span into old memory.
    m_span = {};
    if (size > UINT32_MAX - kAlignmentRoom)
        return Fail(E_OUTOFMEMORY);
    RETURN_IF_FAILED(m_memory.Reserve(size + kAlignmentRoom));
    const ByteSpan memory = m_memory.Span();
    // The drive may move the start by up to kAlignmentRoom bytes, and `size` bytes still fit
    // behind it. An address before the memory wraps to a huge offset, which the same test refuses.
    const uintptr_t offset = reinterpret_cast<uintptr_t>(drive.GetDataBuffer(memory.data())) -
                             reinterpret_cast<uintptr_t>(memory.data());
    if (offset > kAlignmentRoom)
        return Fail(E_FAIL);
    m_span = memory.subspan(offset, size);
    return S_OK;
}

bool IsBlockUnreadable(IQVDeviceBase& drive) {
    const uint8_t key = drive.GetSenseKey();
    // A pick-up that loses the track on a scratch reports a hardware error.
    if (key == kSenseHardwareError)
        return drive.GetAsc() != kAscInternalFailure;
    return key == kSenseMediumError || key == kSenseIllegalRequest || key == kSenseBlankCheck;
}

} // namespace tessaly
