#pragma once

// What a job needs of an agent: its interfaces, and guards that hand the drive back on every way out.

#include "runtime/com/hand_counted.h"
#include "tessaly/agent.h"

namespace tessaly {

/// Whether a drive command succeeded: only 1 means that.
constexpr bool Accepted(BOOL answer) {
    return answer == 1;
}

/// Why the last command failed: the device's own error, or `unnamed` when it names none.
HRESULT DeviceFailure(IQVDeviceBase& device, HRESULT unnamed);

/// A held agent with its interfaces at hand; `->` reaches its commands.
class Drive {
public:
    /// E_INVALIDARG for null, E_DEVICE_BUSY for the agent of a tape drive. Fails when `agent` is not an
    /// agent.
    HRESULT Attach(IQVDeviceBase* agent);

    IQVDeviceBase* Get() const { return m_agent.Get(); }
    IQVDeviceBase* operator->() const { return m_agent.Get(); }
    IQVDeviceBase& operator*() const { return *m_agent; }

    /// Whether a command succeeded; logs the sense data of one that did not.
    bool Check(BOOL answer) const;
    /// Whether a failed command may be sent once more: not after a unit attention, since the reset or
    /// the change of parameters behind it may have cost the drive the blocks in its cache and the
    /// job's write parameters, so that a close sent again would end a disc other than the one asked.
    bool MayRetry() const;

    // Checked long commands. The agent's own send nothing when the device object lacks their optional
    // interface; these then send the plain command, which leaves the timer to its estimate.
    bool FlushAndWait(IQVThreadProgressTimer* timer) const;
    bool CloseTrackAndWait(uint32_t track) const;
    bool CloseSessionAndWait(IQVThreadProgressTimer* timer, uint8_t function) const;

    IQVDeviceBase2* base2 = nullptr;
    IQVDeviceBase4* base4 = nullptr;
    IQVDeviceBase5* base5 = nullptr;
    IQVDeviceBase6* base6 = nullptr;
    IQVDeviceBase10* base10 = nullptr;
    IQVDeviceClient* client = nullptr;
    IQVDeviceClient2* client2 = nullptr;
    IQVDeviceInfo* info = nullptr;
    IQVDeviceInfo2* info2 = nullptr;
    IQVDeviceInfoEx* infoEx = nullptr;
    IQVDeviceAction* action = nullptr;
    IQVDeviceAction2* action2 = nullptr;
    IQVDeviceAction3* action3 = nullptr;
    IQVDeviceAction4* action4 = nullptr;
    IQVDeviceAction5* action5 = nullptr;

private:
    Ref<IQVDeviceBase> m_agent;
};

/// Keeps a drive open.
class OpenDrive {
public:
    explicit OpenDrive(IQVDeviceBase& device) : m_device(device) {}
    OpenDrive(const OpenDrive&) = delete;
    OpenDrive& operator=(const OpenDrive&) = delete;
    ~OpenDrive() { Close(); }

    /// E_DEVICE_BUSY when the drive is open already, which it then stays.
    HRESULT Open();
    /// For a job that may share the drive: one that is open already stays so afterwards.
    HRESULT OpenIfClosed() { return m_device.IsOpen() ? S_OK : Open(); }
    /// For a caller that wants the result; does nothing unless `Open` succeeded.
    HRESULT Close();

private:
    IQVDeviceBase& m_device;
    bool m_open = false;
};

/// Tells the device object that a job holds the drive, so that it keeps for the job's later commands
/// what the drive reports meanwhile: a reset, for one.
class JobHold {
public:
    explicit JobHold(const Drive& drive) : m_drive(drive) { m_drive.base6->Ex_SetFakeMediaRemoval(); }
    JobHold(const JobHold&) = delete;
    JobHold& operator=(const JobHold&) = delete;
    ~JobHold() { m_drive.base6->Ex_ResetFakeMediaRemoval(); }

private:
    const Drive& m_drive;
};

/// Keeps the medium in an open drive. A drive that refuses is logged and used all the same.
class MediumLock {
public:
    explicit MediumLock(const Drive& drive) : m_drive(drive) { m_drive.Check(m_drive->LockUnlock(TRUE)); }
    MediumLock(const MediumLock&) = delete;
    MediumLock& operator=(const MediumLock&) = delete;
    ~MediumLock();

private:
    const Drive& m_drive;
};

/// Marks a drive busy for its other users.
class BusyMark {
public:
    explicit BusyMark(const Drive& drive) : m_drive(drive) {}
    BusyMark(const BusyMark&) = delete;
    BusyMark& operator=(const BusyMark&) = delete;
    ~BusyMark() { Clear(); }

    /// Fails when another job holds the mark, which that job then keeps.
    HRESULT Set();
    void Clear();

private:
    const Drive& m_drive;
    bool m_set = false;
};

/// Switches the agent to test writing when a burn asks for it, and puts the flag back at the end.
class TestWriteMode {
public:
    TestWriteMode(const Drive& drive, uint32_t burnFlags);
    TestWriteMode(const TestWriteMode&) = delete;
    TestWriteMode& operator=(const TestWriteMode&) = delete;
    ~TestWriteMode() { m_drive.client->SetTestWrite(m_before); }

    /// Whether the burn is a test: by BURNPARAM_TESTWRITE, or by the flag that the host left on.
    bool IsOn() const { return m_on; }

    /// To be asked once the write parameters are sent: the agent, or the drive itself, drops the flag
    /// when it cannot simulate. E_NOTIMPL then, since going on would record for real.
    HRESULT Confirm() const;

private:
    const Drive& m_drive;
    uint8_t m_before;
    bool m_on;
};

} // namespace tessaly
