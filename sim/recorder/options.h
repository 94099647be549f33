#pragma once

#include "sim/scsi/unit.h"

#include <set>

namespace tessaly::sim {

/// The write type of mode page 05h. Disc-at-once on a DVD is `SessionAtOnce`.
enum class WriteType : uint8_t { Incremental, TrackAtOnce, SessionAtOnce, Raw };

/// Mode page 05h, decoded.
struct WriteParameters {
    WriteType writeType = WriteType::TrackAtOnce;
    bool testWrite = false;
    bool underrunProtection = false;
    /// 3 allows another session.
    uint8_t multiSession = 0;
    uint8_t trackMode = 0;
    uint8_t blockType = 0;
    uint8_t sessionFormat = 0;
};

/// What the drive can do. The defaults make one that reads and writes everything.
struct RecorderOptions {
    UnitOptions unit;

    /// MODE SELECT refuses these, and the features do not offer them.
    std::set<WriteType> refusedWriteTypes;
    std::set<uint8_t> refusedBlockTypes;
    /// When set, MODE SELECT refuses valid write parameters for which it answers false.
    std::function<bool(const WriteParameters&)> acceptsWriteParameters;
    /// When set, SEND CUE SHEET refuses a sheet for which it answers false.
    std::function<bool(ByteSpan cueSheet)> acceptsCueSheet;
    /// Without it the drive says so in its features, ignores the Test Write bit, and really writes.
    bool testWrite = true;
    bool underrunProtection = true;
    /// Offers the vendor's mode page 30h, a switch for link protection.
    bool linkProtectionPage = false;
    /// The sub-channel forms that READ CD delivers.
    bool readsRawSubChannel = true;
    bool readsFormattedQ = true;
    /// For a session that is written at once, the invisible track's next writable address is that of
    /// its index 1, as for track-at-once, and not that of its pregap. Drives differ in this.
    bool atOnceNextWritableAtIndex1 = false;
    /// For a session that is written at once, the invisible track gives no next writable address at all.
    bool atOnceNextWritableWithheld = false;
    /// SEND DISC STRUCTURE refuses a smaller layer 0.
    int32_t smallestLayerSplit = 0;
    /// Without it, READ DISC INFORMATION gives FF:FF:FF for a CD's last possible start of a lead-out, as
    /// a drive does that cannot tell it for the disc.
    bool tellsLastLeadOut = true;

    /// In kB/s, fastest first. The fastest is also the read speed.
    std::vector<uint32_t> cdSpeeds = {8467, 5645, 2822, 1411, 706};
    std::vector<uint32_t> dvdSpeeds = {22160, 11080, 5540, 2770};

    /// How many further commands find an immediate BLANK, FORMAT UNIT, flush or close still in progress.
    uint32_t busyPolls = 2;
    /// An immediate SYNCHRONIZE CACHE writes the cached blocks only when those commands are over, as a
    /// real drive takes its time for it, so that a reset before then loses them. Without it the blocks
    /// are written the moment the command arrives.
    bool flushTakesTime = false;
    /// When not 0, every so many WRITEs one is answered "long write in progress" and must be sent again.
    uint32_t longWriteEvery = 0;

    /// Checks addresses and sizes but neither keeps nor checks the data.
    bool discard = false;
    /// When not 0, WRITE takes real time: the data leaves a buffer of 2 MiB at this rate.
    double bytesPerSecond = 0;
};

} // namespace tessaly::sim
