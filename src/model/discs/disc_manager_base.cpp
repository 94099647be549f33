/*
 * Holds what disc managers have in common: the track records in m_source, the info objects made
 * from them, the check of a selection, the sources for a copy, the size estimate and the log. A
 * derived class fills m_source, and the methods here answer from it by zero-based index.
 * CreateCopySource relies on the overridable CreateTrackSource and CreatePregapSource, so copying
 * code need not know where the blocks come from.
 */
#include "model/discs/disc_manager_base.h"

#include "cdformat/msf.h"
#include "device/drive_guards.h"
#include "model/session/track_info.h"
#include "runtime/module.h"

#include <numeric>

namespace tessaly {
namespace {

constexpr uint32_t kFurtherSession =
    BURNPARAM_OPENSESSION | BURNPARAM_CLOSEOPENSESSIONFIRST | BURNPARAM_KEEPDISCOPEN;

/// What leaving the target open costs: a CD's lead-out and next lead-in, or a DVD's border.
struct SessionOverhead {
    uint32_t media;
    uint32_t belowUsedBlocks;
    uint32_t blocks;
};

// The first match counts, so the bounds of a medium must rise. A DISCINFO_DVDR target with 600000
// used blocks passes over 534016 and takes 37888 from the row of 1267456.
constexpr SessionOverhead kSessionOverheads[] = {
    {DISCINFO_ANY_CD, UINT32_MAX, 6904}, {DISCINFO_DVDPLUSR, UINT32_MAX, 2048},
    {DISCINFO_DVDR, 534016, 28672},      {DISCINFO_DVDR, 1267456, 37888},
    {DISCINFO_DVDR, UINT32_MAX, 47104},
};
constexpr uint32_t kFirstCdSessionOverhead = 11402;

uint32_t GetSessionOverhead(uint32_t discInfo, uint32_t usedBlocks, uint32_t sourceSessions) {
    // A session count of 0 must be caught before the table, whose CD row would answer 6904.
    if ((discInfo & DISCINFO_ANY_CD) && sourceSessions == 0)
        return kFirstCdSessionOverhead;
    for (const SessionOverhead& overhead : kSessionOverheads) {
        if ((discInfo & overhead.media) && usedBlocks < overhead.belowUsedBlocks)
            return overhead.blocks;
    }
    return 0;
}

const char* KindName(uint32_t kind) {
    // The names must stand in the order of the kind values, which index them directly.
    constexpr const char* kNames[] = {"AUDIO",       "UNKNOWN",     "MODE1",         "MODE2",
                                      "MODE2_FORM1", "MODE2_FORM2", "MODE2_FORM_MIX"};
    return kind < std::size(kNames) ? kNames[kind] : "UNKNOWN";
}

std::string TimeText(uint32_t lba) {
    CXMsfTime time;
    time.SetLba(static_cast<int32_t>(lba));
    return time.Format();
}

std::string DescribeTrack(int32_t number, const TrackRecord& track) {
    const uint32_t end = track.start + track.length - 1;
    // CD time codes put block 0 at 00:02:00, so a length goes through TimeText less kPregapFrames,
    // or its time would read two seconds too long. The addresses need no such correction.
    return Format("Track_%02d: [%s] [%s] Session[%d] StartAddr[%s(%d)] TotalSize[%s(%d)] EndAddr[%s(%d)] "
                  "Track_Mode[%d], \t\t\t\t\t\t\tOri_DataMode[%s(%d)]",
                  number, track.IsAudio() ? "Audio Track" : "Data track", KindName(track.kind), track.session,
                  TimeText(track.start).c_str(), track.start, TimeText(track.length - kPregapFrames).c_str(),
                  track.length, TimeText(end).c_str(), end, track.control, KindName(track.dataMode),
                  track.dataMode);
}

} // namespace

CXDiscManagerBase::CXDiscManagerBase() {
    if (!DiscManagerLog())
        OpenDiscManagerLog();
}

CXDiscManagerBase::~CXDiscManagerBase() = default;

HRESULT CXDiscManagerBase::GetTrackInfo(int32_t index, IQVTrackInfo** record) {
    if (!HasTrack(index) || !record)
        return Fail(E_INVALIDARG);
    *record = TrackInfo(index);
    (*record)->AddRef();
    return S_OK;
}

// Made on the first request and then kept, so later calls give the same object. The pointer is
// borrowed; GetTrackInfo adds the reference that its caller owns. The index must be valid.
IQVTrackInfo* CXDiscManagerBase::TrackInfo(int32_t index) {
    Ref<IQVTrackInfo>& held = m_trackInfos[index];
    if (!held)
        held = MakeRef<CXTrackInfo>(Track(index));
    return held.Get();
}

void CXDiscManagerBase::SetMCN(const char* digits) {
    // Copies the full size of mcn without looking for a terminator, so the caller must supply that
    // many characters.
    if (digits)
        std::copy_n(digits, m_source.mcn.size(), m_source.mcn.begin());
}

HRESULT CXDiscManagerBase::GetMCN(char* digits) const {
    // Without a number the buffer stays untouched and the result is still S_OK, so a caller can
    // tell the cases apart only by what it put there beforehand.
    if (digits && m_source.mcn.front() != '\0')
        std::ranges::copy(m_source.mcn, digits);
    return S_OK;
}

void CXDiscManagerBase::ReleaseTrackInfos() {
    // Infos and records go together, or an index would still find the info of a track that is
    // gone.
    m_trackInfos.clear();
    m_source.tracks.clear();
    m_source.sessions.clear();
    m_source.texts.clear();
}

HRESULT CXDiscManagerBase::SelectTracks(const CopyJob& job, std::vector<int32_t>& positions) const {
    // No selection means all tracks, and succeeds even if there are none; a given selection must
    // not be empty. Order and repeats are kept, so {2, 0, 2} stays as it is.
    if (!job.selection) {
        positions.resize(m_source.tracks.size());
        std::iota(positions.begin(), positions.end(), 0);
        return S_OK;
    }
    if (job.selectionCount < 0)
        return Fail(E_INVALIDARG);
    positions.assign(job.selection, job.selection + job.selectionCount);
    const bool valid = std::ranges::all_of(positions, [this](int32_t index) { return HasTrack(index); });
    return valid && !positions.empty() ? S_OK : Fail(E_INVALIDARG);
}

HRESULT CXDiscManagerBase::CreatePregapSource(int32_t, Ref<IQVDataSource>&, uint32_t*) {
    return Fail(E_NOTIMPL);
}

HRESULT CXDiscManagerBase::CreateCopySource(int32_t index, Ref<IQVDataSource>& source,
                                            Ref<IQVDataSource>* pregap) {
    using Pregap = TrackRecord::Pregap;
    // A bad index passes as Silence here, which leaves the answer to CreateTrackSource.
    const Pregap holds = HasTrack(index) ? Track(index).pregapHolds : Pregap::Silence;
    if (holds == Pregap::Uncopyable || (holds == Pregap::Sound && !pregap)) {
        LogLine({.share = Share::LogTimedError, .source = ".\\CXDiscManager", .line = __LINE__},
                "!! Track[%d]: its pause holds what this copy would record as silence, or not at all", index);
        return Fail(E_READ_FAILED);
    }
    uint32_t bytesPerRead = m_transferSize;
    RETURN_IF_FAILED(CreateTrackSource(index, source, &bytesPerRead));
    if (holds != Pregap::Sound)
        return S_OK;
    // Set again because CreateTrackSource had a pointer to it and may have changed it.
    bytesPerRead = m_transferSize;
    return CreatePregapSource(index, *pregap, &bytesPerRead);
}

HRESULT CXDiscManagerBase::EstimateCopySize(uint32_t copyFlags, IQVDeviceBase* target,
                                            const char* /*workingFolder*/, uint32_t* capacity,
                                            uint32_t* neededBlocks, void** workData) {
    uint64_t needed = 0;
    uint32_t freeBlocks = 0;
    // Reports on every way out, so a failure at the target still delivers the blocks counted so
    // far. The sum is 64 bits wide and is capped at UINT32_MAX instead of wrapping.
    const ScopeExit report([&] {
        SetOptional(neededBlocks, static_cast<uint32_t>(std::min<uint64_t>(needed, UINT32_MAX)));
        SetOptional(capacity, freeBlocks);
        SetOptional(workData, nullptr);
    });
    for (const TrackRecord& track : m_source.tracks)
        needed += uint64_t{track.length} + track.pregap;
    if (!target)
        return S_OK;

    IQVDeviceInfo* info = nullptr;
    OpenDrive open(*target);
    uint32_t discInfo = 0;
    uint32_t usedBlocks = 0;
    RETURN_IF_FAILED(Borrow(target, info));
    RETURN_IF_FAILED(open.OpenIfClosed());
    RETURN_IF_FAILED(info->GetDiscInfo(&discInfo, &freeBlocks, nullptr, &usedBlocks));
    // One of the three bits is enough. For 1650 blocks, a CD target and a source of one session,
    // 6904 are added and 8554 reported.
    if (copyFlags & kFurtherSession)
        needed += GetSessionOverhead(discInfo, usedBlocks, m_source.sessionCount);
    return S_OK;
}

void CXDiscManagerBase::LogTrackContent() const {
    if (!DiscManagerLog())
        return;
    LogLine({}, "## Track content");
    for (int32_t index = 0; index < GetTrackCount(); ++index) {
        const TrackRecord& track = Track(index);
        std::string line = DescribeTrack(index + 1, track);
        if (track.IsAudio()) {
            const CDTextItem* item = FindCDTextItem(index + 1, 0, TITLE);
            const std::string title =
                item && !item->IsDoubleByte() ? ByteView(item->data).Text(0, item->data.size()) : "";
            line += Format(" [%s] [%s] [%s]",
                           (track.control & CONTROL_FOUR_CHANNELS) ? "4 channels" : "2 channels",
                           (track.control & CONTROL_PREEMPHASIS) ? "Pre-emphasized" : "Not pre-emphasized",
                           title.empty() ? "No CD-Text found" : title.c_str());
        }
        // Passed as an argument, because a title from the disc may hold percent signs.
        LogLine({.indent = 1}, "%s", line.c_str());
    }
    LogLine({}, "## END of Track content");
}

void CXDiscManagerBase::LogLine(const LogStyle& style, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    LogV(style, format, arguments);
    va_end(arguments);
}

void CXDiscManagerBase::LogSection(LogStyle style, const char* format, ...) const {
    // The style is a copy, so setting the owner does not touch the caller's.
    style.owner = m_idText.c_str();
    va_list arguments;
    va_start(arguments, format);
    LogV(style, format, arguments);
    va_end(arguments);
}

} // namespace tessaly
