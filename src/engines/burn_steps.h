#pragma once

// The steps around a burn that are the same for CD and DVD.

#include "device/drive_guards.h"
#include "runtime/bytes.h"
#include "runtime/share_log.h"
#include "tessaly/diagnostics.h"

#include <optional>

namespace tessaly {

/// Takes a drive for a burn: marks it busy and has the host treat its medium as removed.
class DriveClaim {
public:
    /// `engine` starts the log lines; `share` is where their copies go.
    DriveClaim(const Drive& drive, const char* engine, Share share)
        : m_drive(drive), m_busy(drive), m_engine(engine), m_share(share) {}
    DriveClaim(const DriveClaim&) = delete;
    DriveClaim& operator=(const DriveClaim&) = delete;
    ~DriveClaim();

    /// Fails when another job has the drive, and then undoes nothing of that job's.
    HRESULT Take();

private:
    const Drive& m_drive;
    BusyMark m_busy;
    const char* m_engine;
    Share m_share;
    std::optional<JobHold> m_hold;
};

/// The seconds that a drive gets for an ordinary command, and for closing a disc or spinning up.
inline constexpr uint32_t kCommandTimeout = 60;
inline constexpr uint32_t kLongCommandTimeout = 3600;

inline constexpr uint32_t kTargetSummary =
    DEVDUMP_DISCINFO | DEVDUMP_DEVICEINFO | DEVDUMP_READDISCINFORMATION;

/// Describes an open drive and its disc in the disc-manager log, if that is open: the DEVDUMP_ blocks of
/// `selection` between a line that names `subject` and its end line, each between rules if `ruled`.
/// A drive that is marked busy is left alone.
HRESULT LogTarget(const Drive& drive, uint32_t selection, const char* subject, bool ruled);

/// Writes blocks; the device's error when it refuses, or E_WRITE_FAILED when it names none.
HRESULT WriteBlocks(const Drive& drive, ConstByteSpan data, int32_t lba, uint32_t blocks);

/// Whether the drive emptied its cache onto the medium.
bool FlushDrive(const Drive& drive, IQVThreadProgressTimer* timer = nullptr);
/// The same as a result: a refusal is E_FLUSH_CACHE_FAILED unless the host cleared
/// BURNOPTION_FAIL_ON_FLUSH.
HRESULT FlushOrFail(const Drive& drive, IQVThreadProgressTimer* timer = nullptr);
/// `FlushOrFail` by the plain command, which returns only when the drive is done.
HRESULT FlushPlainly(const Drive& drive);

/// Unlocks and ejects the medium, trying twice; E_DEVICE_NOT_READY when it stays in.
HRESULT EjectMedium(const Drive& drive);

/// Stops and starts the unit, which makes it forget what a test write pretended to record.
void RestartUnit(const Drive& drive);
/// Lets the drive calibrate its laser now rather than at its first write; it may decline. A test
/// leaves the disc's calibration area alone.
void Calibrate(const Drive& drive, const TestWriteMode& test);

/// Takes an open drive out of test mode, by its write-parameters page.
void ClearTestWriteBit(const Drive& drive);

/// Sets the same page up for closing a DVD's session, and says whether the drive took it.
bool SelectIncrementalClosing(const Drive& drive, bool allowNextSession);

} // namespace tessaly
