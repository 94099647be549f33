/*
 * Finds the VIDEO_TS directory and its files in raw ISO 9660 sectors. The volume descriptor gives
 * the place of the path table, the path table gives the directory's first sector, and each
 * directory sector is then turned into records. The functions keep no state and read no device:
 * the caller fetches each sector and passes it in. Records also say where their system-use area
 * lies and whether another standard occupies it, which decides if copy-management marks may go
 * there.
 */
#include "dlt/iso_directory.h"

#include "runtime/text.h"

namespace tessaly {
namespace {

// ECMA-119: the primary volume descriptor, a path table record and a directory record.
constexpr size_t kPathTableSizeAt = 136;
constexpr size_t kPathTableSectorAt = 140;
constexpr size_t kExtentAt = 2;
constexpr size_t kPathNameAt = 8;
constexpr size_t kDataLengthAt = 10;
constexpr size_t kNameLengthAt = 32;
constexpr size_t kNameAt = 33;

// IEEE P1281: an entry starts with a signature of two letters, its length and its version. The XA
// attributes of a record carry their signature at bytes 6 and 7.
constexpr size_t kSuspLengthAt = 2;
constexpr size_t kSuspVersionAt = 3;
constexpr size_t kSuspHeaderSize = 4;
constexpr uint8_t kSuspVersion = 1;
constexpr size_t kXaSignatureAt = 6;

constexpr uint32_t kHighestTitleSet = 99;
// 99 title sets of 12 files each fill about 30 sectors.
constexpr uint32_t kLongestDirectory = 160;

bool Contains(std::string_view name, std::string_view part) {
    return name.find(part) != std::string_view::npos;
}

std::string UpperCase(std::string text) {
    for (char& letter : text) {
        if (letter >= 'a' && letter <= 'z')
            letter = static_cast<char>(letter - 'a' + 'A');
    }
    return text;
}

// ECMA-119 pads path table records and the names in directory records to an even length.
size_t Even(size_t length) {
    return length + length % 2;
}

bool IsLetter(uint8_t character) {
    return (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z');
}

// All the SUSP conditions must hold together, as two letters alone could be chance: "RR", length
// 5, version 1 passes if the area has at least 5 bytes. Whatever fits neither standard counts as
// free and may be overwritten.
SystemUse KindOfSystemUse(ByteView area) {
    const size_t length = area.U8(kSuspLengthAt);
    if (IsLetter(area.U8(0)) && IsLetter(area.U8(1)) && length >= kSuspHeaderSize && area.Has(0, length) &&
        area.U8(kSuspVersionAt) == kSuspVersion)
        return SystemUse::Susp;
    return area.Matches(kXaSignatureAt, "XA") ? SystemUse::Xa : SystemUse::Free;
}

} // namespace

// Searches within the name rather than at its end, because a version may follow the extension, as
// in "VTS_01_1.VOB;1".
bool DirectoryRecord::IsVideoObject() const {
    return Contains(name, ".VOB");
}

bool DirectoryRecord::IsInformation() const {
    return Contains(name, ".IFO") || Contains(name, ".BUP");
}

// "VTS_07_0.IFO;1" gives 7. A name that fits neither pattern gives 0, just as the manager's files
// do.
uint32_t DirectoryRecord::TitleSet() const {
    if (Contains(name, "VIDEO_TS"))
        return 0;
    for (uint32_t titleSet = 1; titleSet <= kHighestTitleSet; ++titleSet) {
        if (Contains(name, Format("VTS_%02u", titleSet)))
            return titleSet;
    }
    return 0;
}

// The size is stored in both byte orders and is read here from its big-endian half; the sector is
// that of the little-endian table.
PathTablePlace LocatePathTable(ByteView volumeDescriptor) {
    return {volumeDescriptor.Le32(kPathTableSectorAt), volumeDescriptor.Be32(kPathTableSizeAt)};
}

// The walk ends at tableSize or at the end of this one sector, whichever comes first. The root's
// one-byte name makes a record of 9 bytes, padded to 10. The parent is not looked at, so the first
// directory of that name wins.
std::optional<uint32_t> FindVideoTsDirectory(ByteView pathTableSector, uint32_t tableSize) {
    constexpr std::string_view kName = "VIDEO_TS";
    for (size_t at = 0; at < tableSize;) {
        const size_t length = pathTableSector.U8(at);
        if (!pathTableSector.Has(at, kPathNameAt + length))
            break;
        if (length == kName.size() &&
            EqualsIgnoringCase(pathTableSector.Text(at + kPathNameAt, length), kName))
            return pathTableSector.Le32(at + kExtentAt);
        at += Even(kPathNameAt + length);
    }
    return std::nullopt;
}

std::vector<DirectoryRecord> ReadDirectorySector(ByteView sector) {
    std::vector<DirectoryRecord> records;
    // Zeros fill a sector after its last record. A length of zero leaves no room for a name at
    // byte 33, so the check of the name ends the walk there.
    for (size_t at = 0; sector.Has(at, sector.U8(at)); at += sector.U8(at)) {
        const ByteView record = sector.Sub(at, sector.U8(at));
        const size_t nameLength = record.U8(kNameLengthAt);
        if (!record.Has(kNameAt, nameLength))
            break;
        // A name of 14 characters ends at byte 47, so its system-use area starts at 48. The
        // minimum covers a record that stops before the padding byte, where the size below would
        // otherwise wrap around.
        const size_t systemUse = std::min(Even(kNameAt + nameLength), record.Size());
        records.push_back({.name = UpperCase(record.Text(kNameAt, nameLength)),
                           .sectors = {record.Le32(kExtentAt), record.Le32(kDataLengthAt) / kDvdSectorSize},
                           .systemUseAt = at + systemUse,
                           .systemUseSize = record.Size() - systemUse,
                           .systemUse = KindOfSystemUse(record.Sub(systemUse))});
    }
    return records;
}

// The first record is the directory's own entry ".". A length of 5000 bytes gives 3 sectors and 0
// gives 1; the upper limit keeps a damaged length from causing a very long read.
uint32_t DirectorySectorCount(ByteView firstSector) {
    const uint64_t sectors = DivideRoundingUp(firstSector.Le32(kDataLengthAt), kDvdSectorSize);
    return static_cast<uint32_t>(std::clamp<uint64_t>(sectors, 1, kLongestDirectory));
}

} // namespace tessaly
