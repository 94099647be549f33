#include "engines/burn_steps.h"

#include "runtime/log.h"

#include <array>

namespace tessaly {
namespace {

constexpr size_t kModeHeaderSize = 8;
constexpr size_t kBlockDescriptorLengthAt = 6;
constexpr uint8_t kWriteParametersPage = 0x05;
constexpr uint8_t kParametersSavable = 0x80;
constexpr size_t kWriteTypeAt = 2;
constexpr uint8_t kTestWriteBit = 0x10;

} // namespace

DriveClaim::~DriveClaim() {
    if (!m_taken)
        return;
    m_busy.Clear();
    m_drive.base6->Ex_ResetFakeMediaRemoval();
    Log({.share = m_share}, "%s: Ex_ResetFakeMediaRemoval", m_engine);
}

HRESULT DriveClaim::Take() {
    RETURN_IF_FAILED(m_busy.Set());
    m_taken = true;
    m_drive.base6->Ex_SetFakeMediaRemoval();
    Log({.share = m_share}, "%s: Ex_SetFakeMediaRemoval()", m_engine);
    return S_OK;
}

HRESULT WriteBlocks(const Drive& drive, ConstByteSpan data, int32_t lba, uint32_t blocks) {
    if (!Accepted(drive->Write(data.data(), static_cast<uint32_t>(data.size()), lba, blocks)))
        return DeviceFailure(*drive, E_WRITE_FAILED);
    return S_OK;
}

bool FlushDrive(const Drive& drive, IQVThreadProgressTimer* timer) {
    return drive.Check(drive.base2->DoFlushCache(timer));
}

HRESULT FlushOrFail(const Drive& drive, IQVThreadProgressTimer* timer) {
    if (!FlushDrive(drive, timer) && (drive.action->GetActionValue() & BURNOPTION_FAIL_ON_FLUSH))
        return Fail(E_FLUSH_CACHE_FAILED);
    return S_OK;
}

HRESULT EjectMedium(const Drive& drive) {
    const auto eject = [&] {
        drive->SetCommandTimeout(kCommandTimeout);
        return drive.Check(drive->InsertEject(TRUE));
    };
    drive.Check(drive->LockUnlock(FALSE));
    if (eject())
        return S_OK;
    return eject() ? S_OK : Fail(E_DEVICE_NOT_READY);
}

void RestartUnit(const Drive& drive) {
    drive->StartStopUnit(TRUE);
    drive->StartStopUnit(FALSE);
}

void ClearTestWriteBit(const Drive& drive) {
    constexpr uint32_t kReplySize = 1024;
    constexpr uint32_t kAlignmentRoom = 128;
    std::array<uint8_t, kReplySize + kAlignmentRoom> scratch{};
    uint8_t* aligned = drive->GetDataBuffer(scratch.data());
    if (!aligned || !Accepted(drive->ModeSense(aligned, kReplySize, 0, kWriteParametersPage)))
        return;

    const ByteSpan reply(aligned, kReplySize);
    const size_t page = kModeHeaderSize + ByteView(reply).Be16(kBlockDescriptorLengthAt);
    if (!ByteView(reply).Has(page + kWriteTypeAt, 1))
        return;
    reply[page] &= static_cast<uint8_t>(~kParametersSavable);
    reply[page + kWriteTypeAt] &= static_cast<uint8_t>(~kTestWriteBit);
    drive->ModeSelect(aligned);
}

} // namespace tessaly
