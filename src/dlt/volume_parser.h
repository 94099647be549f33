#pragma once

#include "dlt/vob_table.h"
#include "runtime/com/interface_table.h"
#include "tessaly/components/dvd_parser.h"

#include <string>

namespace tessaly {

/// An image as the DVD structure parser component sees it. Its failures are passed on unchanged.
class VolumeParser {
public:
    HRESULT Open(const std::string& imagePath);

    /// False too when the component cannot tell.
    bool HoldsVideoOrAudio() const;
    HRESULT GetRegion(uint8_t& region) const { return m_volume->GetRegionCode(&region); }
    /// The first sector of VIDEO_TS.IFO or VIDEO_TS.BUP.
    HRESULT FindManagerFile(uint32_t file, uint32_t& sector) const;

    /// These two list the video manager's menus, then the menus and titles of each title set.
    HRESULT ListVobs(std::vector<VideoRange>& vobs) const;
    HRESULT ListCells(std::vector<VideoRange>& cells) const;

private:
    template <class Entry>
    using Lister = HRESULT (IDvdVolumeInfo::*)(uint32_t, uint32_t, uint32_t, uint32_t*, Entry*);

    template <class Entry>
    HRESULT ListAll(Lister<Entry> lister, std::vector<VideoRange>& ranges) const;

    ComPtr<IDvdImageInfo> m_image;
    ComPtr<IDvdVolumeInfo> m_volume;
};

} // namespace tessaly
