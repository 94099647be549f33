// What mastering reads (ISO 9660 records, video packs, tape labels), and the fixed-width records that it
// makes from a host's job block.

#include "fuzz/fuzz_target.h"

#include "dlt/ddp_records.h"
#include "dlt/iso_directory.h"
#include "dlt/tape_labels.h"
#include "dlt/video_packs.h"
#include "dlt/vob_table.h"
#include "support/dvd_video.h"
#include "support/image_files.h"

#include <cstring>

namespace tessaly::test {
namespace {

/// Behind the job block: the sectors of the image, then the first and last sector of each cell.
constexpr size_t kImageSizeAt = sizeof(DDPPARAM);
constexpr size_t kCellsAt = kImageSizeAt + 4;
// Two big-endian 32-bit numbers, the first and the last sector.
constexpr size_t kCellSize = 8;

/// Copy-management bytes are written into the system-use areas, which must harm no record.
void CheckDirectory(ByteView sector) {
    const std::vector<DirectoryRecord> records = ReadDirectorySector(sector);
    Bytes marked = CopyOf(sector);
    // Overwrites just the areas that the reader itself reported. Were one of them to reach into a
    // name or a sector number, the second reading below would differ.
    for (const DirectoryRecord& record : records)
        StoreBytes(marked, record.systemUseAt, Bytes(record.systemUseSize, 0xB0));
    INVARIANT(
        std::ranges::equal(ReadDirectorySector(marked), records, [](const auto& left, const auto& right) {
            return left.name == right.name && left.sectors.first == right.sectors.first &&
                   left.sectors.count == right.sectors.count;
        }));
    INVARIANT(records.empty() || records.back().TitleSet() <= 99);
    INVARIANT(DirectorySectorCount(sector) >= 1 && DirectorySectorCount(sector) <= 160);
    // The result is not looked at; the call has only to return without throwing. The size passed
    // is at least one sector, even where the sector holds no usable path table.
    FindVideoTsDirectory(sector, std::max<uint32_t>(LocatePathTable(sector).size, kDvdSectorSize));
}

// Setting the flag may change one bit of byte 20 and nothing else, and a refusal must leave the
// sector as it was.
void CheckPack(ByteView sector) {
    constexpr size_t kFlagsAt = 20;
    Bytes expected = CopyOf(sector);
    Bytes marked = expected;
    // The emptiness test keeps at() from throwing on no bytes at all. A pack of 1 to 20 bytes that
    // is accepted does throw, and so counts as a failure.
    if (SetPesScramblingFlag(marked) && !sector.Empty())
        expected.at(kFlagsAt) |= 0x10;
    INVARIANT(marked == expected && IsNavPack(marked) == IsNavPack(sector));
}

// The limits are the largest numbers of six and of five digits. They must hold for any bytes,
// digits or not.
void CheckLabel(ByteView label) {
    INVARIANT(LabelBlockCount(label) <= 999'999);
    INVARIANT(LabelBlockLength(label) <= 99'999 && LabelRecordLength(label) <= 99'999);
}

void CheckLabelsOf(const DdpJob& job) {
    INVARIANT(FormatVol1Label(1, job.param.volumeSerial, job.param.owner).back() == '1');
    const TapeFile file = DescribeTapeFile(job, DdpFile::Image);
    const Label first = SetEof1(file, {2026, 2, 28}, job.imageSectors);
    // The label keeps the last six digits of the count: 1,234,567 sectors are read back as
    // 234,567.
    INVARIANT(ByteView(first).Matches(60, "DECFILE11A") &&
              LabelBlockCount(first) == job.imageSectors % 1'000'000);
    INVARIANT(SameLabelExceptDates(first, SetEof1(file, {1999, 12, 31}, job.imageSectors)));
    // Flipping the lowest bit moves the count by one within an even-odd pair, such as 6 and 7. A
    // million is even, so the remainder changes too and the labels must differ.
    INVARIANT(!SameLabelExceptDates(first, SetEof1(file, {2026, 2, 28}, job.imageSectors ^ 1)));
    const Label second = FormatHdr2Label("EOF", file);
    INVARIANT(LabelBlockLength(second) == file.blockLength && LabelRecordLength(second) == file.recordLength);
}

/// No value may push the fields behind it out of place.
void CheckRecordsOf(const DdpJob& job) {
    const DdpRecord id = FormatDdpidRecord(job);
    // These offsets lie behind fields filled from the job, so a value printed too wide would shift
    // the text away from them.
    INVARIANT(ByteView(id).Matches(87, "DV") && id[96] == '0');
    const DdpRecord image = FormatImageMapEntry(job);
    INVARIANT(ByteView(image).Matches(38, "DV") && ByteView(image).Matches(71, "017IMAGE.DAT"));
    INVARIANT(FormatControlSector(job).size() == job.bytesPerSector);
    // Added in 64 bits, so that a sum beyond 32 bits can't wrap and pass.
    INVARIANT(uint64_t{job.CurrentLayer().first} + job.CurrentLayer().count <= job.imageSectors);
}

void CheckCells(const DdpJob& job, ByteView list) {
    std::vector<VideoRange> cells;
    for (const ByteView cell : list.Records(kCellSize))
        cells.push_back({cell.Be32(0), cell.Be32(4), 1});
    INVARIANT(FormatVobTable(job, cells).size() <= (cells.size() + 1) * kVobRowSize);

    const uint32_t split = ChooseCellBoundary(job, cells, job.Layer0Sectors());
    // Getting the proposed sector back means that the split was not moved. It need not be the
    // start of a cell, so the checks below don't apply to it.
    if (split == job.Layer0Sectors())
        return;
    INVARIANT(std::ranges::count(cells, split, &VideoRange::first) > 0 && split % kEccBlockSectors == 0);
    // The first comparison keeps the subtraction from wrapping. The second demands that the rest
    // behind the split be no longer than the part before it.
    INVARIANT(split < job.imageSectors && job.imageSectors - split <= split &&
              split <= job.param.maxDiscSize);
}

void CheckJob(ByteView input) {
    // The copy and the read of the image size below both rely on these bytes being there.
    if (!input.Has(0, kCellsAt))
        return;
    DdpJob job;
    // Copied as raw memory, so the job block has the layout and byte order of the host, while the
    // numbers behind it are big-endian.
    std::memcpy(&job.param, input.Span().data(), sizeof job.param);
    if (FAILED(CheckDdpParam(job.param)) || FAILED(job.SetImageSize(input.Be32(kImageSizeAt))))
        return;
    CheckLabelsOf(job);
    CheckRecordsOf(job);
    CheckCells(job, input.Sub(kCellsAt));
}

// All four checks read the same bytes from the start, so a seed made for one of them also
// exercises the others.
void Check(ByteView input) {
    CheckDirectory(input.Sub(0, kDvdSectorSize));
    CheckPack(input.Sub(0, kDvdSectorSize));
    CheckLabel(input.Sub(0, kLabelSize));
    CheckJob(input);
}

Bytes JobSeed() {
    DDPPARAM param{};
    SetDdpParamDefaults(param);
    param.layerCount = 2;
    param.dvd9SplitPoint = 5;
    Bytes block(sizeof param);
    std::memcpy(block.data(), &param, sizeof param);
    // An image of 100 sectors with cells 36 to 63 and 64 to 96. A split at 36 would leave 64
    // sectors behind it, more than before it; one at 64 leaves 36.
    return Joined({block, Hex("00000064 00000024 0000003F 00000040 00000060")});
}

std::vector<Bytes> Seeds() {
    const TapeFile file{"IMAGE.DAT", "Orvane", 3, 32768, 2048};
    std::vector<Bytes> seeds = {JobSeed(), CopyOf(SetEof1(file, {2026, 1, 1}, 7)),
                                CopyOf(FormatHdr2Label("HDR", file))};
    // The volume descriptor, the path table, the VIDEO_TS directory, a navigation pack and a video pack.
    const Bytes image = DvdVideoImage(kSectorPrefixSize);
    // Only the first 320 bytes of each sector are taken, which keeps the inputs short.
    for (const size_t sector : {16, 18, 21, 24, 25})
        seeds.push_back(Slice(image, sector * kDvdSectorSize, 320));
    return seeds;
}

} // namespace

const FuzzTarget kMasteringTarget = {"mastering", Check, Seeds};

} // namespace tessaly::test
