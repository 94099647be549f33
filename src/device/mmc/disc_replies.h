#pragma once

// The replies that describe a medium. Addresses and counts are signed: a blank CD's next writable
// address can lie in the first pregap.

#include "cdformat/msf.h"
#include "runtime/bytes.h"

#include <array>
#include <optional>
#include <vector>

namespace tessaly {

enum class DiscStatus : uint8_t { Empty, Incomplete, Complete, Other };
enum class SessionState : uint8_t { Empty, Incomplete, Damaged, Complete };
enum class BackgroundFormat : uint8_t { Blank, Stopped, Running, Complete };

struct DiscInformation {
    bool erasable = false;
    DiscStatus status = DiscStatus::Empty;
    SessionState lastSessionState = SessionState::Empty;
    uint32_t sessions = 0;
    uint32_t firstTrackOfLastSession = 0;
    uint32_t lastTrack = 0;
    BackgroundFormat backgroundFormat = BackgroundFormat::Blank;
    /// The session format of a CD.
    uint8_t discType = 0;
    std::array<uint8_t, 4> id = {};
    std::array<uint8_t, 8> barCode = {};
    /// Where the lead-in of a CD's next session starts.
    Msf leadInTime;
    /// The last possible start of the lead-out: a time on a CD, an address on other media. A complete
    /// disc has neither.
    std::optional<Msf> leadOutTime;
    int32_t leadOutAddress = 0;
};

/// Empty for a reply too short to hold the disc status.
std::optional<DiscInformation> DecodeDiscInformation(ByteView reply);

struct TrackInformation {
    /// The low bytes of the two numbers.
    uint8_t track = 0;
    uint8_t session = 0;
    bool reserved = false;
    bool blank = false;
    bool packet = false;
    bool fixedPacket = false;
    bool nextWritableValid = false;
    bool lastRecordedValid = false;
    int32_t start = 0;
    int32_t nextWritable = 0;
    int32_t freeBlocks = 0;
    int32_t packetSize = 0;
    int32_t size = 0;
    int32_t lastRecorded = 0;
    int32_t lastLayerJump = 0;
};

/// Empty for a reply that ends before the free blocks.
std::optional<TrackInformation> DecodeTrackInformation(ByteView reply);

enum class CapacityKind : uint8_t { Unknown, Unformatted, Formatted, NoMedium };

struct FormatCapacities {
    struct Format {
        uint8_t type = 0;
        int32_t blocks = 0;
        /// The block size, for the types that format a whole disc.
        uint32_t parameter = 0;
    };

    CapacityKind kind = CapacityKind::Unknown;
    int32_t blocks = 0;
    uint32_t blockSize = 0;
    std::vector<Format> formats;
};

FormatCapacities DecodeFormatCapacities(ByteView reply);

/// The physical format information of a DVD or HD DVD.
struct PhysicalFormat {
    uint8_t bookType = 0;
    uint8_t partVersion = 0;
    /// One less than there are.
    uint8_t layers = 0;
    uint32_t startSector = 0;
    uint32_t endSector = 0;
    uint32_t layer0EndSector = 0;
};

std::optional<PhysicalFormat> DecodePhysicalFormat(ByteView reply);

struct Atip {
    bool rewritable = false;
    bool highSpeed = false;
    Msf leadInStart;
};

/// Empty for a reply that ends before the lead-in time.
std::optional<Atip> DecodeAtip(ByteView reply);

/// What the raw TOC tells of the sessions; the addresses are those of the last B0 pointer.
struct SessionPointers {
    uint32_t sessions = 0;
    std::optional<int32_t> leadOut;
    std::optional<int32_t> nextAddress;
};

SessionPointers DecodeSessionPointers(ByteView fullToc);

/// The last track or the last session, depending on the TOC format asked for.
uint8_t LastTocNumber(ByteView reply);

} // namespace tessaly
