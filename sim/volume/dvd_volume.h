#pragma once

#include "sim/scsi/fields.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace tessaly::sim {

/// A cell or a whole video object, in sectors of the image.
struct VideoExtent {
    uint32_t vobId;
    uint32_t first;
    uint32_t last;
};

/// Reads the ISO 9660 directories and the IFO files of a DVD image, which may be split into parts.
/// Whatever is missing or damaged throws a `std::exception`.
class DvdVolume {
public:
    explicit DvdVolume(const std::string& path);

    /// `path` is in upper case, as in "VIDEO_TS/VIDEO_TS.IFO".
    bool HasFile(const std::string& path) const { return m_files.contains(path); }
    /// Title set 0 is the video manager. `ending` is "0.IFO", "0.BUP", "0.VOB" or "1.VOB".
    uint32_t StartOf(uint32_t titleSet, const std::string& ending) const;

    uint8_t Region() const;
    uint32_t TitleSetCount() const;
    /// Of a title set's menus or titles, by its cell address table.
    std::vector<VideoExtent> Cells(uint32_t titleSet, bool titles) const;
    std::vector<VideoExtent> VideoObjects(uint32_t titleSet, bool titles) const;

private:
    struct Part {
        std::filesystem::path path;
        uint64_t size;
    };

    Bytes Read(uint64_t sector, size_t size) const;
    void ListDirectory(ByteSpan record, const std::string& prefix);
    Bytes Header(uint32_t titleSet) const;

    std::vector<Part> m_parts;
    /// The first sector of each file in a folder of the root.
    std::map<std::string, uint32_t> m_files;
};

} // namespace tessaly::sim
