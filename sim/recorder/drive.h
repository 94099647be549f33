#pragma once

#include "sim/recorder/options.h"
#include "sim/recorder/pacer.h"
#include "sim/recorder/recording.h"

namespace tessaly::sim {

/// An immediate command whose work is done, but which keeps the drive busy for some commands more.
struct Operation {
    Sense sense;
    uint32_t polls = 0;
    uint32_t pollsLeft = 0;
    /// Whether the cached blocks are written only at its end.
    bool flushes = false;
};

/// The state that the recorder's command handlers share.
struct Drive {
    explicit Drive(RecorderOptions driveOptions);

    bool HasMedium() const { return medium && !trayOpen; }
    /// The medium as the drive sees it, which during a test write is the rehearsal.
    Medium& Disc() { return rehearsal ? *rehearsal : *medium; }
    const Medium& Disc() const { return rehearsal ? *rehearsal : *medium; }
    /// Where recording commands take effect; refuses the command for a medium that takes none.
    Medium& DiscToWrite();
    bool IsTestWriting() const;
    bool IsRecording() const { return recording && recording->HasBegun(); }
    WriteParameters Parameters() const;
    const std::vector<uint32_t>& Speeds() const;

    /// Empties the buffer: ends a recording and fills begun ECC blocks.
    void Flush();
    /// Ends all work on the medium and forgets a test write, as when the spindle stops.
    void Stop();
    /// Keeps the medium as it is, before a WRITE that only the volatile cache will hold.
    void CacheWrite();
    /// What a power-on reset leaves: the cached blocks are lost, and so are a recording, a test write,
    /// an operation, the tray lock and the mode pages that were changed.
    void Reset();
    void BeginOperation(bool immediate, Sense sense);
    /// Brings the operation in progress a step nearer to its end, and ends it on the last step.
    host::Reply Poll();

    RecorderOptions options;
    std::optional<Medium> medium;
    /// The copy of the medium that a test write records on.
    std::optional<Medium> rehearsal;
    /// The medium as the last flush left it, while WRITEs since then are only in the volatile cache.
    std::optional<Medium> flushed;
    std::unique_ptr<Recording> recording;
    /// The current values of the mode pages that can be changed.
    std::map<uint8_t, Bytes> modePages;
    Operation operation;
    Pacer pacer;
    bool trayOpen = false;
    bool locked = false;
    bool mediumChanged = false;
    uint32_t readSpeed = UINT32_MAX;
    uint32_t writeSpeed = UINT32_MAX;
    uint32_t writesSinceBusy = 0;
};

} // namespace tessaly::sim
