/*
 * Lays out the fixed-width text records and the binary control sector of a job. The functions only
 * read the job, so its image size must be set first: the sector counts, the prefix and the
 * scrambling digit come from that step. Layer0End feeds both the image's map entry and the control
 * sector, which keeps the two on the same layer boundary.
 */
#include "dlt/ddp_records.h"

#include "dlt/fixed_text.h"
#include "runtime/text.h"

namespace tessaly {
namespace {

constexpr uint32_t kControlZoneStart = 0x2F200;
constexpr uint32_t kDataAreaStart = 0x30000;

constexpr size_t kPrefixRegionAt = 5;

// The physical format information.
constexpr size_t kBookAt = 0;
constexpr size_t kSizeAndRateAt = 1;
constexpr size_t kStructureAt = 2;
constexpr size_t kDensityAt = 3;
constexpr size_t kDataStartAt = 5;
constexpr size_t kDataEndAt = 9;
constexpr size_t kLayer0EndAt = 13;
constexpr size_t kBurstAt = 16;
constexpr uint8_t kTwoLayers = 0x20;
constexpr uint8_t kOppositePath = 0x10;
constexpr uint8_t kReadOnlyLayer = 0x01;
constexpr uint8_t kBurstPresent = 0x80;

/// `modes` are the two characters for the storage mode and the scrambling.
DdpRecord FormatMapEntry(const char* type, uint32_t length, uint32_t start, const char* modes,
                         const char* name) {
    // The widths add up to 91 of the 128 characters. They are minimum widths, so a number of nine
    // digits would push the later fields along; SetImageSize keeps the image within eight.
    return FixedText<kDdpRecordSize>(
        Format("VVVM%-2s%8s%08u%08u%8sDV%-2s%29s017%-17s", type, "", length, start, "", modes, "", name));
}

const char* SectorModes(const DdpJob& job) {
    return job.HasPrefix() ? "10" : "00";
}

// `low` must be below 16, since it is not masked here and would spill into the upper half.
// Nibbles(1, 2) is 0x12.
uint8_t Nibbles(unsigned high, unsigned low) {
    return static_cast<uint8_t>(high << 4 | low);
}

} // namespace

DdpRecord FormatDdpidRecord(const DdpJob& job) {
    const DDPPARAM& param = job.param;
    // A null level stands for version 2.00 and also selects the short tail.
    const char* level = param.headerVersion == DDP_HEADER_DDV_120 ? "DDV 1.20"
                        : param.headerVersion == DDP_HEADER_210   ? "DDP 2.10"
                                                                  : nullptr;
    // A byte of 100 or more takes three digits; mastering systems expect that.
    const std::string tail = level ? Format(" %02d%02d", param.copyManagement, param.region) : "00";
    return FixedText<kDdpRecordSize>(
        Format("%-8s%79sDV%1d%1d%1d%1d%c%c%1d0%s", level ? level : "DDP 2.00", "", param.sideCount,
               param.currentSide, param.layerCount, param.currentLayer, job.IsOpposite() ? 'O' : 'I',
               param.discDiameter == 12 ? 'B' : 'A', param.sscrst, tail.c_str()));
}

DdpRecord FormatVobTableMapEntry(uint32_t tableSize) {
    return FormatMapEntry("D5", tableSize, 0, "", kVobTableFileName);
}

DdpRecord FormatControlMapEntry(const DdpJob& job) {
    return FormatMapEntry("D2", kEccBlockSectors, kControlZoneStart, SectorModes(job), kControlFileName);
}

DdpRecord FormatImageMapEntry(const DdpJob& job) {
    return FormatMapEntry("D0", job.CurrentLayer().count, ImageStartAddress(job), SectorModes(job),
                          kImageFileName);
}

uint32_t ImageStartAddress(const DdpJob& job) {
    return job.IsOppositeLayer1() ? Layer0End(job) : job.param.startLba;
}

// With startLba 0x30000, 0x1000 sectors in layer 0 and 0x800 in layer 1 on an opposite path, layer
// 0 ends at 0x30FFF, its complement is 0xFFFCF000 and the result 0xFFFCF7FF, recorded as 0xFCF7FF.
uint32_t DataAreaEnd(const DdpJob& job) {
    if (!job.IsDualLayer())
        return job.param.startLba + job.imageSectors - 1;
    // On an opposite track path layer 1 starts at the complement of layer 0's last sector.
    return (job.IsOpposite() ? ~Layer0End(job) : job.param.startLba) + job.Layer1Sectors() - 1;
}

uint32_t Layer0End(const DdpJob& job) {
    return job.IsDualLayer() && job.IsOpposite() ? job.param.startLba + job.Layer0Sectors() - 1 : 0;
}

std::vector<uint8_t> FormatControlSector(const DdpJob& job) {
    const DDPPARAM& param = job.param;
    std::vector<uint8_t> sector(job.bytesPerSector);
    if (job.HasPrefix()) {
        sector[0] = param.copyManagement;
        sector[kPrefixRegionAt] = param.region;
    }
    // Taking the last 2048 bytes puts the format at offset 0 or, behind a prefix, at 6.
    const ByteSpan format = ByteSpan(sector).last(kDvdSectorSize);
    format[kBookAt] = Nibbles(param.bookType, param.version & 0x0F);
    format[kSizeAndRateAt] = Nibbles(param.discDiameter == 8 ? 1 : 0, param.readoutRate);
    format[kStructureAt] =
        (job.IsDualLayer() ? kTwoLayers : 0) | (job.IsOpposite() ? kOppositePath : 0) | kReadOnlyLayer;
    format[kDensityAt] = Nibbles(param.linearDensity, param.trackDensity);
    // Each address takes three bytes; the byte in front of it keeps the zero that the new vector
    // gave it.
    StoreBe24(format, kDataStartAt, kDataAreaStart);
    StoreBe24(format, kDataEndAt, DataAreaEnd(job));
    StoreBe24(format, kLayer0EndAt, Layer0End(job));
    format[kBurstAt] = param.burstExists ? kBurstPresent : 0;
    return sector;
}

} // namespace tessaly
