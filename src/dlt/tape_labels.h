#pragma once

// The labels that frame the files on a tape (ISO 1001, ANSI X3.27).

#include "dlt/ddp_job.h"
#include "runtime/bytes.h"

#include <array>
#include <vector>

namespace tessaly {

inline constexpr uint32_t kLabelSize = 80;
using Label = std::array<uint8_t, kLabelSize>;

struct Date {
    int year;
    int month; ///< 1 to 12
    int day;
};

/// The files of a master, in their order on the tape.
enum class DdpFile { Ddpid, VobTable, Control, Image };

/// The files that the job's master holds, in their order. The DDPID file maps the others in the same order.
std::vector<DdpFile> MasterFiles(const DdpJob& job);

/// What the labels say about one file.
struct TapeFile {
    const char* name;
    const char* setId;
    uint32_t sequence;
    uint32_t blockLength;
    uint32_t recordLength;
};

/// The result points into `job`.
TapeFile DescribeTapeFile(const DdpJob& job, DdpFile file);

/// 1 for 1 January.
int DayOfYear(int year, int month, int day);

Label FormatVol1Label(uint32_t number, const char* volumeId, const char* owner);
/// `identifier` is "HDR" or "EOF". The file expires ten years after `today`.
Label FormatHdr1Label(const char* identifier, const TapeFile& file, const Date& today, uint32_t blockCount);
Label FormatHdr2Label(const char* identifier, const TapeFile& file);

inline Label SetHdr1(const TapeFile& file, const Date& today) {
    return FormatHdr1Label("HDR", file, today, 0);
}

inline Label SetEof1(const TapeFile& file, const Date& today, uint32_t blockCount) {
    return FormatHdr1Label("EOF", file, today, blockCount);
}

/// Compares two labels; the dates of a HDR1 or EOF1 may differ.
bool SameLabelExceptDates(ByteView found, const Label& expected);

// A field that is not a number reads as 0.
uint32_t LabelBlockCount(ByteView label1);
uint32_t LabelBlockLength(ByteView label2);
uint32_t LabelRecordLength(ByteView label2);

} // namespace tessaly
