#pragma once

#include "device/drive_guards.h"
#include "device/write_parameter.h"
#include "model/session/track_manager.h"
#include "runtime/com/co_class.h"
#include "tessaly/direct_cd.h"

#include <memory>

namespace tessaly {

/// Track-at-once writing, step by step at the host's command.
class COVXDirectCD final : public CoClass<IQVDataWriter, IQVDirectCD_TAO> {
public:
    ~COVXDirectCD() override;

    HRESULT Write(const uint8_t* buffer, int32_t blocks, uint32_t* bytes, uint32_t* nextAddress) override;

    HRESULT Open(IQVDeviceBase* agent, uint32_t burnFlags, uint32_t unused) override;
    HRESULT SetSessionParameters(uint8_t sessionFormat, uint8_t multiSessionMode) override;
    HRESULT OpenTrack(IQVDataWriter** writer, uint8_t dataBlockType, uint8_t trackMode,
                      uint32_t* startAddress, uint32_t blockSize) override;
    HRESULT CloseTrack() override;
    HRESULT CloseSession() override;
    HRESULT Close() override;

private:
    /// All that lasts from `Open` to `Close`.
    struct Recording {
        Recording(const Drive& attached, uint32_t burnFlags)
            : drive(attached), open(*drive), hold(drive), testWrite(drive, burnFlags), flags(burnFlags) {}

        const Drive drive;
        OpenDrive open;
        const JobHold hold;
        const TestWriteMode testWrite;
        const uint32_t flags;
        uint32_t discInfo = 0;

        CXWriteParameter parameters;
        /// Whether the drive has `parameters` as they are.
        bool parametersSent = false;
        bool trackUnfinished = false;
        /// The tracks closed in this session.
        uint32_t tracksWritten = 0;
        uint32_t trackNumber = 0;
        int32_t address = 0;
        uint32_t blockSize = kRawSectorSize;
    };

    /// Runs a step that needs the drive.
    template <class Step>
    HRESULT WhileOpen(Step&& step) {
        return m_recording ? Guard([&] { return Record(step(*m_recording)); }) : Fail(E_INVALID_STATE);
    }

    HRESULT SendParameters(Recording& recording);
    HRESULT StartSession(Recording& recording);

    /// Has no tracks; it keeps the session's parameters.
    CXTrackManager m_session;
    std::unique_ptr<Recording> m_recording;
};

} // namespace tessaly
