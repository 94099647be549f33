/*
 * Ends recordings: it flushes the cache and closes tracks, sessions and formats. CLOSE TRACK
 * SESSION flushes first, then picks a path by the medium: a test write on CD is dropped, an
 * overwritable medium goes by its format state, and a write-once medium closes a track or a
 * session. The paths for sessions and formats refuse an unknown function before they change the
 * medium. Both commands finish by beginning an operation on the drive.
 */
#include "sim/recorder/commands.h"
#include "sim/recorder/layout.h"

namespace tessaly::sim {
namespace {

enum CloseFunction : uint8_t {
    kStopFormat = 0,
    kCloseTrack = 1,
    kCloseSession = 2,
    kFinalizeDvdMinus = 3,
    kFinalizeCompatibly = 5,
    kFinalize = 6,
};

constexpr uint32_t kIncompleteTrack = 0xFF;

void RequireFunction(bool known) {
    CheckCdb(known, "the medium has no such close function");
}

// Closing a track that is closed already is no error.
void CloseTrackNumbered(Medium& medium, uint32_t number) {
    // 0xFF means the last track; with no tracks it stays 0xFF and is refused below.
    if (number == kIncompleteTrack && !medium.tracks.empty())
        number = medium.tracks.back().number;
    const auto track = std::ranges::find(medium.tracks, number, &RecordedTrack::number);
    CheckCdb(track != medium.tracks.end(), "no such track");
    if (!track->closed)
        CloseTrack(medium, *track);
}

/// On CD and DVD-R the write parameters decide whether another session may follow.
bool Finalizes(const Drive& drive, CloseFunction function) {
    const MediumType& type = drive.Disc().Type();
    if (type.model == Model::Sequential) {
        // Here the function alone decides: all accepted ones except closing the session finalize.
        RequireFunction(function == kCloseSession || function == kFinalize ||
                        (function == kFinalizeCompatibly && type.family == Family::Dvd));
        return function != kCloseSession;
    }
    RequireFunction(function == kCloseSession ||
                    (function == kFinalizeDvdMinus && type.model == Model::DvdMinus));
    return function != kCloseSession || drive.Parameters().multiSession != kNextSessionAllowed;
}

// Closing an empty session is no error either.
void CloseWriteOnceSession(Drive& drive, Medium& medium, CloseFunction function) {
    // Comes first because it also refuses unknown functions, whatever state the disc is in.
    const bool finalize = Finalizes(drive, function);
    Require(medium.damage.empty(), sense::kIncompleteTrackInSession, "the disc is spoiled");
    Require(std::ranges::all_of(medium.tracks, &RecordedTrack::closed), sense::kIncompleteTrackInSession,
            "a track of the session is still open");
    // With no open session, a finalizing function still marks a disc that has closed sessions; the
    // plain session function changes nothing.
    if (medium.HasOpenSession())
        CloseSession(medium, medium.IsCd() ? drive.Parameters().sessionFormat : 0, finalize);
    else if (function != kCloseSession && !medium.sessions.empty())
        medium.finalized = true;
}

void CloseOverwritable(Medium& medium, CloseFunction function) {
    const Model model = medium.Type().model;
    const bool background = model == Model::BackgroundFormat;
    RequireFunction(model != Model::RandomAccess &&
                    (function == kCloseSession || (background && function == kStopFormat)));
    Require(medium.format != FormatState::Unformatted, sense::kMediumNotFormatted,
            "the medium is not formatted");
    // Only a format in progress has anything to close, so repeating the command changes nothing.
    if (medium.format != FormatState::InProgress)
        return;
    // A background format is complete only when its track fills the capacity; otherwise it counts
    // as stopped.
    if (background) {
        medium.format =
            medium.tracks[0].length == medium.capacity ? FormatState::Complete : FormatState::Stopped;
    } else {
        medium.format = FormatState::Complete;
        medium.tracks[0].closed = true;
        medium.sessions.push_back({.leadOut = medium.formattedSize});
    }
}

} // namespace

void command::SynchronizeCache(Drive& drive, Request& request) {
    constexpr uint8_t kImmediate = 0x02;
    const bool immediate = request.Has(1, kImmediate);
    // The flush is put off only when the host asked not to wait and the drive is set to stay busy
    // for some polls; otherwise it happens within this command.
    const bool later = immediate && drive.options.flushTakesTime && drive.options.busyPolls > 0;
    if (!later)
        drive.Flush();
    drive.BeginOperation(immediate, sense::kLongWriteInProgress);
    drive.operation.flushes = later;
}

void command::CloseTrackSession(Drive& drive, Request& request) {
    constexpr uint8_t kImmediate = 0x01;
    const auto function = static_cast<CloseFunction>(request.U8(2) & 0x07);
    // During a recording only track-at-once may be ended here; for other write types the command
    // is refused before anything is flushed.
    Require(!drive.IsRecording() || drive.Parameters().writeType == WriteType::TrackAtOnce,
            sense::kCommandSequenceError, "only SYNCHRONIZE CACHE ends this recording");
    drive.Flush();

    Medium& medium = drive.DiscToWrite();
    if (medium.IsCd() && drive.IsTestWriting())
        drive.rehearsal.reset(); // the simulated track is gone, and there is nothing to close
    else if (medium.Type().IsOverwritable())
        CloseOverwritable(medium, function);
    else if (function == kCloseTrack)
        CloseTrackNumbered(medium, request.U16(4));
    else
        CloseWriteOnceSession(drive, medium, function);
    drive.BeginOperation(request.Has(1, kImmediate), sense::kOperationInProgress);
}

} // namespace tessaly::sim
