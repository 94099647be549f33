/*
 * Builds discs in memory as a recorder would find them: blank, formatted, or recorded with closed
 * tracks. The builders of whole discs start from BlankDisc. For a recorded track, NextTrack gives
 * the position, the track is appended, its content is stored and EndSession closes what the
 * closure asks for. That order matters, because NextTrack derives the position from the tracks and
 * sessions already present, and closing a session takes its lead-out from the last track.
 */
#include "sim/recorder/discs.h"

#include "sim/recorder/layout.h"

namespace tessaly::sim {
namespace {

// A begun block counts as a whole one: with 2048-byte blocks, 2049 bytes need 2 and no bytes need
// 0.
int32_t BlocksFor(size_t bytes, size_t blockSize) {
    return static_cast<int32_t>((bytes + blockSize - 1) / blockSize);
}

void EndSession(Medium& medium, Closure closure) {
    if (closure == Closure::OpenSession)
        return;
    // Tracks of the open session carry a number above the count of closed sessions. With one
    // session closed, only tracks of session 2 can make the new one XA; an earlier XA track has no
    // effect.
    const bool xa = std::ranges::any_of(medium.tracks, [&](const RecordedTrack& track) {
        return track.session > medium.sessions.size() && track.mode == DataMode::Xa;
    });
    CloseSession(medium, BitsIf(xa, kSessionFormatXa), closure == Closure::Finalized);
}

void AddCdTrack(Medium& medium, const CdTrack& source) {
    const size_t size = SizeOf(source.format);
    RecordedTrack track = NextTrack(medium);
    // NextTrack has already put a default pregap before the start, so this goes back to the first
    // free block. If that is 1000, NextTrack answers 1150; a source with no pregap inside an open
    // session then starts at 1000 again.
    const int32_t begin = track.start - track.pregap;
    track.pregap = std::max(source.pregap, medium.HasOpenSession() && !source.trackAtOnce ? 0 : cd::kPregap);
    track.start = begin + track.pregap;
    track.length = std::max(source.length, BlocksFor(source.content.size(), size));
    track.runOut = source.trackAtOnce ? cd::kRunOut : 0;
    track.mode = ModeOf(source.format);
    track.control = source.control | BitsIf(track.mode != DataMode::Audio, kControlData);
    track.isrc = source.isrc;
    track.indexes = source.indexes;
    track.closed = true;
    medium.tracks.push_back(track);

    int32_t address = track.start;
    for (ByteSpan rest = source.content; !rest.empty(); ++address) {
        // The last block may be short. Taking no more than what is left keeps first() within the
        // span and lets the loop end.
        const ByteSpan block = rest.first(std::min(rest.size(), size));
        medium.StoreSector(address, source.format, block, {0, 0, cd::kSubModeData, 0});
        rest = rest.subspan(block.size());
    }
}

Medium OverwrittenDisc(MediumKind kind, ByteSpan content, int32_t length) {
    Medium medium = BlankDisc(kind);
    const MediumType& type = medium.Type();
    const bool restricted = type.model == Model::RestrictedOverwrite;
    Format(medium, FormatState::Complete,
           restricted ? RoundUp(length, type.BlockingFactor()) : medium.capacity);
    // Format has just created this track without a length. The track covers what was asked for,
    // while the formatted size may be larger: with a blocking factor of 16, a length of 100 gives
    // 112 formatted blocks.
    medium.tracks[0].length = length;
    medium.StoreBlocks(0, content);
    return medium;
}

} // namespace

Medium BlankDisc(MediumKind kind, int32_t capacity) {
    const MediumType& type = TypeOf(kind);
    Medium medium;
    medium.kind = kind;
    medium.capacity = capacity > 0 ? capacity : type.capacity;
    if (type.layers > 1) {
        // Rounding keeps the layer break from dividing an ECC block. Under the two models excluded
        // below, the split stays open to change until AddDataTrack fixes it.
        medium.layerSplit = RoundUp(medium.capacity / 2, type.BlockingFactor());
        medium.layerSplitFixed = type.model != Model::Sequential && type.model != Model::BackgroundFormat;
    }
    if (kind == MediumKind::DvdRam || kind == MediumKind::HdDvdRam || kind == MediumKind::DvdRwRestricted)
        Format(medium, FormatState::Complete, medium.capacity);
    return medium;
}

Medium FormattedDisc(MediumKind kind, FormatState state, int32_t capacity) {
    Medium medium = BlankDisc(kind, capacity);
    // Only a background format covers its whole size while still in progress; elsewhere the disc
    // starts at size 0.
    const bool empty = state == FormatState::InProgress && medium.Type().model != Model::BackgroundFormat;
    // BlankDisc has already formatted some kinds, so leaving them unformatted takes an explicit
    // erase.
    if (state == FormatState::Unformatted)
        medium.Erase();
    else
        Format(medium, state, empty ? 0 : medium.capacity);
    return medium;
}

Medium DataDisc(MediumKind kind, ByteSpan content, Closure closure, int32_t length) {
    const MediumType& type = TypeOf(kind);
    if (type.family == Family::Cd) {
        const CdTrack track{SectorFormat::Mode1, Bytes(content.begin(), content.end())};
        CdContent disc{{track}};
        disc.tracks[0].length = length;
        return MakeCd(disc, kind, closure);
    }
    if (type.IsOverwritable())
        return OverwrittenDisc(kind, content, std::max(length, BlocksFor(content.size(), cd::kDataSize)));
    Medium medium = BlankDisc(kind);
    AddDataTrack(medium, content, closure, length);
    return medium;
}

void AddDataTrack(Medium& medium, ByteSpan content, Closure closure, int32_t length) {
    RecordedTrack track = NextTrack(medium);
    track.length = std::max(length, BlocksFor(content.size(), cd::kDataSize));
    track.incremental = medium.Type().model != Model::ReadOnly;
    track.closed = true;
    // Must run before the track is appended, because the medium keeps a copy. A pressed disc skips
    // it and gets no padding.
    if (track.incremental)
        CloseTrack(medium, track);
    medium.tracks.push_back(track);
    medium.StoreBlocks(track.start, content);
    medium.layerSplitFixed = medium.Type().layers > 1;
    EndSession(medium, closure);
}

Medium MakeCd(const CdContent& content, MediumKind kind, Closure closure) {
    Medium medium = BlankDisc(kind);
    medium.mcn = content.mcn;
    medium.cdTextPacks = content.cdTextPacks;
    for (const CdTrack& track : content.tracks) {
        // The comparison is with the number that NextTrack gave the last track, so the sessions in
        // the content should rise one at a time.
        if (medium.HasOpenSession() && track.session > medium.tracks.back().session)
            EndSession(medium, Closure::Appendable);
        AddCdTrack(medium, track);
    }
    // Content without tracks leaves the disc blank, as there is no last track to take a lead-out
    // from.
    if (medium.HasOpenSession())
        EndSession(medium, closure);
    return medium;
}

Medium PacketCd(ByteSpan content, Closure closure) {
    Medium medium = BlankDisc(MediumKind::CdRw);
    // The minimum is applied before rounding to whole packets, so 305 blocks become 320.
    const int32_t blocks = std::max(BlocksFor(content.size(), cd::kDataSize), cd::kShortestTrack);
    FormatForPackets(medium, RoundUp(blocks, kCdPacketSize));
    medium.StoreBlocks(0, content);
    EndSession(medium, closure);
    return medium;
}

} // namespace tessaly::sim
