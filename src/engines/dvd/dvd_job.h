#pragma once

#include "device/drive_guards.h"
#include "device/drive_reader.h"
#include "engines/dvd/block_feed.h"

namespace tessaly {

/// One burn in one drive, as the engine hands it to a writer.
struct DvdJob {
    bool Asks(uint32_t anyFlag) const { return (burnFlags & anyFlag) != 0; }
    bool DiscIs(uint32_t anyBit) const { return (discInfo & anyBit) != 0; }
    bool DiscExIs(uint32_t anyBit) const { return (discExInfo & anyBit) != 0; }

    IQVTrackMgr& session;
    /// A copy of the session's that is this burn's to change: other drives may record the same session.
    IQVSessionParameter& parameters;
    const Drive& drive;
    DriveReader& reader;
    const TestWriteMode& test;
    /// The first track's blocks, whose first reads were made before anything touched the disc.
    BlockFeed& feed;
    IKCDRProgress* sink;
    uint32_t burnFlags;
    uint32_t discInfo;
    uint32_t discExInfo;
    /// As the drive reported them before the burn; 0 on a disc that takes no more.
    uint32_t freeBlocks;
};

} // namespace tessaly
