// The DVD structure parser. It really reads an image, so that real DVD-Video content can be mastered
// with it; of a mounted volume it only looks at the file names.

#include "sim/components/stand_in.h"
#include "sim/volume/dvd_volume.h"
#include "tessaly/components/dvd_parser.h"

namespace tessaly::sim {
namespace {

constexpr uint32_t kEccBlockSectors = 16;

// Each file found adds its bit, so a disc with both video and audio reports both.
constexpr std::pair<const char*, uint32_t> kContentFiles[] = {
    {"VIDEO_TS/VIDEO_TS.IFO", DVDCONTENT_VIDEO},
    {"AUDIO_TS/AUDIO_TS.IFO", DVDCONTENT_AUDIO},
    {"DVD_RTAV/VR_MANGR.IFO", DVDCONTENT_VIDEO_RECORDING},
};

// An error while looking counts as absence instead of throwing; DvdParser2::Open has no try block
// and relies on that.
bool Exists(const std::string& root, const char* name = "") {
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::path(root) / name, ignored);
}

/// Windows does not mount a simulated drive, so a folder beside the library stands for the root of "R:\":
/// the one named "drive-R".
std::string Mounted(const std::string& path) {
    const std::string folder = LibraryFolder() + "drive-" + path.substr(0, 1);
    // Only a bare root such as "R:\" is replaced, and only if its folder exists; "R:" or
    // "R:\VIDEO_TS" passes unchanged.
    return path.size() == 3 && path.ends_with(":\\") && Exists(folder) ? folder : path;
}

DvdVobRange Encode(const VideoExtent& extent) {
    DvdVobRange range;
    PutNumber(range.first, 0, 4, extent.first);
    PutNumber(range.last, 0, 4, extent.last);
    return range;
}

/// Both `Open` methods are one: a folder is taken as a volume's root, and a file as an image.
class DvdParser final
    : public StandIn<IDvdParser, IDvdDiscParser, IDvdImageInfo, IDvdVolumeInfo, IDvdLayerInfo> {
public:
    HRESULT Open(const char* name, uint32_t flags) override {
        REPORT_CALL("Open(%s, 0x%x)", name, flags);
        const std::string path = Mounted(name);
        // The earlier source is forgotten first, so that a failing Open leaves no answers about
        // it.
        m_kind = 0;
        m_volume.reset();
        try {
            // A path that does not exist is no directory either, so it goes to DvdVolume as an
            // image would.
            if (!std::filesystem::is_directory(path))
                m_volume.emplace(path);
            // For a folder m_volume stays empty: GetContentKind then works from the file names,
            // while the methods that use ReadImage answer E_INVALID_STATE.
            for (const auto& [file, bit] : kContentFiles)
                m_kind |= (m_volume ? m_volume->HasFile(file) : Exists(path, file)) ? bit : 0;
            return S_OK;
        } catch (const std::exception&) {
            return Exists(path) ? E_IMAGE_INVALID : E_FILE_OPEN;
        }
    }

    HRESULT GetContentKind(uint32_t* kind) override {
        REPORT_CALL("GetContentKind()");
        *kind = m_kind;
        return S_OK;
    }

    HRESULT GetTitleSetCount(uint32_t* count) override {
        REPORT_CALL("GetTitleSetCount()");
        // The result is stored only after the volume has answered, so an exception leaves the
        // caller's value as it was.
        return ReadImage([&] { *count = m_volume->TitleSetCount(); });
    }

    HRESULT GetRegionCode(uint8_t* region) override {
        REPORT_CALL("GetRegionCode()");
        return ReadImage([&] { *region = m_volume->Region(); });
    }

    HRESULT GetFileStartSector(uint32_t titleSet, uint32_t part, uint32_t file, uint8_t* sector) override {
        REPORT_CALL("GetFileStartSector(%u, %u, %u)", titleSet, part, file);
        // Any value other than DVDFILE_BUP selects the IFO. The part number is reported and
        // otherwise unused.
        const char* ending = file == DVDFILE_BUP ? "0.BUP" : "0.IFO";
        // The caller's pointer must have room for four bytes, although its type speaks of one.
        return ReadImage([&] { PutNumber({sector, 4}, 0, 4, m_volume->StartOf(titleSet, ending)); });
    }

    HRESULT GetVobRanges(uint32_t volume, uint32_t titleSet, uint32_t kind, uint32_t* count,
                         DvdVobRange* ranges) override {
        REPORT_CALL("GetVobRanges(%u, %u, %u)", volume, titleSet, kind);
        return ReadImage([&] {
            const auto objects = m_volume->VideoObjects(titleSet, kind == DVDVOB_TITLE);
            *count = static_cast<uint32_t>(objects.size());
            // A caller can ask with null ranges for the count first, then pass an array with room
            // for that many. The incoming *count is not read as a limit.
            if (ranges)
                std::ranges::transform(objects, ranges, Encode);
        });
    }

    HRESULT GetCellRanges(uint32_t volume, uint32_t titleSet, uint32_t kind, uint32_t* count,
                          DvdCellRange* ranges) override {
        REPORT_CALL("GetCellRanges(%u, %u, %u)", volume, titleSet, kind);
        return ReadImage([&] {
            const auto cells = m_volume->Cells(titleSet, kind == DVDVOB_TITLE);
            *count = static_cast<uint32_t>(cells.size());
            // The null test sits in the loop condition, so a call for the count alone copies
            // nothing. Members other than sectors get their default values.
            for (size_t index = 0; ranges && index < cells.size(); ++index)
                ranges[index] = {.sectors = Encode(cells[index])};
        });
    }

    /// Chooses the first cell of a title that starts an ECC block in the second half of the image.
    HRESULT GetLayerBreak(uint32_t lowest, uint32_t highest, uint32_t reserved1, uint32_t reserved2,
                          uint32_t* layerBreak, DvdLayerRecord* record) override {
        REPORT_CALL("GetLayerBreak(%u, 0x%x, %u, %u, %u blocks)", lowest, highest, reserved1, reserved2,
                    record->totalBlocks);
        const uint32_t total = record->totalBlocks;
        const auto suits = [&](const VideoExtent& cell) {
            // The last test keeps the second layer no longer than the first: of 1000 sectors, a
            // cell at 512 leaves 488 and suits, while one at 496 leaves 504 and does not. The test
            // against total turns down a cell at the very end, which would leave 0 sectors and
            // otherwise pass.
            return cell.first % kEccBlockSectors == 0 && cell.first >= lowest && cell.first <= highest &&
                   cell.first < total && total - cell.first <= cell.first;
        };
        // Cleared before the image is read, so it is 0 after a failure too. When no cell suits,
        // the call still gives S_OK and *layerBreak stays untouched; callers must look at found.
        record->found = 0;
        return ReadImage([&] {
            // Without DVD-Video content there are no title sets to search, and the loop does not
            // run.
            const uint32_t titleSets = (m_kind & DVDCONTENT_VIDEO) ? m_volume->TitleSetCount() : 0;
            // Title sets count from 1, and the search ends with the first set that has a suitable
            // cell.
            for (uint32_t titleSet = 1; titleSet <= titleSets && !record->found; ++titleSet) {
                const auto cells = m_volume->Cells(titleSet, true);
                if (const auto cell = std::ranges::find_if(cells, suits); cell != cells.end()) {
                    *layerBreak = cell->first;
                    record->found = 1;
                }
            }
        });
    }

private:
    // Runs a reading of the open image and turns its exceptions into E_IMAGE_INVALID, so that none
    // crosses the COM interface. Methods that touch m_volume after Open go through here, since it
    // also checks that there is an image.
    template <class Reading>
    HRESULT ReadImage(Reading reading) const {
        if (!m_volume)
            return E_INVALID_STATE;
        try {
            reading();
            return S_OK;
        } catch (const std::exception&) {
            return E_IMAGE_INVALID;
        }
    }

    uint32_t m_kind = 0;
    // Empty until an image is opened, and again after a folder is.
    std::optional<DvdVolume> m_volume;
};

/// Finds video on a volume that has a recorder's VIDEO_RM folder.
class DvdParser2 final : public StandIn<IDvdDiscParser2> {
public:
    HRESULT Open(const char* root, uint32_t flags) override {
        REPORT_CALL("Open2(%s, 0x%x)", root, flags);
        // A volume without the folder still opens; the difference shows only in GetVideoInfo.
        m_hasVideo = Exists(Mounted(root), "VIDEO_RM");
        return Exists(Mounted(root)) ? S_OK : E_FILE_OPEN;
    }

    HRESULT GetVideoInfo(uint8_t* info, uint32_t flags) override {
        REPORT_CALL("GetVideoInfo(0x%x)", flags);
        // Writes the first byte alone, as 0 or 1; the rest of the buffer keeps what the caller had
        // there.
        info[0] = m_hasVideo;
        return S_OK;
    }

private:
    bool m_hasVideo = false;
};

} // namespace

std::span<const StandInClass> StandInClasses() {
    // Static, because the returned span and the factories made from it refer to the array after
    // this function ends.
    static const StandInClass classes[] = {{CLSID_DvdParser, CreateStandIn<DvdParser>},
                                           {CLSID_DvdParser2, CreateStandIn<DvdParser2>}};
    return classes;
}

} // namespace tessaly::sim
