/*
 * Answers the host's questions about disc, tracks and capacity from the state of the medium. Both
 * information commands work on the logical tracks: the recorded ones plus, in some states, an
 * invisible one at the end. READ TRACK INFORMATION picks a track from that list, works out its
 * size, next writable address and free space, and packs its state into bits. Several answers
 * depend on the write parameters and the drive's options as well as on the disc.
 */
#include "sim/recorder/commands.h"
#include "sim/recorder/layout.h"

namespace tessaly::sim {
namespace {

enum DiscStatus : uint8_t { kEmptyDisc, kIncompleteDisc, kFinalizedDisc, kRandomAccessDisc };
enum SessionState : uint8_t { kEmptySession = 0, kIncompleteSession = 1, kCompleteSession = 3 };
enum AddressType { kByAddress, kByTrack, kBySession };

constexpr uint32_t kInvisibleTrack = 0xFF;
constexpr uint32_t kNoTime = 0xFFFFFFFF;

bool HasInvisibleTrack(const Medium& medium) {
    // A medium without tracks gets one, so the list of logical tracks is never empty and its first
    // and last elements can be used unchecked.
    if (medium.tracks.empty() || !medium.damage.empty())
        return true;
    // An open last track without a reservation is itself where writing goes on, so no invisible
    // track follows it.
    const RecordedTrack& last = medium.tracks.back();
    return IsAppendable(medium) && (last.closed || last.reserved > 0);
}

/// The recorded tracks and then, when there is one, the invisible track.
std::vector<RecordedTrack> LogicalTracks(const Medium& medium) {
    std::vector<RecordedTrack> tracks = medium.tracks;
    if (HasInvisibleTrack(medium))
        tracks.push_back(NextTrack(medium));
    return tracks;
}

std::pair<DiscStatus, SessionState> StatusOf(const Medium& medium) {
    if (medium.IsBlank())
        return {kEmptyDisc, kEmptySession};
    // Tested before appendability, so a spoiled disc that is not blank is reported as incomplete
    // and not as finalized.
    if (medium.HasOpenSession() || !medium.damage.empty())
        return {kIncompleteDisc, kIncompleteSession};
    if (IsAppendable(medium))
        return {kIncompleteDisc, kEmptySession};
    const bool ram = medium.kind == MediumKind::DvdRam || medium.kind == MediumKind::HdDvdRam;
    return {ram ? kRandomAccessDisc : kFinalizedDisc, kCompleteSession};
}

// Taken from the first session, so it is undefined until there is one.
uint8_t DiscTypeOf(const Medium& medium) {
    constexpr uint8_t kUndefined = 0xFF;
    if (!medium.IsCd())
        return 0;
    return medium.sessions.empty() ? kUndefined : medium.sessions[0].format;
}

// Times on a CD, addresses on the plus media and BD-R, and nothing on the others.
void AddLeadInAndLeadOut(Fields& reply, const Drive& drive) {
    const Medium& medium = drive.Disc();
    const Model model = medium.Type().model;
    if (medium.IsCd() && IsAppendable(medium))
        reply.U8(0)
            .Append(cd::AddressToMsf(NextLeadIn(medium)))
            .U8(0)
            .Append(drive.options.tellsLastLeadOut ? cd::AddressToMsf(medium.capacity)
                                                   : cd::Msf{0xFF, 0xFF, 0xFF});
    else if (medium.IsCd())
        reply.U32(kNoTime).U32(kNoTime);
    else
        reply.U32(0).U32(model == Model::Sequential || model == Model::BackgroundFormat ? medium.capacity
                                                                                        : 0);
}

RecordedTrack FindTrack(const Medium& medium, const Request& request) {
    const std::vector<RecordedTrack> tracks = LogicalTracks(medium);
    const int type = request.U8(1) & 0x03;
    const uint32_t number = request.U32(2);
    if (type == kByTrack && number == kInvisibleTrack) {
        // The last logical track serves as the invisible one unless it is closed on a write-once
        // medium.
        CheckCdb(!tracks.back().closed || medium.Type().IsOverwritable(),
                 "a finalized disc has no invisible track");
        return tracks.back();
    }
    const auto track = std::ranges::find_if(tracks, [&](const RecordedTrack& candidate) {
        // The last track reaches to the capacity, so unrecorded addresses find it. Otherwise the
        // first track ending after the address wins, which gives a gap to the track behind it.
        const int32_t end = candidate.number == tracks.back().number ? medium.capacity : candidate.End();
        return (type == kByAddress && request.Address(2) < end) ||
               (type == kByTrack && candidate.number == number) ||
               (type == kBySession && candidate.session == number);
    });
    CheckCdb(track != tracks.end(), "no such track");
    return *track;
}

struct TrackSpace {
    int32_t size = 0;
    std::optional<int32_t> nextWritable;
    int32_t free = 0;
};

int32_t SizeOfClosedTrack(const Medium& medium, const RecordedTrack& track) {
    // A table of contents does not tell where the next track's pause begins.
    const auto next = std::ranges::find(medium.tracks, track.number + 1, &RecordedTrack::number);
    // Without a run-out the track counts up to the next start in its session: starts at 0 and
    // 10150 give 10150, pause included.
    const bool toNext =
        medium.IsCd() && track.runOut == 0 && next != medium.tracks.end() && next->session == track.session;
    return (toNext ? next->start : track.End()) - track.start;
}

TrackSpace SpaceOf(const Drive& drive, const RecordedTrack& track) {
    const Medium& medium = drive.Disc();
    if (medium.Type().IsOverwritable()) {
        if (track.closed)
            return {medium.formattedSize};
        // A capacity of 1000 with 400 formatted gives next writable 400 and 600 free.
        return {medium.capacity, medium.formattedSize, medium.capacity - medium.formattedSize};
    }
    if (track.closed)
        return {SizeOfClosedTrack(medium, track)};

    // The maximum keeps the size from going negative when the track would start beyond the
    // capacity.
    const int32_t end = track.reserved > 0 ? track.End() : std::max(medium.capacity, track.start);
    TrackSpace space{end - track.start};
    if (!IsAppendable(medium))
        return space;
    // Where the host itself writes the first pregap, the next writable address is the pregap's.
    const bool atOnce = drive.Parameters().writeType >= WriteType::SessionAtOnce && !medium.HasOpenSession();
    // Set before the check below, so free space is told even when the address is withheld.
    space.free = end - track.NextWritable();
    if (atOnce && drive.options.atOnceNextWritableWithheld)
        return space;
    // With NextWritable at 0 and a pregap of 150 this gives -150, or 0 if the drive names index 1.
    space.nextWritable =
        track.NextWritable() - (atOnce && !drive.options.atOnceNextWritableAtIndex1 ? track.pregap : 0);
    return space;
}

uint8_t TrackStateBits(const Drive& drive, const RecordedTrack& track) {
    constexpr uint8_t kReserved = 0x80;
    constexpr uint8_t kBlank = 0x40;
    constexpr uint8_t kIncremental = 0x20;
    constexpr uint8_t kFixedPackets = 0x10;
    constexpr uint8_t kNoDataMode = 0x0F;
    const Medium& medium = drive.Disc();
    const bool blank = !track.closed && track.length == 0;
    // A blank track on these media also takes the bit from the current write parameters.
    const bool incremental = track.incremental || (blank && medium.Type().model == Model::DvdMinus &&
                                                   drive.Parameters().writeType == WriteType::Incremental);
    // This is 1 for mode 1 and 2 for the rest; on CD, blank, audio and mode 0 tracks get 0x0F
    // below.
    uint8_t dataMode = track.mode == DataMode::Mode1 ? 1 : 2;
    if (medium.IsCd() && (blank || track.mode == DataMode::Audio || track.mode == DataMode::Mode0))
        dataMode = kNoDataMode;
    return BitsIf(track.reserved > 0, kReserved) | BitsIf(blank, kBlank) | BitsIf(incremental, kIncremental) |
           BitsIf(track.packetSize > 0, kFixedPackets) | dataMode;
}

} // namespace

void command::ReadDiscInformation(Drive& drive, Request& request) {
    constexpr uint8_t kErasable = 0x10;
    constexpr uint8_t kUnrestrictedUse = 0x20;
    constexpr size_t kReplySize = 34;
    CheckCdb(!request.Has(1, 0x07), "only standard disc information");
    const Medium& medium = drive.Disc();
    const std::vector<RecordedTrack> tracks = LogicalTracks(medium);
    const RecordedTrack& last = tracks.back();
    // The search cannot fail, since the last track is itself in the list.
    const uint32_t firstInSession = std::ranges::find(tracks, last.session, &RecordedTrack::session)->number;
    const auto [status, session] = StatusOf(medium);
    const bool background = medium.Type().model == Model::BackgroundFormat;

    Fields reply;
    // A finalized disc gives 3 << 2 | 2 = 0x0E, or 0x1E when erasable.
    reply.U16(0).U8(BitsIf(medium.Type().erasable, kErasable) | session << 2 | status).U8(tracks[0].number);
    reply.U8(last.session).U8(firstInSession).U8(last.number);
    reply.U8(kUnrestrictedUse | BitsIf(background, static_cast<uint8_t>(medium.format)))
        .U8(DiscTypeOf(medium));
    reply.U8(last.session >> 8).U8(firstInSession >> 8).U8(last.number >> 8).U32(0);
    AddLeadInAndLeadOut(reply, drive);
    request.Send(reply.PadTo(kReplySize).SetLength(0, 2).Data(), request.U16(7));
}

void command::ReadTrackInformation(Drive& drive, Request& request) {
    constexpr uint8_t kDamage = 0x20;
    constexpr uint8_t kLastRecordedValid = 0x02;
    constexpr size_t kReplySize = 48;
    const Medium& medium = drive.Disc();
    const MediumType& type = medium.Type();
    const RecordedTrack track = FindTrack(medium, request);
    const TrackSpace space = SpaceOf(drive, track);
    // Needs something recorded, because the last address is start + length - 1 and would otherwise
    // lie before the start.
    const bool lastRecorded =
        track.length > 0 &&
        (type.model == Model::DvdMinus || (type.model == Model::Sequential && type.family != Family::Dvd));

    Fields reply;
    reply.U16(0).U8(track.number).U8(track.session).U8(0);
    reply.U8(BitsIf(!track.closed && !medium.damage.empty(), kDamage) | track.control);
    reply.U8(TrackStateBits(drive, track));
    // The low bit tells whether the address field counts, because 0 there can be a real address or
    // stand for none.
    reply.U8(BitsIf(lastRecorded, kLastRecordedValid) | space.nextWritable.has_value());
    reply.U32(track.start).U32(space.nextWritable.value_or(0)).U32(space.free);
    reply.U32(medium.IsCd() ? track.packetSize : type.BlockingFactor()).U32(space.size);
    reply.U32(lastRecorded ? track.start + track.length - 1 : 0).U8(track.number >> 8).U8(track.session >> 8);
    request.Send(reply.PadTo(kReplySize).SetLength(0, 2).Data(), request.U16(7));
}

void command::ReadCapacity(Drive& drive, Request& request) {
    const Medium& medium = drive.Disc();
    // The reply holds the last address, not a count: a lead-out at 1000 gives 999, and a medium
    // with nothing formatted gives 0 instead of -1.
    const int32_t end = medium.sessions.empty() ? medium.formattedSize : medium.sessions.back().leadOut;
    request.Send(Fields().U32(std::max(end - 1, 0)).U32(cd::kDataSize).Data());
}

} // namespace tessaly::sim
