#pragma once

#include "sim/recorder/discs.h"
#include "sim/recorder/options.h"
#include "sim/recorder/pacer.h"

#include <memory>

namespace tessaly::sim {

struct Drive;

/// An optical recorder that answers MMC command blocks and refuses what a real one refuses.
///
///     Recorder drive(BlankDisc(MediumKind::CdR));
///     ... burn through it ...
///     EXPECT_EQ(drive.Disc().TrackData(1), source) << drive.Refusals();
///
/// `ScsiUnit` adds the open state, the command log and injected faults.
class Recorder final : public ScsiUnit {
public:
    /// An empty drive.
    explicit Recorder(RecorderOptions options = {});
    /// A drive that is ready with the medium.
    explicit Recorder(Medium medium, RecorderOptions options = {});
    ~Recorder() override;

    /// Replaces the medium, closes the tray and raises a unit attention.
    void Insert(Medium medium);
    /// Closes the tray on the medium that was ejected.
    void Reload();
    void Remove();
    /// As after a power failure or a bus reset: the blocks written since the last flush are lost, and
    /// the next command meets a unit attention.
    void PowerOnReset();

    /// The medium, also while it lies in the open tray. Throws `std::bad_optional_access` without one.
    Medium& Disc();
    const Medium& Disc() const;

    bool IsTrayOpen() const;
    bool IsLocked() const;
    /// Whether a recording was begun that only a flush will end.
    bool IsRecording() const;

    /// May be changed between commands, except for `unit`.
    RecorderOptions& Options();
    WriteParameters CurrentWriteParameters() const;
    /// The offered speed that the last request led to, in kB/s.
    uint32_t ReadSpeed() const;
    uint32_t WriteSpeed() const;
    const WriteStatistics& Statistics() const;

private:
    void Dispatch(Request& request) override;
    host::Reply CurrentSense(const host::Reply& last) override;
    bool IgnoresAttention(Opcode opcode) const override;

    std::unique_ptr<Drive> m_drive;
};

} // namespace tessaly::sim
