#pragma once

#include "sim/recorder/cd_sector.h"
#include "sim/recorder/media_table.h"

#include <map>
#include <set>
#include <string>

namespace tessaly::sim {

inline constexpr uint8_t kControlData = 0x4;
inline constexpr uint8_t kSessionFormatXa = 0x20;

/// What a track's blocks are. Every track of a DVD, BD or HD DVD is `Mode1`.
enum class DataMode { Audio, Mode0, Mode1, Mode2, Xa };

/// The forms in which a CD sector's content is given; the drive adds the rest.
enum class SectorFormat {
    Audio,   ///< 2352 bytes
    Mode1,   ///< 2048 bytes
    Mode2,   ///< 2336 bytes, recorded as they are
    XaForm1, ///< 2048 bytes
    XaForm2, ///< 2324 bytes
    XaMixed, ///< 2332 bytes: the sub-header twice, then 2324 bytes of which form 1 uses 2048
    Whole,   ///< 2352 bytes: a complete data sector, not scrambled
};

size_t SizeOf(SectorFormat format);
DataMode ModeOf(SectorFormat format);

/// Numbered as the background format status of READ DISC INFORMATION.
enum class FormatState {
    Unformatted,
    Stopped,    ///< a background format was begun and stopped
    InProgress, ///< a background format runs; under restricted overwrite, the intermediate state
    Complete,
};

/// From `start` on it holds `length` blocks of the host, then `padding`, then `runOut`.
struct RecordedTrack {
    uint32_t number = 1;
    uint32_t session = 1;
    /// The address of index 1.
    int32_t start = 0;
    /// The blocks of index 0, which lie before `start`.
    int32_t pregap = 0;
    /// The first blocks of index 0 that, where the kind of track changes, keep the control and mode of the
    /// track before (ECMA-130).
    int32_t pregapOfEarlierKind = 0;
    /// On an overwritable medium: up to the highest block ever written.
    int32_t length = 0;
    /// Zero blocks that the drive added, to fill an ECC block, a reservation or a CD track's 4 seconds.
    int32_t padding = 0;
    /// The 2 blocks that end a track-at-once track: unreadable after data, silent after audio.
    int32_t runOut = 0;
    /// The size given by RESERVE TRACK, or 0.
    int32_t reserved = 0;
    uint8_t control = kControlData;
    DataMode mode = DataMode::Mode1;
    std::string isrc;
    /// Where index 2, 3 and so on begin, counted from `start`.
    std::vector<int32_t> indexes;
    /// The size of its fixed packets, or 0.
    int32_t packetSize = 0;
    bool incremental = false;
    bool closed = false;

    int32_t NextWritable() const { return start + length + padding; }
    int32_t End() const { return std::max(start + reserved, NextWritable()) + runOut; }
    bool operator==(const RecordedTrack&) const = default;
};

struct ClosedSession {
    /// 0x00, 0x10 for CD-I or 0x20 for CD-ROM XA.
    uint8_t format = 0;
    int32_t leadOut = 0;

    bool operator==(const ClosedSession&) const = default;
};

/// A disc, as a plain value: copy it before a job and compare afterwards to see that nothing changed.
/// `discs.h` makes them; a test may then adjust the fields. Blocks of zeros take no room.
class Medium {
public:
    MediumKind kind = MediumKind::CdR;
    /// In blocks; on a CD, the last possible start of the lead-out.
    int32_t capacity = 0;
    std::vector<RecordedTrack> tracks;
    std::vector<ClosedSession> sessions;
    /// No further session can be added.
    bool finalized = false;
    /// Why the disc is spoiled, after a session-at-once, raw or disc-at-once recording that did not end well.
    std::string damage;
    /// Blocks that fail to read.
    std::set<int32_t> unreadable;
    bool writeProtected = false;

    /// The start of a CD's first lead-in, which in the ATIP also names the maker: 97:26:66.
    int32_t leadInStart = -11'634;
    bool highSpeed = false;
    std::string mcn;
    /// The distinct 18-byte packs of the lead-in that have a right CRC, by block and sequence number.
    Bytes cdTextPacks;
    /// The 96 R-W symbols of each program block that has any.
    std::map<int32_t, Bytes> rwSymbols;

    FormatState format = FormatState::Unformatted;
    int32_t formattedSize = 0;
    /// A BD-RE formatted with defect management.
    bool spareAreas = false;
    /// A DVD-RW after a minimal BLANK takes only disc-at-once.
    bool minimallyBlanked = false;
    /// The blocks on layer 0 of a disc with two layers.
    int32_t layerSplit = 0;
    bool layerSplitFixed = false;

    const MediumType& Type() const { return TypeOf(kind); }
    bool IsCd() const { return Type().family == Family::Cd; }
    bool IsBlank() const { return tracks.empty() && damage.empty(); }
    /// Whether there are tracks behind the last closed session.
    bool HasOpenSession() const { return !tracks.empty() && tracks.back().session > sessions.size(); }
    /// The track that holds the block, in its pregap or behind; null when there is none.
    const RecordedTrack* TrackAt(int32_t address) const;
    /// The track whose control and mode a block of `track` has: the one before in the first part of a pregap
    /// at a change of kind, else `track` itself.
    const RecordedTrack& CodingTrack(const RecordedTrack& track, int32_t address) const;
    /// False also for a block outside every track.
    bool IsReadable(int32_t address) const;

    // The readers throw `std::out_of_range` for an unreadable block or a missing track.

    /// The user data of each block: 2352 bytes of audio, 2048 of mode 1, DVD or form 1, 2324 of form 2,
    /// 2336 in a `Mode0` or `Mode2` track.
    Bytes UserData(int32_t address, int32_t count) const;
    /// The user data of the `length` blocks of the track with that number.
    Bytes TrackData(uint32_t number) const;
    /// Whole unscrambled CD sectors of 2352 bytes.
    Bytes RawSectors(int32_t address, int32_t count) const;
    /// The text of a track, or with 0 of the disc, found by counting terminators as a player does.
    /// Empty when there is none; a double-byte text comes as its bytes. 0x80 is the title.
    std::string CdText(uint32_t track, uint8_t packType = 0x80, uint8_t block = 0) const;

    /// A readable CD block.
    cd::Sector SectorAt(int32_t address) const;
    cd::SectorType TypeOfSector(int32_t address, const cd::Sector& sector) const;

    /// Sets the content of 2048-byte blocks and leaves the tracks alone.
    void StoreBlocks(int32_t address, ByteSpan data);
    /// Sets the content of a CD sector; `subHeader` serves `XaForm1` and `XaForm2`. A `Whole` sector
    /// with a wrong sync, address or EDC becomes unreadable.
    void StoreSector(int32_t address, SectorFormat sectorFormat, ByteSpan data, cd::SubHeader subHeader = {});
    /// Removes everything that was recorded or formatted.
    void Erase();

    bool operator==(const Medium&) const = default;

private:
    struct Block {
        DataMode mode;
        /// Without what the drive generates; empty for zeros.
        Bytes content;

        bool operator==(const Block&) const = default;
    };

    void Keep(int32_t address, DataMode mode, ByteSpan content);
    const Block& BlockAt(int32_t address) const;

    std::map<int32_t, Block> m_blocks;
};

} // namespace tessaly::sim
