#pragma once

#include "engines/dvd/dvd_job.h"

namespace tessaly {

/// The format types of MMC.
enum class FormatType : uint8_t {
    QuickGrow = 0x13,
    Quick = 0x15,
    FastReformat = 0x19,
    PlusRw = 0x26,
    PlusRwDualLayer = 0x28,
    BdWithSpare = 0x30,
    BdWithoutSpare = 0x31,
};

struct FormatDescriptor {
    /// Leaves the size to the drive.
    static constexpr uint32_t kWholeDisc = 0xFFFFFFFF;

    uint32_t blocks;
    FormatType type;
    uint32_t parameter;
};

/// Replaces `format` with the first that the open drive offers of one of `types`, if there is one.
/// E_FORMAT_FAILED when it offers no format at all.
HRESULT FindOfferedFormat(const DvdJob& job, std::initializer_list<FormatType> types,
                          FormatDescriptor& format);

/// Sends FORMAT UNIT and waits until the drive takes commands again, feeding the optional timer.
HRESULT SendFormat(const Drive& drive, const FormatDescriptor& format,
                   IQVThreadProgressTimer* timer = nullptr);

// These two are a stage of their own, ahead of the writer, and open and close the drive.

/// Formats a BD-RE that is unformatted, or not formatted as the burn flags ask.
HRESULT PrepareBdRe(const DvdJob& job);
/// Quick-formats an HD DVD-RW, or with `reformat` gives a used one a fast reformat.
HRESULT _FormatMediaEx(const DvdJob& job, bool reformat = false);

} // namespace tessaly
