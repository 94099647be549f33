/*
 * Parses the disc in a drive into m_source and makes the sources that read its blocks back.
 * ParseDiscContent runs Parse, whose steps build on each other: attach and open the drive, read
 * the disc information, layers and layout, list the tracks by the first route that works, correct
 * their lengths, then drop the unwanted ones. The source methods later turn a list index or a
 * block range into a source over the same m_drive, with the options stored by the parse.
 */
#include "model/discs/disc_manager.h"

#include "device/drive_reader.h"
#include "model/discs/component_copy.h"
#include "model/sources/drive_track_source.h"
#include "runtime/component_loader.h"
#include "tessaly/components/udf.h"
#include "tessaly/diagnostics.h"

namespace tessaly {
namespace {

/// The longest reply is CD-Text: 2048 packs behind a header.
constexpr uint32_t kReplySize = 36868;
/// A layer 0 of no more blocks than this is taken for a wrong answer.
constexpr uint32_t kImplausibleLayerSize = 0x80000;

template <class Source>
HRESULT CreateDriveSource(IQVDeviceBase* recorder, const DriveRange& range, uint32_t* bytesPerRead,
                          uint32_t options, Ref<IQVDataSource>& result) {
    const auto source = MakeRef<Source>();
    RETURN_IF_FAILED(source->Init(recorder, range, bytesPerRead, options));
    result = source;
    return S_OK;
}

/// ECMA-130 numbers the tracks of a CD from 1 to 99.
constexpr uint32_t kMostCdTracks = 99;

/// Only the disc information counts a DVD's tracks, and without it the agent says 1. That suits a drive
/// that lacks the command; from a broken one it would give a copy without the other tracks.
HRESULT ConfirmTrackCount(IQVDeviceBase& drive) {
    DriveReader reader;
    RETURN_IF_FAILED(reader.Attach(drive));
    // Three things must come together: no information was read, the status is not an accepted one,
    // and the drive did not call the request illegal. Otherwise the count stands as the drive gave
    // it.
    const bool broken = !reader.ReadDiscInformation() && !Accepted(drive.GetCommandStatus()) &&
                        drive.GetSenseKey() != kSenseIllegalRequest;
    return broken ? Fail(E_TRACK_INFO) : S_OK;
}

} // namespace

CXDiscManager::CXDiscManager() {
    LogLine({.share = Share::None}, "=====================================");
    LogLine({.stamped = true, .share = Share::LogDetail}, "== Disc source manager initialized ==");
    LogLine({.lineFeed = false}, "GUID of disc manager: [%s]\n", m_idText.c_str());
}

CXDiscManager::~CXDiscManager() {
    CloseRecorder();
    Guard([this] {
        LogSection({.stamped = true, .share = Share::LogDetail}, "== Disc source manager De-initialized ==");
        LogLine({.share = Share::None}, "========================================");
        return S_OK;
    });
}

void CXDiscManager::CloseRecorder() {
    // Empty before the first parse. After a failed parse the destructor comes here a second time,
    // so Close must bear repeated calls.
    if (m_opened)
        m_opened->Close();
}

HRESULT CXDiscManager::ParseDiscContent(IQVDeviceBase* recorder, uint32_t parseFlags, uint32_t options) {
    m_options = options;
    const HRESULT result = Guard([&] { return Parse(recorder, parseFlags); });
    m_parsed = SUCCEEDED(result);
    if (m_parsed) {
        LogTrackContent();
        LogSection({.stamped = true}, "## END to parse Disc content : result is ok.");
        return S_OK;
    }
    // A late step such as AdjustTrackLength can fail when the tracks are already listed, so they
    // are cleared here.
    ReleaseTrackInfos();
    CloseRecorder();
    LogSection({.stamped = true, .share = Share::LogTimedError, .source = kLogSource, .line = 2210},
               "!! END to parse Disc content : result is NOT correct (error_code = 0x%x).", Code(result));
    return Fail(result);
}

HRESULT CXDiscManager::Parse(IQVDeviceBase* recorder, uint32_t parseFlags) {
    // Once attached, m_drive stays so, and a second parse is refused here. ParseDiscContent treats
    // that like other failures: it drops the tracks of the first parse and closes the drive.
    if (m_drive.Get() || !recorder)
        return Fail(E_INVALIDARG);
    // Must precede the manager's own Open below, after which the drive would look busy by itself.
    if (recorder->IsOpen())
        return Fail(E_DEVICE_BUSY);
    char name[DEVICE_NAME_SIZE] = {};
    RETURN_IF_FAILED(m_drive.Attach(recorder));
    RETURN_IF_FAILED(m_drive.client->GetDeviceName(name));
    LogSection({.stamped = true, .share = Share::LogDetail}, "## Begin to parse Disc content [Drive: %s]",
               name);
    // The question is not just for the log: it also stores m_udfFlags, and it is put before the
    // drive is opened below.
    LogLine({.indent = 1}, IsPacketWritingSource() ? "Packet writing source" : "NOT packet writing source");

    RETURN_IF_FAILED(m_opened.emplace(*recorder).Open());
    RETURN_IF_FAILED(recorder->GetTransferSize(&m_transferSize));
    RETURN_IF_FAILED(m_reply.Reserve(*recorder, kReplySize));
    RETURN_IF_FAILED(ReadDiscWords());
    if (ComPtr<XOVIDeviceParse> diagnostics; DiscManagerLog())
        RETURN_IF_FAILED(CreateComponent(CLSID_OVXBurnCom, diagnostics));
    // A first choice; SettleSourceKind revises it once ReadLayout has delivered the session count.
    m_sourceKind = IsPacketWritten() ? DISCSOURCE_FILES : DISCSOURCE_TRACKS;
    if (!m_source.IsCd())
        RETURN_IF_FAILED(ReadLayers());
    RETURN_IF_FAILED(ReadLayout(parseFlags));

    // Lengths, pauses and texts depend on a track's neighbours, so unwanted tracks leave only at the end.
    RETURN_IF_FAILED(ParseTracks());
    RETURN_IF_FAILED(AdjustTrackLength());
    KeepWantedTracks(parseFlags);
    SettleSourceKind();
    return S_OK;
}

bool CXDiscManager::IsPacketWritingSource() {
    ComPtr<IUnknown> device;
    ComPtr<IUdfReader> reader;
    uint32_t flags = 0;
    // A failure at one of these steps is no error: m_udfFlags keeps its value, and IsPacketWritten
    // answers from what is known.
    if (SUCCEEDED(GetDeviceObject(m_drive, device)) && SUCCEEDED(CreateComponent(CLSID_UdfReader1, reader)) &&
        SUCCEEDED(Record(reader->GetVolumeFlags(device.Get(), &flags))))
        m_udfFlags = flags;
    return IsPacketWritten();
}

HRESULT CXDiscManager::ReadDiscWords() {
    RETURN_IF_FAILED(m_drive.infoEx->GetDiscInfoEx(&m_source.discInfo, &m_source.discExInfo, nullptr, nullptr,
                                                   &m_totalBlocks, &m_usedBlocks));
    // A refused command just leaves bits clear, and a copy that is closed by mistake stays closed.
    constexpr uint32_t kStillOpen = DISCINFO_ISAPPENDABLE | DISCINFO_ISSESSIONAPPENDABLE;
    if (uint32_t again = 0; !m_source.Has(kStillOpen) && SUCCEEDED(m_drive.info->GetDiscInfo(&again)))
        m_source.discInfo |= again & kStillOpen;

    uint32_t split = 0;
    // Failing twice is tolerated and leaves the split address as it was; ReadLayers may still set
    // it from the physical format.
    if (m_source.Has(DISCINFO_DVDPLUSR) && m_source.Has(DISCINFO_DUALLAYER) &&
        AttemptTwice([&] { return SUCCEEDED(m_drive.action5->GetLayerSplitAddress(&split, nullptr, 0)); }))
        m_source.splitAddress = split;
    return S_OK;
}

HRESULT CXDiscManager::ReadLayers() {
    uint32_t start = 0;
    uint32_t layer0End = 0;
    RETURN_IF_FAILED(m_drive.info2->GetDVDPhysicalFormat(&m_source.layerCount, nullptr, nullptr, &start,
                                                         nullptr, &layer0End));
    LogLine({}, "DVD media, layer = %d", m_source.layerCount);
    // Both ends count, hence the + 1. From 0x30000 to 0x22FFFF are 0x200000 blocks, which is
    // accepted; up to 0xAFFFF they are exactly 0x80000, which is not. Testing the end against the
    // start keeps the unsigned difference from wrapping.
    if (m_source.layerCount != 0 && layer0End > start && layer0End - start + 1 > kImplausibleLayerSize)
        m_source.splitAddress = layer0End - start + 1;
    return S_OK;
}

HRESULT CXDiscManager::ReadLayout(uint32_t parseFlags) {
    if ((parseFlags & PARSE_AUDIO_ONLY) && !m_source.IsCd())
        return Fail(E_WRONG_MEDIA);
    if (m_source.Has(DISCINFO_ISEMPTY))
        return Fail(E_DISC_EMPTY);
    RETURN_IF_FAILED(m_drive.info->GetDiscLayout(&m_source.trackCount, &m_source.sessionCount, &m_leadOut));
    if (!m_source.IsCd())
        RETURN_IF_FAILED(ConfirmTrackCount(*m_drive));
    else if (m_source.trackCount > kMostCdTracks) {
        LogLine({}, "The drive claims %u tracks, of which a CD can have %u", m_source.trackCount,
                kMostCdTracks);
        m_source.trackCount = kMostCdTracks;
    }
    // The cast makes counts from 0x80000000 up look negative, so they are refused like 0. A
    // packet-written disc may go on without tracks.
    return static_cast<int32_t>(m_source.trackCount) < 1 && !IsPacketWritten() ? Fail(E_DISC_EMPTY) : S_OK;
}

HRESULT CXDiscManager::ParseTracks() {
    if (m_source.IsCd()) {
        // An open, formatted session is asked for its track information first. If that fails, the
        // result of the full TOC is final, and ParseByToc is not tried.
        const bool openPackets =
            m_source.Has(DISCINFO_ISSESSIONAPPENDABLE) && m_source.Has(DISCINFO_ISFORMATTED);
        if (openPackets && SUCCEEDED(ParseByTrackInformation()))
            return S_OK;
        const HRESULT result = ParseByFullToc();
        // The other routes read no CD-Text, so they would only hide that it was demanded in vain.
        if (SUCCEEDED(result) || openPackets || result == E_NO_CDTEXT || result == E_CDTEXT_READ)
            return result;
        return SUCCEEDED(ParseByTrackInformation()) ? S_OK : ParseByToc();
    }

    if (SUCCEEDED(ParseDvdTracks()))
        return S_OK;
    if (m_source.Has(DISCINFO_DVDRAM) && m_source.trackCount == 1 && m_totalBlocks > 0) {
        m_source.tracks.push_back({.length = m_totalBlocks, .session = 1, .number = 1});
        return S_OK;
    }
    // The last resort for a disc that is not a CD: the used blocks replace the length of the first
    // track. front() needs at least one track from this route.
    RETURN_IF_FAILED(ParseByFullToc());
    m_source.tracks.front().length = m_usedBlocks;
    return S_OK;
}

void CXDiscManager::KeepWantedTracks(uint32_t parseFlags) {
    if (!(parseFlags & (PARSE_AUDIO_ONLY | PARSE_DATA_ONLY)))
        return;
    // With both flags set, audio wins. The loop runs backwards so that an erased entry does not
    // shift those still to be checked. The text of index i stands at i + 1, behind the disc's own:
    // dropping index 1 removes texts[2].
    const bool wantAudio = (parseFlags & PARSE_AUDIO_ONLY) != 0;
    for (int32_t index = GetTrackCount() - 1; index >= 0; --index) {
        if (Track(index).IsAudio() == wantAudio)
            continue;
        m_source.tracks.erase(m_source.tracks.begin() + index);
        if (!m_source.texts.empty())
            m_source.texts.erase(m_source.texts.begin() + index + 1);
    }
}

void CXDiscManager::SettleSourceKind() {
    if (!m_source.IsCd() && m_source.sessionCount >= 2)
        m_sourceKind = DISCSOURCE_FILES;
    const bool writeOnce =
        m_source.Has(DISCINFO_DVDR) || (m_source.discExInfo & (DISCEXINFO_BDR | DISCEXINFO_HDDVDR)) != 0;
    // Clearing the bit can leave no kind at all: an appendable DISCINFO_DVDR disc of one session
    // that started as DISCSOURCE_TRACKS ends at 0.
    if (writeOnce && m_source.sessionCount >= 1 && m_source.Has(DISCINFO_ISSESSIONAPPENDABLE))
        m_sourceKind &= ~DISCSOURCE_TRACKS;
}

HRESULT CXDiscManager::CreateTrackSource(int32_t index, Ref<IQVDataSource>& source, uint32_t* bytesPerRead) {
    if (!HasTrack(index))
        return Fail(E_INVALIDARG);
    // The end of the range is inclusive: a start of 1000 with 500 recorded blocks gives 1000 to
    // 1499.
    const TrackRecord& track = Track(index);
    return CreateSourceOf(track,
                          {.start = static_cast<int32_t>(track.start),
                           .end = static_cast<int32_t>(track.start + RecordedBlocks(track) - 1),
                           .runOut = RunOutOf(index)},
                          bytesPerRead, source);
}

HRESULT CXDiscManager::CreatePregapSource(int32_t index, Ref<IQVDataSource>& source, uint32_t* bytesPerRead) {
    if (!HasTrack(index) || Track(index).pregap == 0)
        return Fail(E_INVALIDARG);
    const TrackRecord& track = Track(index);
    // A pregap of 150 before a start of 1000 covers 850 to 999. No run-out is passed, as the track
    // follows directly.
    return CreateSourceOf(track,
                          {.start = static_cast<int32_t>(track.start - track.pregap),
                           .end = static_cast<int32_t>(track.start - 1)},
                          bytesPerRead, source);
}

HRESULT CXDiscManager::CreateSourceOf(const TrackRecord& track, DriveRange range, uint32_t* bytesPerRead,
                                      Ref<IQVDataSource>& source) {
    range.blockType = track.kind;
    // The number comes from the record, not from the index, because KeepWantedTracks may have
    // moved the track up in the list.
    range.trackNumber = static_cast<int32_t>(track.number);
    const auto create =
        track.IsAudio() ? CreateDriveSource<CXAudioTrackSource> : CreateDriveSource<CXDataTrackSource>;
    return create(m_drive.Get(), range, bytesPerRead, m_options, source);
}

HRESULT CXDiscManager::CreateRangeSource(Ref<IQVDataSource>& source, uint32_t* bytesPerRead,
                                         int32_t firstBlock, int32_t lastBlock) {
    DriveRange range{.blockType = BLOCKTYPE_MODE1, .start = firstBlock, .end = lastBlock};
    for (int32_t index = 0; index < GetTrackCount(); ++index) {
        // A range that ends exactly where a track's recorded blocks end gets that track's run-out.
        // For a track at 1000 with 500 blocks that is a lastBlock of 1499; 1498 does not match.
        if (Track(index).start + RecordedBlocks(Track(index)) == static_cast<uint32_t>(lastBlock) + 1)
            range.runOut = RunOutOf(index);
    }
    return CreateDriveSource<CXDataTrackSource>(m_drive.Get(), range, bytesPerRead, m_options, source);
}

} // namespace tessaly
