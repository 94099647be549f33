// The ways to a disc's list of tracks, and what is read along with it.

#include "cdformat/sector_mode.h"
#include "device/mmc/codes.h"
#include "device/quirks.h"
#include "model/discs/cdtext_reply.h"
#include "model/discs/disc_manager.h"
#include "runtime/component_loader.h"

namespace tessaly {
namespace {

// Requested for track information and for tables of contents, and the cap on a sub-channel reply.
// CD-Text alone asks for the whole reply buffer.
constexpr uint32_t kTableSize = 8192;
constexpr uint32_t kDvdTimeoutSeconds = 300;

/// The blocks of a track whose sector mode is looked at, until one can be read.
constexpr uint32_t kModeProbes[] = {3, 4, kVolumeDescriptorBlock};

/// Nothing when no sector can be read: that must not turn a data track into audio.
std::optional<uint32_t> DetectDataKind(IQVDeviceBase& drive, const TrackRecord& track) {
    // Only an Audio result moves on to the next probe; the first block with a data mode settles
    // the track's kind.
    for (const uint32_t offset : kModeProbes) {
        const SectorMode mode =
            DetectSectorMode(drive, static_cast<int32_t>(track.start + offset), track.control);
        if (mode == SectorMode::Audio)
            continue;
        if (mode != SectorMode::Mode2Form1 && mode != SectorMode::Mode2Form2)
            return BLOCKTYPE_MODE1;
        // The descriptor's block is counted from the track's start, not from the probed block. One
        // sector's form does not settle a Mode 2 track: when the XA check succeeds there, the
        // track is reported as mixed, and only otherwise does the probed sector's own form decide.
        const auto descriptor = static_cast<int32_t>(track.start + kVolumeDescriptorBlock);
        if (AttemptTwice([&] { return IsCdRomXaDisc(drive, descriptor); }))
            return BLOCKTYPE_MODE2_MIXED;
        return mode == SectorMode::Mode2Form1 ? BLOCKTYPE_MODE2_FORM1 : BLOCKTYPE_MODE2_FORM2;
    }
    return std::nullopt;
}

} // namespace

// The smallest of the wanted size, the reply buffer and the drive's transfer size, where a
// transfer size of 0 sets no limit. With a large enough buffer, wanting 8192 bytes at a transfer
// size of 4096 gives 4096.
uint32_t CXDiscManager::ReplyLimit(uint32_t wanted) const {
    return std::min({wanted, m_reply.Size(), m_transferSize != 0 ? m_transferSize : wanted});
}

// Clears the shared reply buffer, so that bytes of an earlier command cannot be decoded as the
// answer to this one. Callers must be done with the previous reply by then.
uint32_t CXDiscManager::PrepareReply(uint32_t wanted) {
    m_reply.Clear();
    return ReplyLimit(wanted);
}

// Leaves the table in m_reply, where it lasts only until the next command that uses the buffer.
// PrepareReply runs inside the attempt, so a retry starts from a cleared buffer too.
bool CXDiscManager::ReadToc(bool asTime, uint8_t format, uint8_t track) {
    const uint32_t wanted = format == kTocFormatCdText ? m_reply.Size() : kTableSize;
    return AttemptTwice(
        [&] { return m_drive->ReadTocPmaAtip(m_reply.Data(), PrepareReply(wanted), asTime, format, track); });
}

// The count is clamped to at least 1, so a disc that reports no tracks is still asked about track
// 1. That answer is checked for failure but not stored, and the list ends up empty.
HRESULT CXDiscManager::ReadTrackList(bool isDvd) {
    std::vector<TrackRecord> tracks;
    const uint32_t count = std::clamp<uint32_t>(m_source.trackCount, 1, UINT16_MAX);
    for (uint32_t number = 1; number <= count; ++number) {
        if (isDvd)
            m_drive->SetCommandTimeout(kDvdTimeoutSeconds);
        const bool read = AttemptTwice([&] {
            return m_drive->ReadTrackInformation(m_reply.Data(), PrepareReply(kTableSize), kAddressByTrack,
                                                 number);
        });
        // Only a track that the drive denies having may be missing from a copy.
        if (!read && (number == 1 || m_drive->GetSenseKey() != kSenseIllegalRequest))
            return Fail(E_TRACK_INFO);
        // Skips a track the drive denies having, and the reply for track 1 of a disc that reports
        // none.
        if (!read || number > m_source.trackCount)
            continue;
        tracks.push_back(DecodeTrackInformation(m_reply.Span(), isDvd));
        // With a single session the number is set here, whatever the reply said.
        if (m_source.sessionCount == 1)
            tracks.back().session = 1;
    }
    // The list is replaced only after the whole loop has succeeded; a failure above leaves the
    // earlier tracks in place.
    m_source.tracks = std::move(tracks);
    return S_OK;
}

// Lengths are recomputed from the start of the following track: starts of 0 and 10000 in one
// session give the first track 10000 blocks, whatever length the drive reported. The last track of
// a session keeps its reported length, since the next start lies beyond the gap between sessions.
HRESULT CXDiscManager::ParseByTrackInformation() {
    if (m_source.trackCount == 0)
        return Fail(E_DISC_EMPTY);
    RETURN_IF_FAILED(ReadTrackList(false));
    for (size_t next = 1; next < m_source.tracks.size(); ++next) {
        TrackRecord& track = m_source.tracks[next - 1];
        const TrackRecord& following = m_source.tracks[next];
        // As in a table of contents, the pause belongs to the track before it until it is measured.
        if (following.session == track.session && following.start > track.start)
            track.length = following.start - track.start;
    }
    RefineTrackKinds();
    return S_OK;
}

// Needs at least one of the two disc words to be set. Lengths stay as the drive reports them, and
// no sector modes are probed.
HRESULT CXDiscManager::ParseDvdTracks() {
    if (m_source.discInfo == 0 && m_source.discExInfo == 0)
        return Fail(E_INVALIDARG);
    return ReadTrackList(true);
}

// Asks for block addresses rather than times, hence the false passed to DecodeToc as well. A
// failed command and a table that does not add up end in the same error.
HRESULT CXDiscManager::ParseByToc() {
    if (m_source.trackCount == 0)
        return Fail(E_DISC_EMPTY);
    std::optional<TableOfContents> toc;
    if (ReadToc(false, kTocFormatTracks, 1))
        toc = DecodeToc(m_reply.Span(), m_source.Has(DISCINFO_CDXA), false);
    if (!toc)
        return Fail(E_TRACK_INFO);
    TakeTable(std::move(*toc));
    return S_OK;
}

// The table has to be stored before the rest: ISRCs are written into its tracks, and the CD-Text
// stores are sized and matched by them.
HRESULT CXDiscManager::ParseByFullToc() {
    if (m_source.discInfo == 0)
        return Fail(E_INVALIDARG);
    bool skipSubChannel = false;
    RETURN_IF_FAILED(AskSkipSubChannel(skipSubChannel));
    if (m_source.trackCount == 0)
        return Fail(E_DISC_EMPTY);

    const bool isXa = m_source.Has(DISCINFO_CDXA);
    std::optional<TableOfContents> toc;
    // The plain table is tried only when the command for the full one fails. A full table that
    // arrives but cannot be decoded ends in E_FORMAT_FAILED.
    if (ReadToc(true, kTocFormatFull, 0))
        toc = DecodeFullToc(m_reply.Span(), isXa);
    // The plain table runs a CD's sessions together; track information keeps them apart.
    else if ((m_source.sessionCount < 2 || !m_source.IsCd()) && ReadToc(true, kTocFormatTracks, 0))
        toc = DecodeToc(m_reply.Span(), isXa, true);
    if (!toc)
        return Fail(E_FORMAT_FAILED);
    TakeTable(std::move(*toc));
    if (m_source.IsCd() && !skipSubChannel)
        ReadSubChannelCodes();

    // Lack of CD-Text matters only if the caller required it; then the parsed tracks are released
    // before the error is returned.
    const HRESULT text = ReadCDText();
    if (SUCCEEDED(text) || !(m_options & OPENOPTION_REQUIRE_CDTEXT))
        return S_OK;
    ReleaseTrackInfos();
    return Fail(text);
}

// Tracks and sessions come from the same table and are replaced together. The kinds are refined
// last because that step works on the stored tracks.
void CXDiscManager::TakeTable(TableOfContents toc) {
    m_source.tracks = std::move(toc.tracks);
    m_source.sessions = std::move(toc.sessions);
    m_firstLeadIn = toc.firstLeadIn;
    RefineTrackKinds();
}

// The kind taken from the table or track information is only a first value for a CD's data tracks.
// What the sectors show replaces it, and it stays when no probe could be read.
void CXDiscManager::RefineTrackKinds() {
    for (TrackRecord& track : m_source.tracks) {
        if (m_source.IsCd() && !track.IsAudio())
            track.kind = DetectDataKind(*m_drive, track).value_or(track.kind);
    }
}

// Fails only when the drive's model cannot be read. Without a quirk table `skip` is left
// untouched, so the caller must initialise it; a missing entry or one that is not a yes or no
// counts as no.
HRESULT CXDiscManager::AskSkipSubChannel(bool& skip) {
    DriveModel model;
    RETURN_IF_FAILED(model.Read(*m_drive));
    if (ComPtr<IQVDeviceQuirkTable> table; SUCCEEDED(CreateComponent(CLSID_QuirkTable, table)))
        skip =
            AsYesOrNo(LookupQuirk(*table.Get(), model, QUIRK_SKIP_SUBCHANNEL).value_or("")).value_or(false);
    return S_OK;
}

// A code that cannot be read is no error: an empty catalogue number is not set, and an empty ISRC
// copies nothing. The copy adds no terminator.
void CXDiscManager::ReadSubChannelCodes() {
    if (!(m_options & OPENOPTION_NO_MCN)) {
        if (const std::string mcn = ReadSubChannelCode(SubChannelFormat::Mcn, 0); !mcn.empty())
            SetMCN(mcn.c_str());
    }
    for (TrackRecord& track : m_source.tracks) {
        if (track.IsAudio() && !(m_options & OPENOPTION_NO_ISRC))
            ReadSubChannelCode(SubChannelFormat::Isrc, track.number)
                .copy(track.isrc.data(), track.isrc.size());
    }
}

// Asks twice: first without the SubQ bit to learn how much the drive announces, then with it for
// the code itself. A failure of either gives an empty string.
std::string CXDiscManager::ReadSubChannelCode(SubChannelFormat format, uint32_t track) {
    constexpr uint8_t kReadSubChannel = 0x42;
    constexpr uint8_t kSubQ = 0x40;
    constexpr size_t kAllocationLength = 7;
    constexpr size_t kDataLength = 2;
    constexpr uint32_t kHeaderSize = 4;
    constexpr uint32_t kUsualSize = 24;

    const auto ask = [&](uint8_t what, uint32_t wanted) {
        const uint32_t size = PrepareReply(wanted);
        std::array<uint8_t, 10> cdb{
            kReadSubChannel, 0, what, static_cast<uint8_t>(format), 0, 0, static_cast<uint8_t>(track)};
        StoreBe16(cdb, kAllocationLength, size);
        return AttemptTwice(
            [&] { return m_drive->ExecuteCdb(CDB_DATA_IN, m_reply.Data(), size, cdb.size(), cdb.data()); });
    };
    if (!ask(0, kUsualSize))
        return {};
    // Without the SubQ bit a drive may send the header alone, announcing no data (MMC).
    const uint32_t announced = kHeaderSize + ByteView(m_reply.Span()).Be16(kDataLength);
    // The lower bound keeps a bare header from shrinking the second request: 0 announced bytes
    // make 4 with the header, which is raised to 24.
    if (!ask(kSubQ, std::clamp(announced, kUsualSize, kTableSize)))
        return {};
    return DecodeSubChannelCode(m_reply.Span(), format, track);
}

// The old texts go first, so a failure leaves the source without CD-Text rather than with that of
// an earlier parse. The new text is decoded into a local and stored only once it is whole.
HRESULT CXDiscManager::ReadCDText() {
    m_source.texts.clear();
    if (!ReadToc(true, kTocFormatCdText, 0) && !ReadToc(false, kTocFormatCdText, 0))
        return Fail(E_NO_CDTEXT);
    // The command cannot go on where one reply ended, and a text cut short is not the disc's.
    constexpr uint32_t kLengthFieldSize = 2;
    // The length field does not count its own two bytes: a value of 72 means a reply of 74.
    const uint32_t length = ByteView(m_reply.Span()).Be16(0) + kLengthFieldSize;
    if (const uint32_t limit = ReplyLimit(m_reply.Size()); length > limit) {
        LogLine({}, "CD-Text of %u bytes is left out: the drive moves at most %u at once", length, limit);
        return Fail(E_CDTEXT_READ);
    }
    DiscCDText text;
    RETURN_IF_FAILED(DecodeCDText(m_reply.Span(), text));

    // The stores must exist before they are filled: languages are ignored while the list is empty,
    // and items without a store are dropped.
    m_source.ResetTexts();
    for (const DiscCDText::SizeInfoPack& pack : text.sizeInfo)
        SetLanguagesFromSizeInfo(pack.index, SIZE_INFO, pack.text);
    for (auto& [number, item] : text.entries) {
        // Stores go by position, not by track number. On a disc whose first track is number 3, the
        // text of track 4 belongs to position 1 and so to store 2. Number 0 is the disc itself,
        // and numbers without a track are passed over.
        const auto track = std::ranges::find(m_source.tracks, number, &TrackRecord::number);
        if (number == 0)
            m_source.texts.front().SetItem(std::move(item));
        else if (track != m_source.tracks.end())
            StoreCDTextItem(static_cast<int32_t>(track - m_source.tracks.begin()) + 1, std::move(item));
    }
    return S_OK;
}

} // namespace tessaly
