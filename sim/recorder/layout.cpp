/*
 * Works out where tracks and sessions lie on a disc, and closes or formats them. Positions are
 * derived from the last track and the closed sessions, so callers append a track before closing
 * its session. A new session is numbered one above the count of closed ones.
 */
#include "sim/recorder/layout.h"

namespace tessaly::sim {
namespace {

// Orange Book: 90 seconds for the first lead-out, 30 for the others, 60 for a later lead-in.
constexpr int32_t kFirstLeadOut = 6750;
constexpr int32_t kLaterLeadOut = 2250;
constexpr int32_t kLaterLeadIn = 4500;

// The closure and intro of DVD+R; it also stands for the border zones of the other media.
constexpr int32_t kSessionGap = 2048;

} // namespace

// For values from 0 and a positive multiple: with 32, 33 becomes 64, while 0 and 64 stay as they
// are.
int32_t RoundUp(int32_t value, int32_t multiple) {
    return (value + multiple - 1) / multiple * multiple;
}

// Sessions count from 1, so callers pass the number of closed sessions to get the lead-out of the
// last.
int32_t LeadOutLength(size_t session) {
    return session == 1 ? kFirstLeadOut : kLaterLeadOut;
}

int32_t NextLeadIn(const Medium& medium) {
    if (medium.sessions.empty())
        return medium.leadInStart;
    return medium.sessions.back().leadOut + LeadOutLength(medium.sessions.size());
}

int32_t ProgramAreaAfter(size_t session, int32_t leadOut) {
    // If session 1 ends at 10,000, its lead-out and the next lead-in put the program area at
    // 10,000 + 6750 + 4500 = 21,250. NextTrack adds the pregap to that.
    return leadOut + LeadOutLength(session) + kLaterLeadIn;
}

RecordedTrack NextTrack(const Medium& medium) {
    RecordedTrack track{.session = static_cast<uint32_t>(medium.sessions.size() + 1),
                        .pregap = medium.IsCd() ? cd::kPregap : 0};
    if (medium.tracks.empty())
        return track;

    track.number = medium.tracks.back().number + 1;
    const int32_t end = medium.tracks.back().End();
    const int32_t factor = medium.Type().BlockingFactor();
    // Tracks on a CD follow each other directly within a session. On other media the start is
    // rounded to an ECC block: with a factor of 16 and an end of 100, a DVD's open session
    // continues at 112 + 16 = 128, and a new session at 112 + 2048 = 2160.
    if (medium.IsCd())
        track.start = (medium.HasOpenSession()
                           ? end
                           : ProgramAreaAfter(medium.sessions.size(), medium.sessions.back().leadOut)) +
                      track.pregap;
    else if (!medium.HasOpenSession())
        track.start = RoundUp(end, factor) + kSessionGap;
    else // a DVD loses an ECC block to the link between two tracks
        track.start = RoundUp(end, factor) + (medium.Type().family == Family::Dvd ? factor : 0);
    return track;
}

bool IsAppendable(const Medium& medium) {
    const MediumType& type = medium.Type();
    return !medium.finalized && medium.damage.empty() && type.model != Model::ReadOnly &&
           !type.IsOverwritable();
}

void CloseTrack(const Medium& medium, RecordedTrack& track) {
    const int32_t shortest = medium.IsCd() ? cd::kShortestTrack : track.reserved;
    // Padding fills a reserved track to its reservation: 100 blocks written of 160 reserved get
    // 60. With nothing reserved and a factor of 16, they get 12.
    track.padding = RoundUp(std::max(track.length, shortest), medium.Type().BlockingFactor()) - track.length;
    track.closed = true;
}

void CloseSession(Medium& medium, uint8_t sessionFormat, bool finalize) {
    // Needs at least one track, padded beforehand, since its end becomes the lead-out.
    medium.sessions.push_back({sessionFormat, medium.tracks.back().End()});
    medium.finalized = finalize;
}

void Format(Medium& medium, FormatState state, int32_t size) {
    medium.Erase();
    // The kind changes before Type() is asked below, so a sequential DVD-RW is already judged by
    // the restricted overwrite model.
    if (medium.kind == MediumKind::DvdRwSequential)
        medium.kind = MediumKind::DvdRwRestricted;
    medium.format = state;
    medium.formattedSize = size;
    const bool intermediate =
        medium.Type().model == Model::RestrictedOverwrite && state == FormatState::InProgress;
    // An intermediate disc has an open track and no session. A background format in progress
    // counts as closed, with its lead-out at the full size.
    medium.tracks.push_back({.closed = !intermediate});
    if (!intermediate)
        medium.sessions.push_back({.leadOut = size});
}

// Adds no session: the caller closes one if it wants to, as ApplyFormat does.
void FormatForPackets(Medium& medium, int32_t size) {
    medium.Erase();
    medium.format = FormatState::Complete;
    medium.formattedSize = size;
    medium.tracks.push_back({.pregap = cd::kPregap,
                             .length = size,
                             .control = kControlData | 0x1, // recorded incrementally
                             .packetSize = kCdPacketSize,
                             .incremental = true,
                             .closed = true});
}

} // namespace tessaly::sim
