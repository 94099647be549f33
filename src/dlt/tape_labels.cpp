/*
 * Lays out the labels that surround the files on a DDP tape and reads numbers back out of them.
 * MasterFiles fixes which files a job has and their order, DescribeTapeFile derives each one's
 * name, sequence number and block sizes from that, and the Format functions print these into fixed
 * columns. Number and SameLabelExceptDates rely on the same columns, so a change to a format
 * string must be matched in the Field constants.
 */
#include "dlt/tape_labels.h"

#include "dlt/ddp_records.h"
#include "dlt/fixed_text.h"
#include "dlt/vob_table.h"
#include "runtime/text.h"

#include <algorithm>
#include <charconv>

namespace tessaly {
namespace {

struct Field {
    size_t offset;
    size_t width;
};

// The creation and expiry dates, six characters each, side by side in the first label of a file.
constexpr Field kDates{41, 12};
constexpr Field kBlockCount{54, 6};
constexpr Field kBlockLength{5, 5};
constexpr Field kRecordLength{10, 5};

constexpr uint32_t kBlockCountModulus = 1'000'000;
constexpr int kYearsUntilExpiry = 10;

// 1 March 2024 becomes "024061", and its expiry ten years later "034060", as 2034 is no leap year.
// Years before 2000 start with a space.
std::string DateField(int year, const Date& date) {
    return Format("%c%02d%03d", year < 2000 ? ' ' : '0', year % 100, DayOfYear(year, date.month, date.day));
}

uint32_t Number(ByteView label, Field field) {
    const std::string text = label.Text(field.offset, field.width);
    // In a blank field the search finds nothing, and the minimum turns that into the end of the
    // text; the value then stays 0, as it does for text that is not a number.
    const size_t blanks = std::min(text.find_first_not_of(' '), text.size());
    uint32_t value = 0;
    std::from_chars(text.data() + blanks, text.data() + text.size(), value);
    return value;
}

} // namespace

std::vector<DdpFile> MasterFiles(const DdpJob& job) {
    std::vector<DdpFile> files{DdpFile::Ddpid};
    if (job.HasVobTable())
        files.push_back(DdpFile::VobTable);
    if (job.HasControlFile())
        files.push_back(DdpFile::Control);
    files.push_back(DdpFile::Image);
    return files;
}

TapeFile DescribeTapeFile(const DdpJob& job, DdpFile file) {
    const char* setId = job.param.setId;
    const std::vector<DdpFile> files = MasterFiles(job);
    // Counted from 1 among the files the job really has: without a VOB table the control file is 2
    // and the image 3. `file` must be one of them.
    const auto sequence = static_cast<uint32_t>(std::ranges::find(files, file) - files.begin() + 1);
    const uint32_t eccBlock = kEccBlockSectors * job.bytesPerSector;
    switch (file) {
    case DdpFile::Ddpid:
        return {job.param.headerVersion == DDP_HEADER_DDV_120 ? "DDVID" : "DDPID", setId, sequence,
                kDdpRecordSize, kDdpRecordSize};
    case DdpFile::VobTable:
        return {kVobTableFileName, setId, sequence, kVobTableBlockSize, kVobRowSize};
    case DdpFile::Control:
        return {kControlFileName, setId, sequence, eccBlock, job.bytesPerSector};
    case DdpFile::Image:
        break;
    }
    return {kImageFileName, setId, sequence, eccBlock, job.bytesPerSector};
}

int DayOfYear(int year, int month, int day) {
    constexpr std::array kDaysBefore{0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // `at` throws for a month outside 1 to 12; the day is not checked.
    return kDaysBefore.at(month - 1) + day + (leap && month > 2 ? 1 : 0);
}

Label FormatVol1Label(uint32_t number, const char* volumeId, const char* owner) {
    // The widths add up to 80 characters. They pad but do not cut, so a number of two digits, a
    // volume ID over 6 characters or an owner over 14 would shift what follows.
    return FixedText<kLabelSize>(Format("VOL%1u%-6s%27s%-14s%28s1", number, volumeId, "", owner, ""));
}

Label FormatHdr1Label(const char* identifier, const TapeFile& file, const Date& today, uint32_t blockCount) {
    constexpr uint32_t kSection = 1;
    constexpr uint32_t kGeneration = 1;
    const std::string created = DateField(today.year, today);
    const std::string expires = DateField(today.year + kYearsUntilExpiry, today);
    // A seventh digit of the block count would push the rest of the label out of place.
    return FixedText<kLabelSize>(Format("%-3s1%-17s%-6s%04u%04u%04u01%s%s %06uDECFILE11A", identifier,
                                        file.name, file.setId, kSection, file.sequence, kGeneration,
                                        created.c_str(), expires.c_str(), blockCount % kBlockCountModulus));
}

Label FormatHdr2Label(const char* identifier, const TapeFile& file) {
    return FixedText<kLabelSize>(
        Format("%-3s2F%05u%05u%35s00", identifier, file.blockLength, file.recordLength, ""));
}

bool SameLabelExceptDates(ByteView found, const Label& expected) {
    const ByteView wanted(expected);
    const auto same = [&](size_t offset, size_t count) {
        return std::ranges::equal(found.Sub(offset, count).Span(), wanted.Sub(offset, count).Span());
    };
    // The expected label decides, not the one found. In the other labels the date columns hold
    // something else, so they are compared in full.
    if (!wanted.Matches(0, "HDR1") && !wanted.Matches(0, "EOF1"))
        return same(0, kLabelSize);
    // Dates are left out because the tape may have been written on another day. The block count
    // lies behind them and is still compared.
    return same(0, kDates.offset) && same(kDates.offset + kDates.width, kLabelSize);
}

uint32_t LabelBlockCount(ByteView label1) {
    return Number(label1, kBlockCount);
}

uint32_t LabelBlockLength(ByteView label2) {
    return Number(label2, kBlockLength);
}

uint32_t LabelRecordLength(ByteView label2) {
    return Number(label2, kRecordLength);
}

} // namespace tessaly
