#pragma once

// Finding the files of VIDEO_TS in an ISO 9660 volume. Each function reads one untrusted sector and
// ends its walk at a record that does not lie wholly inside it.

#include "dlt/ddp_job.h"
#include "runtime/bytes.h"

#include <optional>
#include <vector>

namespace tessaly {

inline constexpr uint32_t kVolumeDescriptorSector = 16;

struct PathTablePlace {
    uint32_t sector;
    uint32_t size;
};

/// What another standard keeps in a system-use area.
enum class SystemUse {
    Free,
    /// SUSP entries (IEEE P1281), as of Rock Ridge.
    Susp,
    /// CD-ROM XA attributes.
    Xa,
};

struct DirectoryRecord {
    std::string name; ///< in upper case
    SectorRange sectors;
    /// Where the system-use area lies in the directory's sector. Most records have none.
    size_t systemUseAt;
    size_t systemUseSize;
    SystemUse systemUse;

    /// False for "." and "..", and for any other name too short to have an extension.
    bool IsFile() const { return name.size() >= 5; }
    bool IsVideoObject() const;
    /// An IFO file or its backup.
    bool IsInformation() const;
    /// 0 for the video manager's files.
    uint32_t TitleSet() const;
};

PathTablePlace LocatePathTable(ByteView volumeDescriptor);

/// The first sector of the VIDEO_TS directory, from the little-endian path table.
std::optional<uint32_t> FindVideoTsDirectory(ByteView pathTableSector, uint32_t tableSize);

std::vector<DirectoryRecord> ReadDirectorySector(ByteView sector);

/// The length of a directory by its own first record: at least 1, and no more than a DVD can need.
uint32_t DirectorySectorCount(ByteView firstSector);

} // namespace tessaly
