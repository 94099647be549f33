/*
 * Keeps the state that the command handlers share and moves it between three copies of the disc:
 * the medium itself, a rehearsal for test writes, and the state before cached writes. Recording
 * commands go through DiscToWrite, which makes the rehearsal when one is needed; Flush makes
 * cached work permanent and Reset throws it away.
 */
#include "sim/recorder/drive.h"

#include "sim/recorder/layout.h"
#include "sim/recorder/mode_pages.h"

#include <utility>

namespace tessaly::sim {
namespace {

void FillEccBlocks(Medium& medium) {
    const MediumType& type = medium.Type();
    if (type.model != Model::DvdMinus && type.model != Model::Sequential)
        return;
    for (RecordedTrack& track : medium.tracks) {
        if (track.closed)
            continue;
        // With a length of 20 and a factor of 16, 12 blocks of padding are added. A reserved track
        // that is now full is closed; others stay open.
        track.padding = RoundUp(track.length, type.BlockingFactor()) - track.length;
        track.closed = track.reserved > 0 && track.length + track.padding == track.reserved;
    }
}

} // namespace

Drive::Drive(RecorderOptions driveOptions)
    : options(std::move(driveOptions)), modePages(DefaultModePages()) {}

Medium& Drive::DiscToWrite() {
    Require(medium->Type().model != Model::ReadOnly, sense::kCannotWriteIncompatibleFormat, "a pressed disc");
    Require(!medium->writeProtected, sense::kWriteProtected, "the medium is write-protected");
    // Only the first command of a test write makes the copy, so later ones build on the same
    // rehearsal.
    if (IsTestWriting() && !rehearsal)
        rehearsal = medium;
    return Disc();
}

bool Drive::IsTestWriting() const {
    return Parameters().testWrite && medium->Type().HasTestMode();
}

WriteParameters Drive::Parameters() const {
    return DecodeWriteParameters(modePages.at(kWriteParametersPage));
}

const std::vector<uint32_t>& Drive::Speeds() const {
    return HasMedium() && !medium->IsCd() ? options.dvdSpeeds : options.cdSpeeds;
}

void Drive::Flush() {
    pacer.Drain(options.bytesPerSecond);
    if (IsRecording()) {
        // Disc() is still the rehearsal here, if there is one. Dropping it earlier would put the
        // simulated track on the real medium.
        recording->Finish(Disc());
        // A simulated track leaves no trace, so the next writable address does not advance.
        rehearsal.reset();
    }
    recording.reset();
    FillEccBlocks(Disc());
    flushed.reset();
}

void Drive::Stop() {
    if (!HasMedium())
        return;
    Flush();
    rehearsal.reset();
    // A stopped format can be taken up again by FORMAT UNIT with its restart flag.
    if (medium->Type().model == Model::BackgroundFormat && medium->format == FormatState::InProgress)
        medium->format = FormatState::Stopped;
}

void Drive::CacheWrite() {
    // Only the first cached write since a flush takes the copy; a later one would include blocks
    // that a reset must lose.
    if (!flushed)
        flushed = medium;
}

void Drive::Reset() {
    if (flushed)
        medium = std::move(flushed);
    flushed.reset();
    recording.reset();
    rehearsal.reset();
    operation = {};
    locked = false;
    modePages = DefaultModePages();
}

void Drive::BeginOperation(bool immediate, Sense sense) {
    if (immediate)
        operation = {sense, options.busyPolls, options.busyPolls};
}

host::Reply Drive::Poll() {
    const uint32_t step = operation.polls - --operation.pollsLeft;
    // The divisor is one more than the polls, so progress stays below 0x10000 and fits 16 bits: 3
    // polls report 0x4000, 0x8000 and 0xC000. Needs at least one poll left.
    const uint64_t progress = step * uint64_t{0x10000} / (operation.polls + uint64_t{1});
    const host::Reply reply = WithProgress(CheckCondition(operation.sense), static_cast<uint16_t>(progress));
    if (operation.pollsLeft == 0 && std::exchange(operation.flushes, false))
        Flush();
    return reply;
}

} // namespace tessaly::sim
