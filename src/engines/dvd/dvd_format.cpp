/*
 * Formats rewritable discs ahead of a write. BuildFormatList turns a FormatDescriptor into the
 * 12-byte list of the command, which is sent as immediate, so AwaitFormat has to follow it.
 * SendFormat and SendFormatUnit differ in the device call that carries the list, and TimedFormat
 * wraps either in a timer for the progress display. PrepareBdRe and _FormatMediaEx open the drive
 * themselves; the other functions rely on that having been done.
 */
#include "engines/dvd/dvd_format.h"

#include "engines/burn_progress.h"
#include "engines/burn_steps.h"
#include "engines/dvd/dvd_sizes.h"
#include "model/sources/drive_reading.h"
#include "runtime/progress_timer.h"

namespace tessaly {
namespace {

constexpr Stage kFormatting{PROGRESS_FORMATTING, PROGRESS_FORMATTING, "Format media"};
// Estimates that pace the progress display, not limits: the format takes as long as the drive
// needs.
constexpr uint32_t kFullFormatSeconds = 60;
constexpr uint32_t kQuickFormatSeconds = 30;

// The parameter list of FORMAT UNIT: a header and one descriptor.
constexpr size_t kListHeaderSize = 4;
constexpr size_t kDescriptorSize = 8;
constexpr size_t kFormatTypeAt = 4;
constexpr unsigned kFormatTypeShift = 2;
constexpr size_t kParameterAt = 5;
constexpr uint32_t kFormatListSize = kListHeaderSize + kDescriptorSize;
/// Format options valid, immediate, one descriptor.
constexpr uint32_t kFormatListHeader = 0x00820008;
/// A parameter list follows, in format code 1.
constexpr uint8_t kFormatUnitFlags = 0x11;

HRESULT BuildFormatList(const Drive& drive, const FormatDescriptor& format, DriveBuffer& list) {
    RETURN_IF_FAILED(list.Reserve(*drive, kFormatListSize));
    // The low 16 bits of the header, 8, are the length of the descriptor behind it and have to
    // match kDescriptorSize.
    StoreBe32(list.Span(), 0, kFormatListHeader);
    const ByteSpan descriptor = list.Span().subspan(kListHeaderSize);
    StoreBe32(descriptor, 0, format.blocks);
    // The type fills the upper six bits of its byte: BdWithoutSpare, 0x31, becomes 0xC4. With
    // kWholeDisc and a parameter of 0, the descriptor reads FF FF FF FF C4 00 00 00.
    descriptor[kFormatTypeAt] = static_cast<uint8_t>(static_cast<uint8_t>(format.type) << kFormatTypeShift);
    StoreBe24(descriptor, kParameterAt, format.parameter);
    return S_OK;
}

HRESULT AwaitFormat(const Drive& drive, IQVThreadProgressTimer* timer) {
    if (Accepted(drive.base2->Ex_WaitForComplete(timer)))
        return S_OK;
    // With no error on record the function does not wait at all: it only sets the long timeout for
    // the commands that follow.
    RETURN_IF_FAILED(drive->GetLastError());
    // No command failed, so the device object lacks that way of waiting.
    return Accepted(drive->SetCommandTimeout(kLongCommandTimeout)) ? S_OK : Fail(E_FORMAT_FAILED);
}

/// As `SendFormat`, with a command block of the agent's own.
HRESULT SendFormatUnit(const Drive& drive, const FormatDescriptor& format, IQVThreadProgressTimer* timer) {
    DriveBuffer list;
    RETURN_IF_FAILED(BuildFormatList(drive, format, list));
    RETURN_IF_FAILED(drive.base10->FormatUnitEx(list.Data(), kFormatListSize, kFormatUnitFlags, 0, 0));
    return AwaitFormat(drive, timer);
}

template <class Send>
HRESULT TimedFormat(const DvdJob& job, const FormatDescriptor& format, uint32_t seconds, Send send) {
    const auto timer = MakeRef<CThreadProgressTimer>(job.sink, seconds);
    RETURN_IF_FAILED(send(job.drive, format, timer.Get()));
    // Stopped first, or a late estimate could follow the 100 and take the display back.
    timer->Stop();
    BurnProgress(job.sink).SetPercent(100);
    return S_OK;
}

/// A full format gives a BD-RE spare areas; a quick one leaves them out.
HRESULT _FormatMedia(const DvdJob& job, bool full) {
    BurnProgress(job.sink).Enter(kFormatting);
    // These values are sent if the drive offers no format of the wanted type; the search then
    // leaves them alone and still succeeds.
    FormatDescriptor format{FormatDescriptor::kWholeDisc, FormatType::BdWithoutSpare, 0};
    RETURN_IF_FAILED(
        FindOfferedFormat(job, {full ? FormatType::BdWithSpare : FormatType::BdWithoutSpare}, format));
    return TimedFormat(job, format, full ? kFullFormatSeconds : kQuickFormatSeconds, SendFormatUnit);
}

} // namespace

HRESULT FindOfferedFormat(const DvdJob& job, std::initializer_list<FormatType> types,
                          FormatDescriptor& format) {
    const auto capacities = job.reader.ReadFormatCapacities();
    if (!capacities)
        return DeviceFailure(*job.drive, E_FORMAT_FAILED);
    if (capacities->formats.empty())
        return Fail(E_FORMAT_FAILED);

    for (const FormatCapacities::Format& offer : capacities->formats) {
        // The drive's order decides, not that of the types: asked for 0x30 or 0x31, a drive that
        // lists 0x31 first yields 0x31.
        if (std::ranges::count(types, FormatType{offer.type}) != 0) {
            format = {static_cast<uint32_t>(offer.blocks), FormatType{offer.type}, offer.parameter};
            break;
        }
    }
    return S_OK;
}

HRESULT SendFormat(const Drive& drive, const FormatDescriptor& format, IQVThreadProgressTimer* timer) {
    DriveBuffer list;
    RETURN_IF_FAILED(BuildFormatList(drive, format, list));
    if (!Accepted(drive->FormatMedium(list.Data(), kFormatListSize)))
        return DeviceFailure(*drive, E_FORMAT_FAILED);
    return AwaitFormat(drive, timer);
}

HRESULT PrepareBdRe(const DvdJob& job) {
    OpenDrive open(*job.drive);
    RETURN_IF_FAILED(open.Open());
    const bool full = job.Asks(BURNPARAM_FORMATFULL);
    bool hasSpare = job.DiscExIs(DISCEXINFO_BDRE_SPARE);

    const auto state = job.reader.ReadDiscInformation();
    // A disc whose state cannot be read is treated as unformatted.
    if (!state || state->status != DiscStatus::Complete || job.Asks(BURNPARAM_REFORMATDISC)) {
        RETURN_IF_FAILED(_FormatMedia(job, full));
        // A blank disc for which only a full format is asked gets it above. It then counts as
        // having spare areas, so neither test below formats it again.
        hasSpare = hasSpare || full;
    }
    if (hasSpare && job.Asks(BURNPARAM_FORMATQUICK))
        return _FormatMedia(job, false);
    if (!hasSpare && full)
        return _FormatMedia(job, true);
    return S_OK;
}

HRESULT _FormatMediaEx(const DvdJob& job, bool reformat) {
    BurnProgress(job.sink).Enter(kFormatting);
    OpenDrive open(*job.drive);
    RETURN_IF_FAILED(open.Open());
    const FormatDescriptor format{0, reformat ? FormatType::FastReformat : FormatType::Quick,
                                  kBlocksPerWrite};
    return TimedFormat(job, format, kQuickFormatSeconds, SendFormat);
}

} // namespace tessaly
