#include "drive_object.h"

#include <algorithm>

namespace tessaly::host {
namespace {

constexpr uintptr_t kBufferAlignment = 16;

std::string InquiryText(std::span<const uint8_t> reply, size_t offset, size_t width) {
    const auto field = reply.subspan(offset, width);
    std::string text(field.begin(), std::ranges::find(field, 0));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

template <class Value>
void SetOptional(Value* output, Value value) {
    if (output)
        *output = value;
}

} // namespace

ComPtr<IQVDeviceBase> CreateDeviceObject(std::shared_ptr<Transport> transport, std::string driveName) {
    return MakeComObject<DriveObject>(std::move(transport), std::move(driveName)).Get();
}

DriveObject::DriveObject(std::shared_ptr<Transport> transport, std::string driveName)
    : m_channel(std::move(transport)), m_driveName(std::move(driveName)) {}

HRESULT DriveObject::Open(uintptr_t /*first*/, uintptr_t /*second*/, uintptr_t /*third*/) {
    return m_channel.Open() ? S_OK : E_DEVICE_BUSY;
}

HRESULT DriveObject::Close() {
    m_channel.Close();
    return S_OK;
}

HRESULT DriveObject::GetScsiAddress(uint32_t* adapter, uint32_t* target, uint32_t* unit) {
    const Channel::Opened opened(m_channel);
    if (!opened)
        return E_DEVICE_BUSY;
    const ScsiAddress address = m_channel.Drive().Address();
    SetOptional(adapter, address.adapter);
    SetOptional(target, address.target);
    SetOptional(unit, address.unit);
    return S_OK;
}

HRESULT DriveObject::GetTransferSize(uint32_t* bytes) {
    const Channel::Opened opened(m_channel);
    if (!opened)
        return E_DEVICE_BUSY;
    SetOptional(bytes, m_channel.Drive().MaxTransfer());
    return S_OK;
}

uint8_t* DriveObject::GetDataBuffer(uint8_t* scratch) {
    return scratch + (0 - reinterpret_cast<uintptr_t>(scratch)) % kBufferAlignment;
}

HRESULT DriveObject::GetVendor(char* text) {
    return CopyIdentification(&Identification::vendor, text);
}

HRESULT DriveObject::GetProduct(char* text) {
    return CopyIdentification(&Identification::product, text);
}

HRESULT DriveObject::GetRevision(char* text) {
    return CopyIdentification(&Identification::revision, text);
}

const char* DriveObject::GetDisplayName() {
    if (m_displayName.empty()) {
        m_displayName = '[' + m_driveName + ']';
        if (const auto& drive = Identify())
            m_displayName += ' ' + drive->vendor + ' ' + drive->product + ' ' + drive->revision;
    }
    return m_displayName.c_str();
}

BOOL DriveObject::SetCommandTimeout(uint32_t seconds) {
    m_channel.SetTimeout(seconds);
    return m_channel.AwaitReady(seconds);
}

BOOL DriveObject::Ex_WaitForComplete(IQVThreadProgressTimer* timer) {
    return m_channel.AwaitReady(kLongestOperationSeconds, [timer](int32_t progress) {
        if (timer)
            timer->OnDeviceProgress(progress);
    });
}

BOOL DriveObject::Ex_WaitForLoadMedia(uint32_t seconds) {
    return m_channel.AwaitMedium(seconds);
}

BOOL DriveObject::DoFlushCache(IQVThreadProgressTimer* timer) {
    return RunToCompletion([this](BOOL immediate) { return FlushCache(immediate); }, timer);
}

BOOL DriveObject::DoCloseSession(IQVThreadProgressTimer* timer, uint8_t function) {
    return RunToCompletion([&](BOOL immediate) { return CloseSession(immediate, function); }, timer);
}

BOOL DriveObject::Ex_DoCloseTrack(IQVThreadProgressTimer* timer, uint32_t track) {
    return RunToCompletion([&](BOOL immediate) { return CloseTrack(immediate, track); }, timer);
}

// The mark is a named event that exists while it is set: every process sees it, and it goes away
// with a process that dies.
HRESULT DriveObject::Ex_CheckAndSetDeviceBusyState() {
    std::string identity = m_channel.Drive().Identity();
    std::ranges::replace(identity, '\\', '/');
    const std::string name = "Global\\Tessaly.DriveBusy." + identity;
    SetLastError(ERROR_SUCCESS);
    UniqueHandle mark(CreateEventA(nullptr, TRUE, FALSE, name.c_str()));
    if (!mark || ::GetLastError() == ERROR_ALREADY_EXISTS)
        return E_DEVICE_BUSY;
    m_busyMark = std::move(mark);
    return S_OK;
}

HRESULT DriveObject::Ex_ClearDeviceBusyState() {
    m_busyMark.reset();
    return S_OK;
}

HRESULT DriveObject::Ex_SetFakeMediaRemoval() {
    m_channel.HoldForJob(true);
    return S_OK;
}

HRESULT DriveObject::Ex_ResetFakeMediaRemoval() {
    m_channel.HoldForJob(false);
    return S_OK;
}

HRESULT DriveObject::Prepare(uint32_t /*first*/, uint32_t /*second*/) {
    constexpr uint32_t kSpinUpSeconds = 60;
    m_channel.AwaitReady(kSpinUpSeconds);
    return m_channel.Error();
}

HRESULT DriveObject::Erase(uint32_t type, uint32_t /*flag*/) {
    const auto blank = [&](BOOL immediate) { return Blank(immediate, static_cast<uint8_t>(type), 0); };
    return RunToCompletion(blank, nullptr) ? S_OK : E_ERASE_FAILED;
}

const std::optional<DriveObject::Identification>& DriveObject::Identify() {
    // The standard INQUIRY data (SPC).
    uint8_t reply[36];
    if (!m_identification && m_channel.Receive(Cdb(Opcode::Inquiry).Byte(4, sizeof reply), reply))
        m_identification = {InquiryText(reply, 8, 8), InquiryText(reply, 16, 16), InquiryText(reply, 32, 4)};
    return m_identification;
}

HRESULT DriveObject::CopyIdentification(std::string Identification::*field, char* text) {
    if (!text)
        return E_POINTER;
    const auto& drive = Identify();
    if (!drive)
        return m_channel.Error();
    const std::string& value = *drive.*field;
    text[value.copy(text, value.size())] = '\0';
    return S_OK;
}

bool DriveObject::RunToCompletion(const std::function<BOOL(BOOL immediate)>& command,
                                  IQVThreadProgressTimer* timer) {
    const Channel::Opened opened(m_channel);
    if (command(TRUE))
        return Ex_WaitForComplete(timer);
    return m_channel.WasIllegalRequest() && command(FALSE);
}

} // namespace tessaly::host
