#include "sim/volume/dvd_volume.h"

#include <cctype>
#include <fstream>
#include <stdexcept>

namespace tessaly::sim {
namespace {

constexpr size_t kSector = 2048;
constexpr size_t kLargestTable = 1 << 20;

// ECMA-119. Of a number in both byte orders, the big-endian half is read.
constexpr uint32_t kDescriptorSector = 16;
constexpr size_t kRootRecordAt = 156;
constexpr size_t kExtentAt = 6;
constexpr size_t kDataLengthAt = 14;
constexpr size_t kFlagsAt = 25;
constexpr size_t kNameLengthAt = 32;
constexpr uint8_t kDirectoryFlag = 0x02;

// The first sector of an IFO file.
constexpr size_t kRegionAt = 0x23;
constexpr size_t kTitleSetCountAt = 0x3E;
constexpr size_t kMenuCellTableAt = 0xD8;
constexpr size_t kTitleCellTableAt = 0xE0;
constexpr uint32_t kMostTitleSets = 99;

constexpr size_t kCellTableHeaderSize = 8;
constexpr size_t kCellEntrySize = 12;

void Expect(bool condition, const char* what) {
    if (!condition)
        throw std::runtime_error(what);
}

ByteSpan Slice(ByteSpan bytes, size_t offset, size_t size) {
    Expect(offset + size <= bytes.size(), "a field lies outside its record");
    return bytes.subspan(offset, size);
}

uint32_t Field(ByteSpan bytes, size_t offset, size_t size) {
    return GetNumber(Slice(bytes, offset, size), 0, size);
}

bool HasText(ByteSpan bytes, size_t offset, std::string_view text) {
    return std::ranges::equal(Slice(bytes, offset, text.size()), text);
}

/// In upper case, without its version.
std::string NameOf(ByteSpan record) {
    std::string name;
    for (const uint8_t letter : Slice(record, kNameLengthAt + 1, Field(record, kNameLengthAt, 1)))
        name += static_cast<char>(std::toupper(letter));
    return name.substr(0, name.find(';'));
}

std::string Digits(size_t number, size_t width) {
    const std::string digits = std::to_string(number);
    return std::string(width - std::min(width, digits.size()), '0') + digits;
}

} // namespace

DvdVolume::DvdVolume(const std::string& path) {
    m_parts.push_back({path, std::filesystem::file_size(path)});
    while (std::filesystem::exists(path + ".000")) {
        const std::string next = path + "." + Digits(m_parts.size(), 3);
        if (!std::filesystem::exists(next))
            break;
        m_parts.push_back({next, std::filesystem::file_size(next)});
    }
    const Bytes descriptor = Read(kDescriptorSector, kSector);
    if (HasText(descriptor, 0, "\1CD001"))
        ListDirectory(ByteSpan(descriptor).subspan(kRootRecordAt), "");
}

Bytes DvdVolume::Read(uint64_t sector, size_t size) const {
    Expect(size <= kLargestTable, "a table is too large");
    Bytes bytes(size);
    uint64_t offset = sector * kSector;
    size_t done = 0;
    for (const Part& part : m_parts) {
        if (offset < part.size && done < size) {
            const size_t piece = std::min<uint64_t>(size - done, part.size - offset);
            std::ifstream file(part.path, std::ios::binary);
            file.seekg(static_cast<std::streamoff>(offset));
            file.read(reinterpret_cast<char*>(bytes.data() + done), static_cast<std::streamsize>(piece));
            Expect(file.good(), "a part cannot be read");
            done += piece;
        }
        offset -= std::min(offset, part.size);
    }
    Expect(done == size, "the image ends too early");
    return bytes;
}

void DvdVolume::ListDirectory(ByteSpan record, const std::string& prefix) {
    const Bytes directory = Read(Field(record, kExtentAt, 4), Field(record, kDataLengthAt, 4));
    for (size_t at = 0; at < directory.size();) {
        if (directory[at] == 0) {
            at += kSector - at % kSector;
            continue;
        }
        const ByteSpan entry = Slice(directory, at, directory[at]);
        const std::string name = NameOf(entry);
        if (!(Field(entry, kFlagsAt, 1) & kDirectoryFlag))
            m_files[prefix + name] = Field(entry, kExtentAt, 4);
        else if (prefix.empty() && name.size() > 1)
            ListDirectory(entry, name + "/");
        at += entry.size();
    }
}

uint32_t DvdVolume::StartOf(uint32_t titleSet, const std::string& ending) const {
    return m_files.at(titleSet == 0 ? "VIDEO_TS/VIDEO_TS" + ending.substr(1)
                                    : "VIDEO_TS/VTS_" + Digits(titleSet, 2) + "_" + ending);
}

Bytes DvdVolume::Header(uint32_t titleSet) const {
    Bytes header = Read(StartOf(titleSet, "0.IFO"), kSector);
    Expect(HasText(header, 0, titleSet == 0 ? "DVDVIDEO-VMG" : "DVDVIDEO-VTS"), "not an IFO file");
    return header;
}

uint8_t DvdVolume::Region() const {
    return Header(0)[kRegionAt];
}

uint32_t DvdVolume::TitleSetCount() const {
    const uint32_t count = Field(Header(0), kTitleSetCountAt, 2);
    Expect(count <= kMostTitleSets, "too many title sets");
    return count;
}

std::vector<VideoExtent> DvdVolume::Cells(uint32_t titleSet, bool titles) const {
    const uint32_t place = Field(Header(titleSet), titles ? kTitleCellTableAt : kMenuCellTableAt, 4);
    if (place == 0 || (titles && titleSet == 0))
        return {};
    const uint64_t sector = uint64_t{StartOf(titleSet, "0.IFO")} + place;
    const size_t lastByte = Field(Read(sector, kCellTableHeaderSize), 4, 4);
    const Bytes table = Read(sector, lastByte + 1);

    std::vector<VideoExtent> cells;
    for (size_t at = kCellTableHeaderSize; at + kCellEntrySize <= table.size(); at += kCellEntrySize) {
        const uint32_t base = StartOf(titleSet, titles ? "1.VOB" : "0.VOB");
        cells.push_back(
            {Field(table, at, 2), base + Field(table, at + 4, 4), base + Field(table, at + 8, 4)});
    }
    return cells;
}

std::vector<VideoExtent> DvdVolume::VideoObjects(uint32_t titleSet, bool titles) const {
    std::vector<VideoExtent> objects;
    for (const VideoExtent& cell : Cells(titleSet, titles)) {
        if (objects.empty() || objects.back().vobId != cell.vobId)
            objects.push_back(cell);
        objects.back().last = std::max(objects.back().last, cell.last);
    }
    return objects;
}

} // namespace tessaly::sim
