#include "coclasses/direct_cd.h"

#include "engines/cd/cd_steps.h"

namespace tessaly {
namespace {

constexpr uint32_t kCloseTrackRetryTimeout = 40;

HRESULT CheckDisc(uint32_t discInfo) {
    constexpr uint32_t kOpenSession = DISCINFO_ISAPPENDABLE | DISCINFO_ISSESSIONAPPENDABLE;
    if (discInfo == 0)
        return Fail(E_NO_DISC);
    if ((discInfo & DISCINFO_ANY_CD) == 0)
        return Fail(E_WRONG_MEDIA);
    if ((discInfo & DISCINFO_ISEMPTY) == 0 && (discInfo & kOpenSession) != kOpenSession)
        return Fail(E_DISC_NOT_APPENDABLE);
    return S_OK;
}

} // namespace

COVXDirectCD::~COVXDirectCD() {
    if (m_recording)
        m_recording->drive->LockUnlock(FALSE);
}

HRESULT COVXDirectCD::Open(IQVDeviceBase* agent, uint32_t burnFlags, uint32_t /*unused*/) {
    return Guard([&] {
        Drive drive;
        RETURN_IF_FAILED(drive.Attach(agent));
        if (m_recording)
            return Fail(E_INVALID_STATE);
        // Before the test-write flag is touched, which would reach into another job.
        if (drive->IsOpen())
            return Fail(E_DEVICE_BUSY);
        auto recording = std::make_unique<Recording>(drive, burnFlags);
        RETURN_IF_FAILED(recording->open.Open());
        RETURN_IF_FAILED(drive.info->GetDiscInfo(&recording->discInfo));
        RETURN_IF_FAILED(CheckDisc(recording->discInfo));
        drive->LockUnlock(TRUE);
        m_recording = std::move(recording);
        return SetSessionParameters(SESSIONFORMAT_CDROM, MS_FINAL);
    });
}

HRESULT COVXDirectCD::SetSessionParameters(uint8_t sessionFormat, uint8_t multiSessionMode) {
    return WhileOpen([&](Recording&) {
        m_session.SetSessionFormat(sessionFormat);
        m_session.SetMultiSessionMode(multiSessionMode);
        m_session.SetWriteMethod(WRITEMETHOD_TAO);
        return S_OK;
    });
}

HRESULT COVXDirectCD::SendParameters(Recording& recording) {
    recording.parametersSent = false;
    RETURN_IF_FAILED(recording.drive.action->SetWriteParameters(&recording.parameters, &m_session, FALSE));
    RETURN_IF_FAILED(recording.testWrite.Confirm());
    recording.parametersSent = true;
    return S_OK;
}

HRESULT COVXDirectCD::StartSession(Recording& recording) {
    RETURN_IF_FAILED(recording.drive.action->CheckAndEnableCache());
    RETURN_IF_FAILED(SendParameters(recording));
    if (recording.testWrite.IsOn())
        return S_OK;
    recording.drive->SendOpcInformation();
    if (!ClosesOpenSessionFirst(recording.discInfo, recording.flags))
        return S_OK;
    RETURN_IF_FAILED(CloseOpenSession(recording.drive, m_session, [&] { return SendParameters(recording); }));
    recording.discInfo &= ~DISCINFO_ISSESSIONAPPENDABLE;
    return SendParameters(recording);
}

HRESULT COVXDirectCD::OpenTrack(IQVDataWriter** writer, uint8_t dataBlockType, uint8_t trackMode,
                                uint32_t* startAddress, uint32_t blockSize) {
    return WhileOpen([&](Recording& recording) {
        CXWriteParameter& parameters = recording.parameters;
        if (parameters.GetDataBlockType() != dataBlockType || parameters.GetTrackMode() != trackMode)
            recording.parametersSent = false;
        parameters.SetDataBlockType(dataBlockType);
        parameters.SetTrackMode(trackMode);
        recording.drive->SetCommandTimeout(kCommandTimeout);

        const bool isFirst = recording.tracksWritten == 0;
        if (isFirst)
            RETURN_IF_FAILED(StartSession(recording));
        else if (!recording.parametersSent)
            RETURN_IF_FAILED(SendParameters(recording));

        NextTrack next;
        RETURN_IF_FAILED(FindNextTrack(recording.drive, recording.flags, next));
        if (next.lba == 0 && (recording.discInfo & DISCINFO_ISEMPTY) == 0)
            return Fail(E_TRACK_INFO);
        if (isFirst)
            recording.trackNumber = next.number;
        recording.address = next.lba;
        recording.blockSize = blockSize;
        SetOptional(startAddress, next.lba);
        SetOptional(writer, this);
        return S_OK;
    });
}

HRESULT COVXDirectCD::Write(const uint8_t* buffer, int32_t blocks, uint32_t* bytes, uint32_t* nextAddress) {
    SetOptional(nextAddress, 0);
    return WhileOpen([&](Recording& recording) {
        if (blocks < 1)
            return S_OK;
        // The drive would record by whatever parameters it still has, also in a test.
        if (!recording.parametersSent)
            return Fail(E_INVALID_STATE);
        const auto count = static_cast<uint32_t>(blocks);
        const uint64_t size = uint64_t{recording.blockSize} * count;
        if (!buffer || size > UINT32_MAX)
            return Fail(E_INVALIDARG);
        recording.trackUnfinished = true;
        if (!Accepted(recording.drive->Write(buffer, static_cast<uint32_t>(size), recording.address, count)))
            return Fail(E_WRITE_FAILED);
        if (!recording.testWrite.IsOn())
            recording.discInfo &= ~DISCINFO_ISEMPTY;
        recording.address += blocks;
        SetOptional(nextAddress, recording.address);
        SetOptional(bytes, size);
        return S_OK;
    });
}

HRESULT COVXDirectCD::CloseTrack() {
    return WhileOpen([](Recording& recording) {
        const Drive& drive = recording.drive;
        RETURN_IF_FAILED(FlushPlainly(drive));
        const auto close = [&] { return Accepted(drive->CloseTrack(FALSE, recording.trackNumber)); };
        if (!recording.testWrite.IsOn() && !close()) {
            drive->SetCommandTimeout(kCloseTrackRetryTimeout);
            if (!close())
                return Fail(E_CLOSE_TRACK_FAILED);
        }
        recording.trackUnfinished = false;
        ++recording.tracksWritten;
        ++recording.trackNumber;
        return S_OK;
    });
}

HRESULT COVXDirectCD::CloseSession() {
    return WhileOpen([&](Recording& recording) {
        RETURN_IF_FAILED(FlushPlainly(recording.drive));
        const bool closes = !recording.testWrite.IsOn() && !LeavesSessionOpen(m_session, recording.flags);
        if (closes && !Accepted(recording.drive->CloseSession(FALSE, kCloseSessionFunction)))
            return Fail(E_CLOSE_SESSION_FAILED);
        recording.tracksWritten = 0;
        return S_OK;
    });
}

HRESULT COVXDirectCD::Close() {
    const std::unique_ptr<Recording> recording = std::move(m_recording);
    if (!recording)
        return S_OK;
    return Guard([&] {
        // Only a flush ends a recording that was broken off.
        if (recording->trackUnfinished)
            FlushDrive(recording->drive);
        if (recording->testWrite.IsOn())
            ClearTestWriteBit(recording->drive);
        if ((recording->flags & BURNPARAM_DONOTEJECTAFTERBURNING) == 0) {
            recording->drive->LockUnlock(FALSE);
            recording->drive->InsertEject(TRUE);
        }
        return S_OK;
    });
}

} // namespace tessaly
