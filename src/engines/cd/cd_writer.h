#pragma once

#include "engines/burn_progress.h"
#include "engines/cd/cd_steps.h"
#include "engines/cd/track_reader.h"

#include <optional>
#include <vector>

namespace tessaly {

/// One burn, as the write procedures that are tried for it see it.
struct CdBurn {
    IQVTrackMgr& session;
    IQVSessionParameter& parameters;
    const Drive& drive;
    BurnProgress progress;
    uint32_t flags;
    uint32_t discInfo;
    /// Where track-at-once starts, in place of the drive's next writable address.
    std::optional<int32_t> startAddress;
    /// A track brings R-W sub-channel data, which session-at-once and track-at-once do not record, so
    /// the burn never falls back to them.
    bool hasRWData = false;

    /// The last procedure ended because the drive refused its write parameters.
    bool parametersRefused = false;
    /// Blocks were sent, so starting over in another way would record them twice.
    bool hasWritten = false;
};

// The write procedures: track-at-once, session-at-once, disc-at-once and raw.
HRESULT _BurnTAO(CdBurn& burn);
HRESULT _BurnSAO(CdBurn& burn);
HRESULT _BurnDAO(CdBurn& burn);
HRESULT _BurnRAW(CdBurn& burn);

/// How a procedure's start and end differ from the others'.
struct WriterTraits {
    const char* startLine;
    const char* successLine;
    const char* failureLine;
    /// What its error entries in the shared log name; null keeps these lines out of that log.
    const char* source;
    bool queriesDevice;
    bool spinsUpAgain;
    /// The `SubChannelBit`s of the sub-channel types whose R-W data it records; a track with another
    /// is refused with E_NOTIMPL.
    uint32_t subChannels;
    /// The host sends each pregap, which can then hold what a copied pause held on its source disc.
    bool sendsPregaps;
};

constexpr uint32_t SubChannelBit(uint32_t subChannelType) {
    return 1u << subChannelType;
}

/// The start and the end of every write procedure, around its own `Write`.
class CdWriter {
public:
    CdWriter(const CdWriter&) = delete;
    CdWriter& operator=(const CdWriter&) = delete;
    virtual ~CdWriter() = default;

    /// Leaves the drive unlocked and closed on every way out.
    HRESULT Run();

protected:
    CdWriter(CdBurn& burn, const WriterTraits& traits)
        : m_burn(burn), m_drive(burn.drive), m_testWrite(burn.drive, burn.flags), m_traits(traits) {}

    /// Records the session, up to and including the last flush or close.
    virtual HRESULT Write() = 0;

    /// Takes the result of sending write parameters. A refusal allows a fallback.
    HRESULT CheckParameters(HRESULT sent);
    HRESULT SendTrackParameters(IQVTrack& track);
    /// Lets the drive calibrate its laser, which it may decline.
    void Calibrate() const;
    /// Closes the session that is open on the disc, unless this is a test.
    HRESULT CloseSessionFirst();
    /// For a procedure that can only write a whole session: a refusal when one stays open, and
    /// E_NOTIMPL for a test write that would have to close it first.
    HRESULT RequireNewSession();
    /// E_TRACK_INFO when the drive does not say where a disc with content goes on.
    HRESULT FindFirstTrack(NextTrack& next) const;
    /// Where a session written at once begins, with its first pregap: -150 on a blank disc, and else
    /// the next program area that the B0 pointer of the disc's last session names.
    HRESULT FindSessionStart(NextTrack& start) const;

    HRESULT Send(ConstByteSpan data, int32_t lba, uint32_t blocks);
    /// Reports the progress of a burn in which every track has the same share.
    void ReportTrackProgress(size_t trackIndex, uint64_t done, uint64_t total) const;

    bool IsDiscEmpty() const { return (m_burn.discInfo & DISCINFO_ISEMPTY) != 0; }

    CdBurn& m_burn;
    const Drive& m_drive;
    const TestWriteMode m_testWrite;
    /// At least one.
    std::vector<IQVTrack*> m_tracks;
    /// Has room for a sector with its sub-channel.
    uint32_t m_transferSize = 0;

private:
    HRESULT ListTracks();
    HRESULT RunWithDrive();
    HRESULT WriteAndFinish();
    /// E_DISC_SPACE when the session, with its pregaps, would end past the disc's last possible lead-out.
    HRESULT RequireRoom() const;
    HRESULT _FinishDevice() const;
    void Settle(HRESULT result) const;

    const WriterTraits& m_traits;
};

/// Stops and starts the unit and waits for it, so that it reads the disc anew.
void SpinUpAgain(const Drive& drive);

/// Whether a block type makes a session a CD-ROM XA one.
constexpr bool IsXaBlockType(uint32_t blockType) {
    return blockType >= BLOCKTYPE_MODE2 && blockType <= BLOCKTYPE_MODE2_MIXED;
}

} // namespace tessaly
