/*
 * Applies the job's region and copy-protection marks to image sectors as they pass to the output.
 * GetFileCgms edits sectors in place, changing the region byte and the directory records;
 * MarkSectors then copies each sector behind a prefix that tells what kind of file it belongs to.
 * Both find their targets by absolute sector number in m_layout. The choice of scrambled sectors
 * depends on m_vobSectorCounter, which carries over between calls, so sectors must be passed once
 * and in order.
 */
#include "dlt/dlt_output.h"

#include "dlt/video_packs.h"

namespace tessaly {
namespace {

// The first byte of a sector's prefix, and of a directory record's copy-management bytes.
constexpr uint8_t kCopyrighted = 0xB0;
constexpr uint8_t kPlainVideo = 0xB8;
// Differs from kPlainVideo in one bit, 0x40.
constexpr uint8_t kScrambledVideo = 0xF8;
constexpr uint32_t kScrambleInterval = 10;

/// In the first sector of VIDEO_TS.IFO.
constexpr size_t kRegionAt = 35;

// Returns a pointer into `files`, or null if no file holds the sector. The pointer holds good only
// while the container is unchanged.
template <class Files>
auto FindFile(const Files& files, uint32_t sector) {
    const auto file =
        std::ranges::find_if(files, [=](const auto& each) { return each.sectors.Contains(sector); });
    return file != files.end() ? &*file : nullptr;
}

} // namespace

HRESULT CXDltOutput::GetFileCgms(ByteSpan sectors, uint32_t first) const {
    if (sectors.size() < kDvdSectorSize)
        return Fail(E_INVALIDARG);
    for (uint32_t index = 0; index < sectors.size() / kDvdSectorSize; ++index) {
        const ByteSpan sector = sectors.subspan(index * kDvdSectorSize, kDvdSectorSize);
        const uint32_t number = first + index;
        // The manager's IFO and its backup carry the same byte and must change together. If the
        // image already has the wanted region, neither is touched.
        if (m_job.param.region != m_layout.region &&
            (number == m_layout.managerIfo || number == m_layout.managerBup))
            sector[kRegionAt] = m_job.param.region;
        if (m_layout.directory.Contains(number))
            MarkDirectoryRecords(sector);
    }
    return S_OK;
}

void CXDltOutput::MarkDirectoryRecords(ByteSpan sector) const {
    for (const DirectoryRecord& record : ReadDirectorySector(sector)) {
        std::array<uint8_t, kSectorPrefixSize> marks{};
        // Without room for all the marks, writing them would run into the next record.
        if (record.systemUseSize < marks.size())
            continue;
        // Those entries give the file its name and attributes on many systems.
        if (record.systemUse != SystemUse::Free) {
            if (record.IsFile()) {
                m_log.Detail("File CGMS, %s, left alone for its %s entries", record.name.c_str(),
                             record.systemUse == SystemUse::Susp ? "SUSP" : "XA");
            }
            continue;
        }
        // For a job without CSS, and for "." and "..", the marks stay zero but are still stored
        // below, which clears whatever the free area held.
        if (m_job.param.needCss && record.IsFile()) {
            marks[0] = kCopyrighted;
            // 0 for IFO and BUP files, 1 for the others.
            marks[2] = record.IsInformation() ? 0 : 1;
            m_log.Detail("File CGMS, %s, 0x%02x 0x%02x 0x%02x 0x%02x 0x%02x 0x%02x", record.name.c_str(),
                         marks[0], marks[1], marks[2], marks[3], marks[4], marks[5]);
        }
        StoreBytes(sector, record.systemUseAt, marks);
    }
}

void CXDltOutput::MarkSectors(ConstByteSpan sectors, ByteSpan output, uint32_t first) {
    constexpr uint32_t kPrefixedSize = kSectorPrefixSize + kDvdSectorSize;
    for (uint32_t index = 0; index < sectors.size() / kDvdSectorSize; ++index) {
        const ByteSpan prefixed = output.subspan(index * kPrefixedSize, kPrefixedSize);
        // The caller reuses its output block, so the prefix of an earlier sector would otherwise
        // remain wherever MarkSector sets nothing.
        std::ranges::fill(prefixed.first(kSectorPrefixSize), 0);
        StoreBytes(prefixed, kSectorPrefixSize, sectors.subspan(index * kDvdSectorSize, kDvdSectorSize));
        if (m_job.param.needCss)
            MarkSector(prefixed, first + index);
        m_log.Detail("[0x%x][0x%x][0x%x][0x%x][0x%x][0x%x]", prefixed[0], prefixed[1], prefixed[2],
                     prefixed[3], prefixed[4], prefixed[5]);
    }
}

void CXDltOutput::MarkSector(ByteSpan prefixed, uint32_t number) {
    if (const VideoFile* vob = FindFile(m_layout.vobs, number)) {
        // Works on the copy behind the prefix, so the scrambling flag reaches the output while the
        // source sectors stay as they were.
        prefixed[0] = MarkVobSector(prefixed.subspan(kSectorPrefixSize), number, vob->titleSet);
        prefixed[1] = vob->titleSet;
    } else if (const VideoFile* information = FindFile(m_layout.informationFiles, number)) {
        prefixed[0] = kCopyrighted;
        prefixed[1] = information->titleSet;
        m_log.Detail("IFO/BUP_Sector[%d], VTS_%d", number, information->titleSet);
    } else {
        // The prefix stays all zeros.
        m_log.Detail("NORMAL_Sector[%d] is non copyright part", number);
    }
}

uint8_t CXDltOutput::MarkVobSector(ByteSpan sector, uint32_t number, uint8_t titleSet) {
    // Navigation packs are never scrambled and do not advance the counter.
    if (IsNavPack(sector)) {
        m_log.Detail("NAV_Sector[%d]", number);
        return kPlainVideo;
    }
    // Counting from 0, the 1st, 11th and 21st video sectors are chosen. One whose flag cannot be
    // set below has still used its turn, so the next attempt comes ten sectors later.
    if (m_vobSectorCounter++ % kScrambleInterval != 0) {
        m_log.Detail("VOB_Sector[%d] is NOT scrambled (skipped), VTS_%d", number, titleSet);
        return kPlainVideo;
    }
    // The flag is set before the prefix value is chosen, so a sector is announced as scrambled
    // only if its own header says so too.
    if (!SetPesScramblingFlag(sector)) {
        m_log.Detail("Fail to set PES scrambling flag in LBA[%d], not scrambled", number);
        return kPlainVideo;
    }
    m_log.Detail("VOB_Sector[%d] is scrambled, VTS_%d", number, titleSet);
    return kScrambledVideo;
}

} // namespace tessaly
