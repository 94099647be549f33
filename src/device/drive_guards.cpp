/*
 * Fetches an agent's interfaces once and sends a job's commands through them, while the guards
 * undo what the job changed when they go out of scope. `Drive::Attach` must have succeeded before
 * anything else here is used, because the interface pointers are followed without a test. Most
 * guards keep a reference to the `Drive`, which must therefore outlive them.
 */
#include "device/drive_guards.h"

#include "device/drive_reader.h"
#include "device/mmc/codes.h"
#include "tessaly/tape.h"

namespace tessaly {
namespace {

// The fold over `&&` stops at the first interface that is missing and returns that error; the
// pointers after it keep their old values.
template <class... Interfaces>
HRESULT BorrowAll(IUnknown* object, Interfaces*&... results) {
    HRESULT result = S_OK;
    static_cast<void>((SUCCEEDED(result = Borrow(object, results)) && ...));
    return result;
}

// Asks the device object behind the agent. The agent itself offers these interfaces in any case,
// so a query to it would tell nothing.
template <class Interface>
bool DeviceObjectOffers(IQVDeviceAction3& agent) {
    ComPtr<IQVDeviceBase> device;
    ComPtr<Interface> offered;
    return SUCCEEDED(agent.GetDevice(device.GetAddressOf())) && SUCCEEDED(QueryCom(device.Get(), offered));
}

} // namespace

HRESULT DeviceFailure(IQVDeviceBase& device, HRESULT unnamed) {
    const HRESULT named = device.GetLastError();
    return Fail(FAILED(named) ? named : unnamed);
}

HRESULT Drive::Attach(IQVDeviceBase* agent) {
    if (!agent)
        return Fail(E_INVALIDARG);
    // `client` goes first: a device object lacks it, and would count the queries that it answers.
    RETURN_IF_FAILED(BorrowAll(agent, client, client2, info, info2, infoEx, action, action2, action3, action4,
                               action5, base2, base4, base5, base6, base10));
    // A tape drive's agent answers a recorder's interfaces as well, but cannot do a recorder's job.
    if (Borrow<IQVDevice_SeqAccess>(agent))
        return Fail(E_DEVICE_BUSY);
    // Taken last, so a refused agent does not replace the one held before.
    m_agent = agent;
    return S_OK;
}

bool Drive::Check(BOOL answer) const {
    if (!Accepted(answer))
        action->LogSenseError();
    return Accepted(answer);
}

bool Drive::MayRetry() const {
    return m_agent->GetSenseKey() != kSenseUnitAttention;
}

bool Drive::FlushAndWait(IQVThreadProgressTimer* timer) const {
    return Check(DeviceObjectOffers<IQVDeviceBase2>(*action3) ? base2->DoFlushCache(timer)
                                                              : m_agent->FlushCache(FALSE));
}

bool Drive::CloseTrackAndWait(uint32_t track) const {
    return Check(DeviceObjectOffers<IQVDeviceBase4>(*action3) ? base4->Ex_DoCloseTrack(nullptr, track)
                                                              : m_agent->CloseTrack(FALSE, track));
}

bool Drive::CloseSessionAndWait(IQVThreadProgressTimer* timer, uint8_t function) const {
    return Check(DeviceObjectOffers<IQVDeviceBase2>(*action3) ? base2->DoCloseSession(timer, function)
                                                              : m_agent->CloseSession(FALSE, function));
}

HRESULT OpenDrive::Open() {
    // `m_open` stays false here, so the destructor does not close a drive that someone else
    // opened.
    if (m_device.IsOpen())
        return Fail(E_DEVICE_BUSY);
    RETURN_IF_FAILED(m_device.Open());
    m_open = true;
    return S_OK;
}

HRESULT OpenDrive::Close() {
    // The flag is cleared before the result is known, so a failed close is not repeated by the
    // destructor.
    return std::exchange(m_open, false) ? Record(m_device.Close()) : S_OK;
}

MediumLock::~MediumLock() {
    m_drive.Check(m_drive->LockUnlock(FALSE));
}

HRESULT BusyMark::Set() {
    RETURN_IF_FAILED(m_drive.base5->Ex_CheckAndSetDeviceBusyState());
    m_set = true;
    return S_OK;
}

void BusyMark::Clear() {
    // Clears only a mark that this object set, and only once, so another job's mark survives a
    // failed `Set`.
    if (std::exchange(m_set, false))
        m_drive.base5->Ex_ClearDeviceBusyState();
}

// The old flag is read before the new one is set, and `m_on` is worked out from it, so `m_before`
// must stay declared ahead of `m_on`.
TestWriteMode::TestWriteMode(const Drive& drive, uint32_t burnFlags)
    : m_drive(drive), m_before(drive.client->GetTestWrite()),
      m_on(m_before != 0 || (burnFlags & BURNPARAM_TESTWRITE) != 0) {
    if (m_on)
        m_drive.client->SetTestWrite(1);
}

HRESULT TestWriteMode::Confirm() const {
    if (!m_on)
        return S_OK;
    DriveReader reader;
    RETURN_IF_FAILED(reader.Attach(*m_drive));
    // Both must agree: the flag in the agent and the one in the drive's own write parameters page.
    // The page is read only if the agent still has its flag.
    const bool simulates =
        m_drive.client->GetTestWrite() && DecodeWritePage(reader.ModePage(kPageWriteParameters)).testWrite;
    return simulates ? S_OK : Fail(E_NOTIMPL);
}

} // namespace tessaly
