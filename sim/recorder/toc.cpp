#include "sim/recorder/commands.h"
#include "sim/recorder/layout.h"
#include "sim/recorder/sub_channel.h"

namespace tessaly::sim {
namespace {

struct TocRequest {
    const Medium& medium;
    bool msf;
    /// The first track or session to report.
    uint8_t first;

    std::vector<RecordedTrack> TracksOf(size_t firstSession, size_t lastSession) const {
        std::vector<RecordedTrack> tracks;
        std::ranges::copy_if(medium.tracks, std::back_inserter(tracks), [&](const RecordedTrack& track) {
            return track.session >= firstSession && track.session <= lastSession;
        });
        return tracks;
    }
};

void AddTrackDescriptor(Fields& reply, const TocRequest& toc, uint8_t control, uint32_t number,
                        int32_t start) {
    reply.U8(0).U8(cd::kAdrPosition << 4 | control).U8(number).U8(0);
    if (toc.msf)
        reply.U8(0).Append(cd::AddressToMsf(start));
    else
        reply.U32(start);
}

void AddPoint(Fields& reply, size_t session, uint8_t adrAndControl, uint32_t point, cd::Msf pointTime,
              cd::Msf time = {}) {
    reply.U8(session).U8(adrAndControl).U8(0).U8(point).Append(time).U8(0).Append(pointTime);
}

uint8_t PositionAdr(const RecordedTrack& track) {
    return static_cast<uint8_t>(cd::kAdrPosition << 4 | track.control);
}

void Toc(Fields& reply, const TocRequest& toc) {
    const std::vector<RecordedTrack> tracks = toc.TracksOf(1, toc.medium.sessions.size());
    CheckCdb(toc.first <= tracks.back().number || toc.first == cd::kLeadOutTrack, "no such track");
    reply.U8(tracks.front().number).U8(tracks.back().number);
    for (const RecordedTrack& track : tracks) {
        if (track.number >= toc.first)
            AddTrackDescriptor(reply, toc, track.control, track.number, track.start);
    }
    AddTrackDescriptor(reply, toc, tracks.back().control, cd::kLeadOutTrack,
                       toc.medium.sessions.back().leadOut);
}

void SessionInformation(Fields& reply, const TocRequest& toc) {
    const size_t last = toc.medium.sessions.size();
    const RecordedTrack track = toc.TracksOf(last, last).front();
    AddTrackDescriptor(reply.U8(1).U8(last), toc, track.control, track.number, track.start);
}

void AddSessionPointers(Fields& reply, const TocRequest& toc, size_t session) {
    constexpr uint8_t kAdr = cd::kAdrRecordable << 4;
    const Medium& medium = toc.medium;
    const std::vector<RecordedTrack> next = toc.TracksOf(session + 1, session + 1);
    if (next.empty() && !IsAppendable(medium))
        return;
    const RecordedTrack first = next.empty() ? NextTrack(medium) : next.front();
    AddPoint(reply, session, kAdr, cd::kPointNextSession, cd::AddressToMsf(medium.capacity),
             cd::AddressToMsf(first.start - first.pregap));
    if (session == 1 && medium.Type().model == Model::Cd)
        AddPoint(reply, session, kAdr, cd::kPointFirstLeadIn, cd::AddressToMsf(medium.leadInStart));
}

void FullToc(Fields& reply, const TocRequest& toc) {
    const std::vector<ClosedSession>& sessions = toc.medium.sessions;
    CheckCdb(toc.first <= sessions.size(), "no such session");
    reply.U8(1).U8(sessions.size());
    for (size_t number = std::max<size_t>(toc.first, 1); number <= sessions.size(); ++number) {
        const ClosedSession& session = sessions[number - 1];
        const std::vector<RecordedTrack> tracks = toc.TracksOf(number, number);
        const RecordedTrack& first = tracks.front();
        const RecordedTrack& last = tracks.back();
        AddPoint(reply, number, PositionAdr(first), cd::kPointFirstTrack,
                 {static_cast<uint8_t>(first.number), session.format});
        AddPoint(reply, number, PositionAdr(last), cd::kPointLastTrack, {static_cast<uint8_t>(last.number)});
        AddPoint(reply, number, PositionAdr(last), cd::kPointLeadOut, cd::AddressToMsf(session.leadOut));
        for (const RecordedTrack& track : tracks)
            AddPoint(reply, number, PositionAdr(track), track.number, cd::AddressToMsf(track.start));
        AddSessionPointers(reply, toc, number);
    }
}

void Pma(Fields& reply, const TocRequest& toc) {
    reply.Zeros(2);
    for (const RecordedTrack& track : toc.medium.tracks) {
        if (track.closed) {
            AddPoint(reply, 0, PositionAdr(track), track.number, cd::AddressToMsf(track.start),
                     cd::AddressToMsf(track.End()));
        }
    }
}

void Atip(Fields& reply, const TocRequest& toc) {
    constexpr uint8_t kWritingPower = 0xD0;
    constexpr uint8_t kUnrestrictedUse = 0x40;
    constexpr uint8_t kAlwaysSet = 0x80;
    constexpr uint8_t kRewritable = 0x40;
    constexpr uint8_t kHighSpeed = 0x08;
    const Medium& medium = toc.medium;
    reply.Zeros(2).U8(kWritingPower).U8(kUnrestrictedUse);
    reply.U8(kAlwaysSet | BitsIf(medium.Type().erasable, kRewritable) | BitsIf(medium.highSpeed, kHighSpeed));
    reply.U8(0).Append(cd::AddressToMsf(medium.leadInStart)).U8(0).Append(cd::AddressToMsf(medium.capacity));
    reply.PadTo(28);
}

void CdText(Fields& reply, const TocRequest& toc) {
    reply.Zeros(2).Append(toc.medium.cdTextPacks);
}

struct TocFormat {
    void (*build)(Fields&, const TocRequest&);
    bool cdOnly;
    /// Comes from the recordable disc itself; the others come from the lead-in of a closed session.
    bool recordableOnly;
};

constexpr TocFormat kFormats[] = {
    {Toc, false, false},    {SessionInformation, false, false},
    {FullToc, true, false}, {Pma, true, true},
    {Atip, true, true},     {CdText, true, false},
};

} // namespace

void command::ReadToc(Drive& drive, Request& request) {
    constexpr uint8_t kMsf = 0x02;
    const Medium& medium = drive.Disc();
    const size_t code = request.U8(2) & 0x0F;
    CheckCdb(code < std::size(kFormats), "unknown format");
    const TocFormat& format = kFormats[code];
    CheckCdb(!format.cdOnly || medium.IsCd(), "this format exists only on a CD");
    if (format.recordableOnly)
        CheckCdb(medium.Type().model == Model::Cd, "a pressed CD has no ATIP or PMA");
    else
        CheckCdb(!medium.sessions.empty(), "no session is closed, so there is no table of contents");

    Fields reply;
    format.build(reply.U16(0), {medium, request.Has(1, kMsf), request.U8(6)});
    request.Send(reply.SetLength(0, 2).Data(), request.U16(7));
}

} // namespace tessaly::sim
