/*
 * Carries out the drive commands that surround the writing of a burn: claiming the drive, logging
 * its state, flushing, ejecting and setting write parameters. `DriveClaim` holds the drive from a
 * successful `Take` until it is destroyed. The flush helpers share `RefusedFlush`, which decides
 * whether a refusal ends the burn. The two functions that change the write parameters go through
 * `EditWriteParameters`.
 */
#include "engines/burn_steps.h"

#include "device/drive_reader.h"
#include "runtime/component_loader.h"
#include "runtime/log.h"

namespace tessaly {
namespace {

/// Reads the write-parameters page, has it edited, and says whether the drive took it back.
template <class Edit>
bool EditWriteParameters(const Drive& drive, Edit edit) {
    DriveReader reader;
    // The tests run left to right, so a drive whose page is shorter than `WritePage::kSize` is
    // never sent an edited one.
    return SUCCEEDED(reader.Attach(*drive)) &&
           reader.ModePage(kPageWriteParameters).Size() >= WritePage::kSize && reader.SendWritePage(edit);
}

/// A flush that met a reset may have lost blocks, whatever the host allows.
HRESULT RefusedFlush(const Drive& drive) {
    // Either condition is enough to fail. A refusal is passed over only when the flag is cleared
    // and `MayRetry` still holds.
    const bool fails = (drive.action->GetActionValue() & BURNOPTION_FAIL_ON_FLUSH) != 0 || !drive.MayRetry();
    return fails ? Fail(E_FLUSH_CACHE_FAILED) : S_OK;
}

} // namespace

// An empty `m_hold` means that `Take` failed or never ran, so there is nothing to undo or log. The
// busy mark is cleared explicitly because plain member destruction would go the other way round,
// ending the hold first.
DriveClaim::~DriveClaim() {
    if (!m_hold)
        return;
    m_busy.Clear();
    m_hold.reset();
    Log({.share = m_share}, "%s: Ex_ResetFakeMediaRemoval", m_engine);
}

HRESULT DriveClaim::Take() {
    // The mark comes before the hold: if it is refused, `m_hold` stays empty and the destructor
    // leaves the other job's state alone.
    RETURN_IF_FAILED(m_busy.Set());
    m_hold.emplace(m_drive);
    Log({.share = m_share}, "%s: Ex_SetFakeMediaRemoval()", m_engine);
    return S_OK;
}

HRESULT LogTarget(const Drive& drive, uint32_t selection, const char* subject, bool ruled) {
    const Ref<IXLogUtil3> log = DiscManagerLog();
    // The dump tries out write parameters, which would undo those of a job that has the drive: its test
    // write would become a real one.
    BusyMark busy(drive);
    // A closed log or a busy drive counts as success, so the caller's burn goes on. Later
    // failures, such as a missing diagnostics component, are returned.
    if (!log || FAILED(busy.Set()))
        return S_OK;
    const auto writeHeading = [&](const std::string& heading) {
        const std::string rule(heading.size(), '=');
        for (const std::string* line : {&rule, &heading, &rule}) {
            if (ruled || line == &heading)
                Log({.share = Share::None}, "%s", line->c_str());
        }
    };
    ComPtr<XOVIDeviceParse> diagnostics;
    RETURN_IF_FAILED(CreateComponent(CLSID_OVXBurnCom, diagnostics));
    writeHeading(Format("==== Show Target %s information ====", subject));
    RETURN_IF_FAILED(diagnostics->DumpDeviceInfo(drive.Get(), selection, 0, log.Get()));
    writeHeading(Format("==== End Show Target %s information ====", subject));
    return S_OK;
}

HRESULT WriteBlocks(const Drive& drive, ConstByteSpan data, int32_t lba, uint32_t blocks) {
    if (!Accepted(drive->Write(data.data(), static_cast<uint32_t>(data.size()), lba, blocks)))
        return DeviceFailure(*drive, E_WRITE_FAILED);
    return S_OK;
}

bool FlushDrive(const Drive& drive, IQVThreadProgressTimer* timer) {
    return drive.FlushAndWait(timer);
}

HRESULT FlushOrFail(const Drive& drive, IQVThreadProgressTimer* timer) {
    return FlushDrive(drive, timer) ? S_OK : RefusedFlush(drive);
}

HRESULT FlushPlainly(const Drive& drive) {
    return drive.Check(drive->FlushCache(FALSE)) ? S_OK : RefusedFlush(drive);
}

HRESULT EjectMedium(const Drive& drive) {
    const auto eject = [&] {
        // Set again for each attempt, so the second eject also runs under the ordinary 60 seconds.
        drive->SetCommandTimeout(kCommandTimeout);
        return drive.Check(drive->InsertEject(TRUE));
    };
    // The result is ignored: a refused unlock still lets the eject be tried, and the eject decides
    // the outcome.
    drive.Check(drive->LockUnlock(FALSE));
    if (eject())
        return S_OK;
    return eject() ? S_OK : Fail(E_DEVICE_NOT_READY);
}

void RestartUnit(const Drive& drive) {
    drive->StartStopUnit(TRUE);
    drive->StartStopUnit(FALSE);
}

void Calibrate(const Drive& drive, const TestWriteMode& test) {
    if (!test.IsOn())
        drive.Check(drive->SendOpcInformation());
}

void ClearTestWriteBit(const Drive& drive) {
    EditWriteParameters(drive, [](WritePage& page) { page.testWrite = false; });
}

bool SelectIncrementalClosing(const Drive& drive, bool allowNextSession) {
    return EditWriteParameters(drive, [&](WritePage& page) {
        page.writeType = kWriteTypePacket;
        page.multiSession = allowNextSession ? kMultiSessionNext : kMultiSessionNone;
    });
}

} // namespace tessaly
