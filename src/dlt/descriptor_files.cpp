/*
 * Builds in memory the contents of the files that describe the image on a master.
 * BuildDescriptorFiles runs the steps in order: the VOB table comes first because its size goes
 * into the DDPID map, the control file next, and the DDPID file last. The cell table is separate:
 * it is read from the image when a layer split has to be matched to a cell boundary, and kept for
 * later requests.
 */
#include "dlt/dlt_output.h"

#include "dlt/tape_labels.h"
#include "dlt/volume_parser.h"

namespace tessaly {

HRESULT CXDltOutput::BuildVobTable(std::vector<uint8_t>& table) const {
    VolumeParser parser;
    std::vector<VideoRange> vobs;
    RETURN_IF_FAILED(parser.Open(m_imagePath));
    RETURN_IF_FAILED(parser.ListVobs(vobs));
    table = FormatVobTable(m_job, vobs);
    return S_OK;
}

HRESULT CXDltOutput::BuildCellTable() {
    VolumeParser parser;
    std::vector<VideoRange> cells;
    RETURN_IF_FAILED(parser.Open(m_imagePath));
    RETURN_IF_FAILED(parser.ListCells(cells));
    // The member is replaced only after a full listing, so a failure leaves the old table.
    m_cells = std::move(cells);
    return S_OK;
}

HRESULT CXDltOutput::FindCellBoundarySplit(uint32_t requested, uint32_t& chosen) {
    // Set first, so that the caller gets the requested split back even when the cells cannot be
    // read.
    chosen = requested;
    if (m_cells.empty())
        RETURN_IF_FAILED(BuildCellTable());
    chosen = ChooseCellBoundary(m_job, m_cells, requested);
    return S_OK;
}

HRESULT CXDltOutput::BuildControlSector(std::vector<uint8_t>& sector) {
    constexpr uint8_t kRecordableBook = 2;
    if (!m_initialised)
        return Fail(E_INVALID_STATE);
    // These overwrite the caller's densities in the job itself, and must precede the formatting
    // that reads them.
    m_job.param.linearDensity = m_job.param.layerCount == 1 ? 0 : 1;
    m_job.param.trackDensity = m_job.param.bookType == kRecordableBook ? 1 : 0;
    sector = FormatControlSector(m_job);

    if (m_job.IsDualLayer() && m_job.IsOpposite())
        m_log.Detail("CONTROL_DAT, Data end = %d (0x%x)", DataAreaEnd(m_job), DataAreaEnd(m_job));
    m_log.Detail("CONTROL_DAT, Layer-0 end = %d (0x%x)", Layer0End(m_job), Layer0End(m_job));
    return S_OK;
}

HRESULT CXDltOutput::BuildControlFile(std::vector<uint8_t>& file) {
    RETURN_IF_FAILED(BuildControlSector(file));
    file.resize(kEccBlockSectors * m_job.bytesPerSector);
    // Taken after the resize, which can move the bytes. With a 6-byte prefix the copies go to
    // 2054, 4108 and so on; without one the span is empty and the other 15 sectors stay zero.
    const ConstByteSpan prefix = ConstByteSpan(file).first(m_job.bytesPerSector - kDvdSectorSize);
    for (uint32_t sector = 1; sector < kEccBlockSectors; ++sector)
        StoreBytes(file, sector * m_job.bytesPerSector, prefix);
    return S_OK;
}

std::vector<uint8_t> CXDltOutput::BuildDdpidFile(size_t vobTableSize) const {
    const auto recordOf = [&](DdpFile mapped) {
        switch (mapped) {
        case DdpFile::Ddpid:
            return FormatDdpidRecord(m_job);
        case DdpFile::VobTable:
            return FormatVobTableMapEntry(static_cast<uint32_t>(vobTableSize));
        case DdpFile::Control:
            return FormatControlMapEntry(m_job);
        case DdpFile::Image:
            break;
        }
        return FormatImageMapEntry(m_job);
    };
    std::vector<uint8_t> file;
    for (const DdpFile mapped : MasterFiles(m_job))
        std::ranges::copy(recordOf(mapped), std::back_inserter(file));
    if (m_job.IsOppositeLayer1()) {
        const uint32_t start = ImageStartAddress(m_job);
        m_log.Detail("DDP_Main_DAT_RealStart = %d (0x%x)", start, start);
    }
    return file;
}

HRESULT CXDltOutput::BuildDescriptorFiles(DescriptorFiles& files) {
    if (m_job.HasVobTable())
        RETURN_IF_FAILED(BuildVobTable(files.vobTable));
    if (m_job.HasControlFile())
        RETURN_IF_FAILED(BuildControlFile(files.control));
    files.ddpid = BuildDdpidFile(files.vobTable.size());
    return S_OK;
}

} // namespace tessaly
