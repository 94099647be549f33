// Correcting the lengths that a table of contents gives: they include the next track's pause, and the
// run-out of a track written track-at-once.

#include "cdformat/sub_channel.h"
#include "cdformat/user_data.h"
#include "model/discs/disc_manager.h"

namespace tessaly {
namespace {

constexpr uint32_t kShortestTrack = 4 * kFramesPerSecond;
constexpr uint8_t kDvdDataMode = 2;

// The sub-channel selections of READ CD.
constexpr uint8_t kRawSubChannel = 1;
constexpr uint8_t kFormattedQ = 2;

int32_t LastBlockOf(const TrackRecord& track, uint32_t trimmed = 0) {
    return static_cast<int32_t>(track.start + track.length - trimmed - 1);
}

/// Whether a whole sector of a track of that kind holds nothing: digital silence, or data of zeros.
bool HoldsNothing(ByteView sector, uint32_t kind) {
    const UserDataRange data = GetUserDataRange(kind > BLOCKTYPE_MODE2 ? BLOCKTYPE_MODE2_FORM1 : kind);
    return std::ranges::all_of(sector.Sub(data.offset, data.size).Span(),
                               [](uint8_t byte) { return byte == 0; });
}

/// Whether a block that can be read is nevertheless run-out: it says so, or holds nothing.
bool CouldBeRunOut(ByteView sector, const TrackRecord& track) {
    // The mode byte's upper bits name a link, run-in or run-out block.
    if (!track.IsAudio() && sector.Bits(kSectorModeOffset, 5, 3) != 0)
        return true;
    return HoldsNothing(sector, track.kind);
}

/// A drive that says it reads CDs and cannot record them may call a CD-R a CD-ROM. One that does not say
/// is taken for a recorder, which tells a CD-R by its profile and ATIP.
bool CannotRecordCds(const Drive& drive) {
    return SUCCEEDED(drive.client->RefreshDeviceInfo(0, 0)) && drive.info->CanReadCDROM() &&
           !drive.info->CanWriteCDR();
}

} // namespace

HRESULT CXDiscManager::AdjustTrackLength() {
    if (!m_source.IsCd()) {
        AdjustDvdTracks();
        return S_OK;
    }
    MarkMixedSessions();
    m_links = LinksOn(m_source.discInfo, !CannotRecordCds(m_drive));
    const bool isOpenSession = m_source.sessionCount < 2 && m_source.Has(DISCINFO_ISSESSIONAPPENDABLE);
    m_runOuts.assign(m_source.tracks.size(), 0);
    for (int32_t index = 0; index < GetTrackCount(); ++index) {
        const bool inFirstSession = Track(index).session <= 1;
        const uint32_t length = Track(index).length;
        if (inFirstSession)
            CheckTrackStart(index);
        if (inFirstSession || !EndsSession(index))
            RETURN_IF_FAILED(MovePause(index));
        // These are copied track-at-once, which adds a run-out of its own.
        if (!inFirstSession || (isOpenSession && !EndsSession(index)))
            RETURN_IF_FAILED(TrimRunOut(index));
        // A run-out that ends the session and stays in the track is read as zeros.
        if (m_links == Links::Possible && EndsSession(index) && Track(index).length == length)
            m_runOuts[static_cast<size_t>(index)] = kRunOutBlocks;
    }
    return S_OK;
}

uint32_t CXDiscManager::RunOutOf(int32_t index) const {
    return static_cast<size_t>(index) < m_runOuts.size() ? m_runOuts[static_cast<size_t>(index)] : 0;
}

bool CXDiscManager::EndsSession(int32_t index) const {
    return !HasTrack(index + 1) || Track(index + 1).session != Track(index).session;
}

void CXDiscManager::AdjustDvdTracks() {
    const bool single = m_source.sessionCount == 1 && m_source.trackCount == 1 && HasTrack(0);
    if (m_source.IsDvdFamily() && single && AttemptTwice([this] {
            return m_drive->Read(m_reply.Data(), PrepareReply(kDataBlockSize), kVolumeDescriptorBlock, 1);
        })) {
        uint32_t& length = m_source.tracks.front().length;
        length = std::min(length, DecodeVolumeSize(m_reply.Span()).value_or(length));
    }
    for (TrackRecord& track : m_source.tracks) {
        track.kind = BLOCKTYPE_MODE1;
        track.dataMode = kDvdDataMode;
        track.control |= CONTROL_DATA;
    }
}

void CXDiscManager::MarkMixedSessions() {
    const TrackRecord* first = nullptr;
    for (TrackRecord& track : m_source.tracks) {
        if (!first || first->session != track.session)
            first = &track;
        if (first->kind == BLOCKTYPE_MODE2_MIXED && track.kind >= BLOCKTYPE_MODE2)
            track.kind = BLOCKTYPE_MODE2_MIXED;
    }
}

void CXDiscManager::CheckTrackStart(int32_t index) {
    QBlock block;
    ReadQSubChannel(static_cast<int32_t>(Track(index).start), block);
    if (block.position && block.position->relativeTime != 0)
        LogLine({.share = Share::LogTimedError, .source = kLogSource, .line = 1649},
                "Error!!! Track[%d] Q-Channel rel-address mismatched, offset = %d blocks", index,
                block.position->relativeTime);
}

HRESULT CXDiscManager::MovePause(int32_t index) {
    TrackRecord& track = m_source.tracks[static_cast<size_t>(index)];
    Pause found;
    RETURN_IF_FAILED(
        FindPauseStart([this](int32_t lba, QBlock& block) { return ReadQSubChannel(lba, block); },
                       static_cast<int32_t>(track.start), LastBlockOf(track), found));
    // The pause is kept as measured: a rounded one would take music from the track or give it silence.
    const uint32_t pause = std::min(CredibleLength(found, m_links, !EndsSession(index)),
                                    track.length - std::min(track.length, kShortestTrack));
    if (pause == 0)
        return S_OK;
    // Sound in a pause stays in the track where it can, at its own address, so that every copy keeps it. The
    // blocks of a pause are of the kind of the track that it leads to, or at a change of kind may be of the
    // one before; a link before it holds nothing.
    const uint32_t kind = HasTrack(index + 1) ? Track(index + 1).kind : track.kind;
    const uint32_t readable = std::min(pause, found.length - found.unreadable);
    bool silent = true;
    RETURN_IF_FAILED(IsSilent(LastBlockOf(track) + 1 - static_cast<int32_t>(readable), readable,
                              {kind, track.kind}, silent));
    // Behind a track of another kind it could not be read as part of that track.
    const bool sameKind = kind == track.kind;
    if (!silent && sameKind) {
        LogLine({.lineFeed = false},
                "Track[%d]: the pause of %d blocks at its end holds sound or cannot be read, and stays\n",
                index, pause);
        return S_OK;
    }
    // There it is the next track's pregap all the same, which a copy reads with that track where it is
    // sound, and lies directly before it.
    if (!silent)
        MarkPregap(index, pause, pause == readable && !EndsSession(index));
    if (pause > readable)
        LogLine({.lineFeed = false},
                "Track[%d]: %d unreadable blocks at its end are taken for the run-out and link of a track "
                "written track-at-once\n",
                index, pause - readable);

    LogLine({.lineFeed = false}, "Track[%d]: size is adjusted by %d blocks (from %d to %d)\n", index, pause,
            track.length, track.length - pause);
    // The lead-out of a first session keeps its place, so that the next session's data keep theirs.
    if (m_source.sessionCount < 2 || !EndsSession(index))
        track.length -= pause;
    if (HasTrack(index + 1)) {
        m_source.tracks[static_cast<size_t>(index) + 1].pregap = pause;
        LogLine({.lineFeed = false}, "Trakc[%d]: pregap size is adjust to be %d\n", index + 1, pause);
    }
    return S_OK;
}

void CXDiscManager::MarkPregap(int32_t index, uint32_t pause, bool whole) {
    TrackRecord& next = m_source.tracks[static_cast<size_t>(index) + 1];
    if (whole && next.IsAudio()) {
        next.pregapHolds = TrackRecord::Pregap::Sound;
        LogLine({.lineFeed = false},
                "Track[%d]: the pause of %d blocks at its end holds sound or cannot be read, and is copied "
                "as read with the next track\n",
                index, pause);
        return;
    }
    next.pregapHolds = TrackRecord::Pregap::Uncopyable;
    LogLine({.share = Share::LogTimedError, .source = kLogSource, .line = __LINE__},
            "Track[%d]: the pause of %d blocks at its end holds what no copy can record as read", index,
            pause);
}

HRESULT CXDiscManager::IsSilent(int32_t first, uint32_t count, std::array<uint32_t, 2> kinds, bool& silent) {
    const auto read = [this](int32_t lba, uint32_t blocks) {
        return AttemptTwice([&] {
            return m_drive->ReadCD(m_reply.Data(), PrepareReply(blocks * kRawSectorSize), kAnySectorType, lba,
                                   blocks, kReadWholeSector, 0);
        });
    };
    const auto isEmpty = [kinds](ByteView sector) {
        return std::ranges::any_of(kinds, [sector](uint32_t kind) { return HoldsNothing(sector, kind); });
    };
    const uint32_t pieceBlocks = std::max(PrepareReply(m_reply.Size()) / kRawSectorSize, 1u);
    silent = true;
    for (uint32_t done = 0; done < count && silent; done += pieceBlocks) {
        const uint32_t blocks = std::min(pieceBlocks, count - done);
        const auto lba = first + static_cast<int32_t>(done);
        if (read(lba, blocks)) {
            const ByteView sectors = ByteView(m_reply.Span()).Sub(0, size_t{blocks} * kRawSectorSize);
            silent = std::ranges::all_of(sectors.Records(kRawSectorSize), isEmpty);
            continue;
        }
        // A drive may refuse a piece for one of its blocks. What cannot be read may hold sound.
        for (uint32_t block = 0; block < blocks && silent; ++block) {
            const bool readable = read(lba + static_cast<int32_t>(block), 1);
            if (!readable && !IsBlockUnreadable(*m_drive))
                return Fail(E_READ_FAILED);
            silent = readable && isEmpty(m_reply.Span());
        }
    }
    return S_OK;
}

HRESULT CXDiscManager::TrimRunOut(int32_t index) {
    TrackRecord& track = m_source.tracks[static_cast<size_t>(index)];
    uint32_t trimmed = 0;
    for (; trimmed < std::min(track.length, kRunOutBlocks + 1); ++trimmed) {
        const bool readable = AttemptTwice([&] {
            return m_drive->ReadCD(m_reply.Data(), PrepareReply(kRawSectorSize), kAnySectorType,
                                   LastBlockOf(track, trimmed), 1, kReadWholeSector, 0);
        });
        if (!readable && !IsBlockUnreadable(*m_drive))
            return Fail(E_READ_FAILED);
        // More than a run-out, or one where the disc can have none, is damage: it stays in the track for a
        // copy to report.
        if (!readable && (m_links != Links::Possible || trimmed == kRunOutBlocks))
            return S_OK;
        if (readable && (trimmed == kRunOutBlocks || !CouldBeRunOut(m_reply.Span(), track)))
            break;
    }
    // A track is never trimmed away.
    if (trimmed == track.length)
        return S_OK;
    if (trimmed != 0)
        LogLine({.lineFeed = false},
                "[Tessaly/CXDiscManager::AdjustTrackLength(...)]: Track [#%d] length (SA=%d, LEN=%d), "
                "adjusted to be (SA=%d, LEN=%d)\n",
                index, track.start, track.length, track.start, track.length - trimmed);
    track.length -= trimmed;
    return S_OK;
}

HRESULT CXDiscManager::ReadQSubChannel(int32_t lba, QBlock& block) {
    static constexpr QReadForm kForms[] = {
        {kRawSectorSize + kSubChannelSize, kReadWholeSector, kRawSubChannel},
        {kRawSectorSize + kPQSubChannelSize, kReadWholeSector, kFormattedQ},
        {kSubChannelSize, 0, kRawSubChannel},
        {kPQSubChannelSize, 0, kFormattedQ},
    };
    const auto read = [this](const QReadForm& form, int32_t address) {
        return AttemptTwice([&] {
            return m_drive->ReadCD(m_reply.Data(), form.size, kAnySectorType, address, 1, form.fields,
                                   form.selection);
        });
    };

    block = {};
    if (!std::exchange(m_qProbed, true)) {
        const auto* form = std::ranges::find_if(
            kForms, [&](const QReadForm& candidate) { return read(candidate, kVolumeDescriptorBlock); });
        m_qForm = form != std::end(kForms) ? form : nullptr;
    }
    if (!m_qForm)
        return Fail(E_READ_FAILED);
    block.readable = read(*m_qForm, lba);
    if (!block.readable)
        return IsBlockUnreadable(*m_drive) ? S_OK : Fail(E_READ_FAILED);
    const ByteView reply = ByteView(m_reply.Span()).Sub(0, m_qForm->size);
    block.position = DecodeQSubChannel(ExtractQFrame(reply.Sub(m_qForm->fields != 0 ? kRawSectorSize : 0)));
    return S_OK;
}

} // namespace tessaly
