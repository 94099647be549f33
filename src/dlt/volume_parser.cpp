/*
 * Turns the answers of the DVD parser component into sector ranges in host byte order. `Open` must
 * succeed before any other method runs, because the others use the two interface pointers it fills
 * without testing them. `ListVobs` and `ListCells` share one walk, `ListAll`; the component method
 * they pass in fixes the entry type, which in turn picks the matching `Decode`.
 */
#include "dlt/volume_parser.h"

#include "runtime/bytes.h"
#include "runtime/component_loader.h"
#include "runtime/error.h"

namespace tessaly {
namespace {

constexpr uint32_t kFirstVolume = 1;

VideoRange Decode(const DvdVobRange& entry, uint32_t titleSet) {
    return {ReadBigEndian(entry.first), ReadBigEndian(entry.last), titleSet};
}

VideoRange Decode(const DvdCellRange& entry, uint32_t titleSet) {
    return Decode(entry.sectors, titleSet);
}

} // namespace

HRESULT VolumeParser::Open(const std::string& imagePath) {
    ComPtr<IDvdParser> parser;
    RETURN_IF_FAILED(CreateComponent(CLSID_DvdParser, parser));
    RETURN_IF_FAILED(parser->Open(imagePath.c_str(), DVDPARSE_TITLE_SETS));
    RETURN_IF_FAILED(QueryCom(parser.Get(), m_image));
    return Record(QueryCom(m_image.Get(), m_volume));
}

bool VolumeParser::HoldsVideoOrAudio() const {
    uint32_t kind = 0;
    return SUCCEEDED(m_image->GetContentKind(&kind)) && (kind & (DVDCONTENT_VIDEO | DVDCONTENT_AUDIO)) != 0;
}

// `sector` is assigned only on success. The component hands over four big-endian bytes: 00 00 01
// 2C give 300.
HRESULT VolumeParser::FindManagerFile(uint32_t file, uint32_t& sector) const {
    uint8_t bytes[4] = {};
    RETURN_IF_FAILED(m_volume->GetFileStartSector(0, 0, file, bytes));
    sector = ReadBigEndian(bytes);
    return S_OK;
}

// Appends to `ranges` without clearing it, and a failure partway leaves the ranges already added,
// so callers should drop the vector on failure.
template <class Entry>
HRESULT VolumeParser::ListAll(Lister<Entry> lister, std::vector<VideoRange>& ranges) const {
    const auto append = [&](uint32_t titleSet, uint32_t kind) {
        uint32_t count = 0;
        // The null array asks for the count alone, which sizes the buffer for the second call.
        RETURN_IF_FAILED((m_volume.Get()->*lister)(kFirstVolume, titleSet, kind, &count, nullptr));
        std::vector<Entry> entries(count);
        if (count != 0)
            RETURN_IF_FAILED((m_volume.Get()->*lister)(kFirstVolume, titleSet, kind, &count, entries.data()));
        for (const Entry& entry : entries)
            ranges.push_back(Decode(entry, titleSet));
        return S_OK;
    };

    uint32_t titleSets = 0;
    RETURN_IF_FAILED(m_image->GetTitleSetCount(&titleSets));
    // Title set 0 is asked for menus only. With two title sets the order is menus 0, menus 1,
    // titles 1, menus 2, titles 2.
    RETURN_IF_FAILED(append(0, DVDVOB_MENU));
    for (uint32_t titleSet = 1; titleSet <= titleSets; ++titleSet) {
        RETURN_IF_FAILED(append(titleSet, DVDVOB_MENU));
        RETURN_IF_FAILED(append(titleSet, DVDVOB_TITLE));
    }
    return S_OK;
}

HRESULT VolumeParser::ListVobs(std::vector<VideoRange>& vobs) const {
    return ListAll(&IDvdVolumeInfo::GetVobRanges, vobs);
}

HRESULT VolumeParser::ListCells(std::vector<VideoRange>& cells) const {
    return ListAll(&IDvdVolumeInfo::GetCellRanges, cells);
}

} // namespace tessaly
