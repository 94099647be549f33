// Copying a source to recorders as ordinary burns, one for each session, whose tracks read the source.

#include "cdformat/msf.h"
#include "device/drive_guards.h"
#include "model/discs/disc_manager_base.h"
#include "model/session/track.h"
#include "runtime/component_loader.h"
#include "runtime/dumps.h"
#include "tessaly/burn.h"

#include <functional>

namespace tessaly {
namespace {

// Burns the selected tracks session by session, to one recorder through CopyToDisc or to several
// through CopyToDiscs. Both build an OnTheFlyCopy and give its Run a callback that burns one
// prepared session. Run groups the selected positions by session number, and CopySession fills a
// new burn session with tracks that read from the manager's sources, sets its format and closure,
// and calls back. The running count of copied tracks links the sessions: it numbers their tracks
// and tells which session is first and which is last. LogEnd receives the result of the whole
// attempt, so early refusals are logged too.
constexpr uint32_t kUsableTargets = DISCINFO_ISEMPTY | DISCINFO_DVDDASHRW_RESTRICTED_OVERWRITE |
                                    DISCINFO_DVDDASHRW_SEQUENTIAL_WRITE | DISCINFO_DVDPLUSRW |
                                    DISCINFO_DVDRAM;

// Without an open log this returns before the device is asked for its name, so a failing name
// query can stop a copy only while the log is open.
HRESULT LogPreparation(const Drive& target, const CopyJob& job, const char* owner) {
    const Ref<IXLogUtil3> log = DiscManagerLog();
    if (!log)
        return S_OK;
    char name[DEVICE_NAME_SIZE] = {};
    RETURN_IF_FAILED(target.client->GetDeviceName(name));
    Log({.stamped = true, .owner = owner}, "## Prepare to copy to disc");
    Log({}, "Working Folder = %s", job.WorkingFolderText());
    DumpBurnParamFlags(0, log.Get(), job.burnFlags);
    Log({}, "Target device: %s", name);
    return S_OK;
}

HRESULT CheckTarget(const Drive& target, const CopyJob& job, const char* owner) {
    OpenDrive open(*target);
    uint32_t discInfo = 0;
    uint32_t discExInfo = 0;
    RETURN_IF_FAILED(open.Open());
    RETURN_IF_FAILED(target.infoEx->GetDiscInfoEx(&discInfo, &discExInfo));
    RETURN_IF_FAILED(LogPreparation(target, job, owner));
    // One matching bit is enough. A blank disc passes, and so does a disc of the listed rewritable
    // types even when it holds data; anything else is refused before a session is built.
    const bool usable = (discInfo & kUsableTargets) || (discExInfo & DISCEXINFO_BDRE);
    return usable ? S_OK : Fail(E_DISC_NOT_APPENDABLE);
}

HRESULT StoreText(IQVTrackMgr& session, int32_t track, const CDTextItem& item) {
    const auto block = static_cast<int32_t>(item.block);
    // CopyLabels has already set the source's language for this block. A source that has texts but
    // no defined language for them gets English here, before the text is stored.
    if (!IsCDTextLanguageDefined(session.GetCDTextLanguage(block)))
        RETURN_IF_FAILED(session.SetCDTextLanguage(block, kLanguageEnglish));
    const ByteView bytes(item.data);
    if (!item.IsDoubleByte())
        return session.SetCDTextItem(track, item.packType, block, bytes.Text(0, bytes.Size()).c_str());

    IQVTrackMgrEx2* wide = nullptr;
    RETURN_IF_FAILED(Borrow(&session, wide));
    std::wstring text;
    // Double-byte text is stored as little-endian 16-bit units, the size of wchar_t on Windows:
    // the bytes 41 00 42 00 are read at offsets 0 and 2 and give "AB".
    for (size_t offset = 0; offset < bytes.Size(); offset += sizeof(wchar_t))
        text.push_back(bytes.Le16(offset));
    return wide->SetCDTextItemW(track, item.packType, block, text.c_str());
}

} // namespace

// The state of a single copy. It refers to the manager and its source record, so it must not
// outlive them, and it serves one Run only, because the count of copied tracks is never set back
// to zero.
class CXDiscManagerBase::OnTheFlyCopy {
public:
    /// Records one session with these BURNPARAM flags; `last` tells that no other follows.
    using Burn = std::function<HRESULT(IQVTrackMgr& session, uint32_t flags, bool last)>;
    // Decides two things: which share of the log the session lines go to, and whether double-byte
    // CD-Text is copied, which happens for one target only.
    enum class Targets { One, Several };

    OnTheFlyCopy(CXDiscManagerBase& manager, const CopyJob& job, Targets targets)
        : m_manager(manager), m_source(manager.m_source), m_job(job), m_targets(targets) {}

    HRESULT Run(const Burn& burn) {
        RETURN_IF_FAILED(CreateComponent(CLSID_OVXBurnCom, m_sessions));
        std::vector<int32_t> positions;
        RETURN_IF_FAILED(m_manager.SelectTracks(m_job, positions));
        m_total = positions.size();
        // True when every track is selected in strictly rising order. The search finds any step
        // that repeats or goes back: with three tracks, 0 1 2 is the whole disc, while 0 2 1 and 0
        // 1 1 are not, and 0 1 already fails on its count.
        m_wholeDisc = std::cmp_equal(positions.size(), m_manager.GetTrackCount()) &&
                      std::ranges::adjacent_find(positions, std::greater_equal{}) == positions.end();
        LogLine({}, "Total track %d to be copied.", static_cast<int32_t>(m_total));
        LogLine({}, "Copy disc on the fly.");
        m_manager.m_readBuffer.Free();
        if (m_job.progress)
            m_job.progress->SetProgress(0, nullptr);

        const LogStyle style{.stamped = true, .share = SessionShare()};
        // Sessions are burned in rising order of their numbers, whatever the order of the
        // selection. One with no selected track still gets its two log lines but is not burned.
        for (const auto& [number, tracks] : GroupBySession(positions)) {
            LogLine(style, "$$ Begin to Copy session %d", number);
            if (!tracks.empty())
                RETURN_IF_FAILED(CopySession(number, tracks, burn));
            LogLine(style, "$$ End to Copy session %d", number);
        }
        return S_OK;
    }

    // Writes the closing line only while the disc-manager log is open, but passes the result on in
    // either case.
    HRESULT LogEnd(HRESULT result) const {
        const LogStyle style{.stamped = true, .share = Share::LogDetail};
        if (DiscManagerLog() && SUCCEEDED(result))
            m_manager.LogSection(style, "** End to copy to disc");
        else if (DiscManagerLog())
            m_manager.LogSection(style, "!! End to copy to disc: Error Code (0x%x)", Code(result));
        return Record(result);
    }

private:
    Share SessionShare() const { return m_targets == Targets::One ? Share::LogDetail : Share::LogText; }

    /// By the tracks' own session numbers, so that none is left out whatever the session count says.
    std::map<uint32_t, std::vector<int32_t>> GroupBySession(std::span<const int32_t> positions) const {
        // Every session of the source gets an entry first, even if no selected track lies in it.
        // Session 0 counts as session 1. Within a session the positions keep the order of the job:
        // if tracks 0 and 1 are in session 1 and track 2 is in session 2, the selection 2 1 0
        // gives session 1 with 1 0 and session 2 with 2.
        std::map<uint32_t, std::vector<int32_t>> sessions;
        for (const TrackRecord& track : m_source.tracks)
            sessions.try_emplace(std::max(track.session, 1u));
        for (const int32_t position : positions)
            sessions[std::max(m_manager.Track(position).session, 1u)].push_back(position);
        return sessions;
    }

    HRESULT CopySession(uint32_t number, std::span<const int32_t> positions, const Burn& burn) {
        IQVTrackMgr* session = nullptr;
        RETURN_IF_FAILED(m_sessions->CreateBurnData(&session));
        RETURN_IF_FAILED(PlaceSession(*session, number));
        for (const int32_t position : positions)
            RETURN_IF_FAILED(AddTrack(*session, position));

        // The count is raised only after PlaceSession has used it for the first track number. With
        // sessions of 10 and 2 tracks, the first starts at track 1 and raises the count to 10; the
        // second starts at 11 and reaches 12, the total, which makes it the last. A copy of one
        // session is first and last at once.
        const bool first = m_copied == 0;
        m_copied += positions.size();
        const bool last = m_copied == m_total;
        if (first)
            RETURN_IF_FAILED(CopyLabels(*session, positions));

        IQVSessionParameter* parameters = nullptr;
        RETURN_IF_FAILED(Borrow(session, parameters));
        // This relies on the order of the BLOCKTYPE values: a single track of a kind above
        // BLOCKTYPE_MODE1 makes the whole session XA.
        const bool mode2 = std::ranges::any_of(
            positions, [this](int32_t position) { return m_manager.Track(position).kind > BLOCKTYPE_MODE1; });
        parameters->SetSessionFormat(mode2 ? SESSIONFORMAT_XA : SESSIONFORMAT_CDROM);
        // The first session asks for writing at once regardless of the source; later ones follow
        // what the source did. ChooseClosure may still overrule this for the last session of a
        // whole disc.
        const bool atOnce = first || WrittenAtOnce(number, positions);
        return burn(*session, ChooseClosure(*parameters, first, last, atOnce), last);
    }

    /// Whether the source wrote this session at once: its last track reaches the session's lead-out. A
    /// session written track by track ends each track in run-out blocks, which only a copy track by
    /// track puts back where they were.
    bool WrittenAtOnce(uint32_t number, std::span<const int32_t> positions) const {
        // Session numbers start at 1 and the list at 0, so 0 or a number past the list has no
        // lead-out to compare. A partial or reordered selection does not qualify either, because
        // its last position need not be the session's last track.
        if (!m_wholeDisc || number == 0 || number > m_source.sessions.size())
            return false;
        const TrackRecord& last = m_manager.Track(positions.back());
        // A last track that starts at 200000 with 50000 recorded blocks ends at 250000. A lead-out
        // at 250000 means written at once; one at 250002 leaves two blocks between them and means
        // track by track.
        return last.start + RecordedBlocks(last) == m_source.sessions[number - 1].leadOut;
    }

    HRESULT PlaceSession(IQVTrackMgr& session, uint32_t number) const {
        const bool layered = m_source.Has(DISCINFO_DVDPLUSR | DISCINFO_DUALLAYER) || m_source.layerCount != 0;
        // The layer break is an address on the source, so it is carried over only when the source
        // has a single session and that address is known.
        if (m_source.sessionCount == 1 && m_source.splitAddress && layered) {
            IQVTrackMgrEx* layers = nullptr;
            RETURN_IF_FAILED(Borrow(&session, layers));
            RETURN_IF_FAILED(layers->SetDLSplitPoint(*m_source.splitAddress));
        }
        IQVTrackMgr4* place = nullptr;
        RETURN_IF_FAILED(Borrow(&session, place));
        RETURN_IF_FAILED(place->SetSessionNumber(number));
        return place->SetFirstTrackNumber(static_cast<uint32_t>(m_copied + 1));
    }

    HRESULT AddTrack(IQVTrackMgr& session, int32_t position) {
        const TrackRecord& record = m_manager.Track(position);
        IQVTrack* track = nullptr;
        IQVTrack3* track3 = nullptr;
        Ref<IQVDataSource> source;
        Ref<IQVDataSource> pregap;
        RETURN_IF_FAILED(session.CreateTrack(&track));
        // The pregap has to be asked for here: without that argument CreateCopySource refuses a
        // track whose pregap holds sound. The reference stays empty if there is no such sound, and
        // the track then gets only a pregap length.
        RETURN_IF_FAILED(m_manager.CreateCopySource(position, source, &pregap));
        RETURN_IF_FAILED(track->SetDataSource(source.Get()));
        if (pregap) {
            IQVTrackPregap* content = nullptr;
            RETURN_IF_FAILED(Borrow(track, content));
            RETURN_IF_FAILED(content->SetPregapSource(pregap.Get()));
        }
        RETURN_IF_FAILED(Borrow(track, track3));
        RETURN_IF_FAILED(track3->SetTrackInfo(m_manager.TrackInfo(position)));

        // Most tracks have no ISRC, which the track refuses.
        track->SetISRC(std::string(FieldText(record.isrc)).c_str());
        track->SetPregap(PregapOf(record));
        if (m_source.IsCd())
            track->SetCopyPermitted((record.control & CONTROL_COPY_PERMITTED) != 0);
        // On a CD the control bit for pre-emphasis has another meaning in a data track, so these
        // bits are read for audio only.
        if (record.kind == BLOCKTYPE_AUDIO) {
            track->SetPreEmphasis((record.control & CONTROL_PREEMPHASIS) != 0);
            track->SetChannelMode((record.control & CONTROL_FOUR_CHANNELS) != 0);
        }
        return S_OK;
    }

    /// What precedes a CD's first track lies in no track, so it shows only in that track's start.
    uint32_t PregapOf(const TrackRecord& record) const {
        // Applies only to a whole CD whose track 1 records no pregap of its own but starts after
        // block 0. A start of 32 then gives a pregap of 32 + kPregapFrames. The start is unsigned,
        // so the cast is what keeps a negative address from looking like a very late one.
        const bool startsLate = m_source.IsCd() && m_wholeDisc && record.number == 1 && record.pregap == 0 &&
                                static_cast<int32_t>(record.start) > 0;
        return startsLate ? record.start + kPregapFrames : record.pregap;
    }

    /// The CD-Text and the catalogue number, which belong to the first session's lead-in.
    HRESULT CopyLabels(IQVTrackMgr& session, std::span<const int32_t> positions) const {
        // The language of a block is set before its texts, because StoreText puts English wherever
        // it finds none defined.
        for (int32_t block = 0; block < static_cast<int32_t>(kCDTextBlocks); ++block) {
            RETURN_IF_FAILED(session.SetCDTextLanguage(block, m_manager.GetCDTextLanguage(block)));
            // Item 0 is the disc's own text. Track texts are looked up by source position but
            // stored by their place in the copy: positions 4 and 7 are read as tracks 5 and 8 and
            // stored as tracks 1 and 2.
            for (const CDTextPackLabel& type : kCDTextPackLabels) {
                RETURN_IF_FAILED(CopyText(session, 0, 0, block, type.packType));
                for (int32_t track = 0; const int32_t position : positions)
                    RETURN_IF_FAILED(CopyText(session, position + 1, ++track, block, type.packType));
            }
        }
        if (m_source.mcn.front() != '\0')
            session.SetMCN(m_source.mcn.data());
        return S_OK;
    }

    // An item that is missing, empty or not transferable is skipped with success, so incomplete
    // CD-Text does not stop a copy. Only a failure to store a text does.
    HRESULT CopyText(IQVTrackMgr& session, int32_t from, int32_t to, int32_t block, uint32_t packType) const {
        const CDTextItem* item = m_manager.FindCDTextItem(from, block, packType);
        // A session takes texts only, so plain bytes cannot be handed on.
        if (!item || item->data.empty() || item->characterCode == CharacterCode::Binary ||
            (item->IsDoubleByte() && m_targets == Targets::Several))
            return S_OK;
        return StoreText(session, to, *item);
    }

    /// Sets how the session is written and closed; returns the flags of its burn.
    uint32_t ChooseClosure(IQVSessionParameter& parameters, bool first, bool last, bool atOnce) const {
        uint32_t flags = m_job.burnFlags;
        // A session that others follow must leave the disc open, whatever the job asks for; for
        // the last one the job's flag decides, unless the whole disc is copied.
        bool multi = !last || (flags & BURNPARAM_KEEPDISCOPEN) != 0;
        // The last session of a whole disc ends as the source does.
        if (last && m_wholeDisc) {
            multi = m_source.Has(DISCINFO_ISAPPENDABLE | DISCINFO_ISSESSIONAPPENDABLE);
            // A source whose last session is still open is written track by track with the session
            // left open, except when it is a formatted disc with one session, which is written at
            // once without that flag.
            if (m_source.Has(DISCINFO_ISSESSIONAPPENDABLE)) {
                atOnce = m_source.sessionCount == 1 && m_source.Has(DISCINFO_ISFORMATTED);
                flags |= atOnce ? 0 : BURNPARAM_OPENSESSION;
            }
        }
        parameters.SetMultiSessionMode(multi ? MS_MULTI : MS_FINAL);
        parameters.SetWriteMethod(atOnce ? WRITEMETHOD_DAO : WRITEMETHOD_TAO);

        // Both flags reach only a burn that is the whole copy. As soon as there are several
        // sessions, every one of them is burned without these flags.
        if (!first || !last)
            flags &= ~(BURNPARAM_OPENSESSION | BURNPARAM_CLOSEOPENSESSIONFIRST);
        // The disc has to stay in the drive until the last session is written; only that burn
        // follows the job's own eject setting.
        return last ? flags : flags | BURNPARAM_DONOTEJECTAFTERBURNING;
    }

    CXDiscManagerBase& m_manager;
    const SourceRecord& m_source;
    const CopyJob m_job;
    const Targets m_targets;
    ComPtr<XOVIBurnDataMgr> m_sessions;
    size_t m_total = 0;
    size_t m_copied = 0;
    bool m_wholeDisc = false;
};

HRESULT CXDiscManagerBase::CopyToDisc(IQVDeviceBase* target, const CopyJob& job) {
    // The copy decides on closure from flags widened by the state of the source, while the target
    // check, its log and the test-write setting use the flags as the host gave them.
    CopyJob likeSource = job;
    if (m_source.Has(DISCINFO_ISAPPENDABLE))
        likeSource.burnFlags |= BURNPARAM_KEEPDISCOPEN;
    if (m_source.Has(DISCINFO_ISSESSIONAPPENDABLE))
        likeSource.burnFlags |= BURNPARAM_OPENSESSION;
    OnTheFlyCopy copy(*this, likeSource, OnTheFlyCopy::Targets::One);

    return copy.LogEnd(Guard([&] {
        Drive drive;
        RETURN_IF_FAILED(target ? drive.Attach(target) : E_DEVICE_BUSY);
        RETURN_IF_FAILED(CheckTarget(drive, job, m_idText.c_str()));
        // Kept in scope until Run has returned, so that it spans the burns of all sessions.
        const TestWriteMode testWrite(drive, job.burnFlags);

        ComPtr<XOVIDeviceMgr> devices;
        ComPtr<XOVIBurnFactory5> factory;
        RETURN_IF_FAILED(CreateComponent(CLSID_OVXBurnCom, devices));
        RETURN_IF_FAILED(CreateComponent(CLSID_OVXBurnCom, factory));
        return copy.Run([&](IQVTrackMgr& session, uint32_t flags, bool last) {
            return factory->Burn(&session, target, job.progress, flags, job.option, 0, 0, !last, last);
        });
    }));
}

HRESULT CXDiscManagerBase::CopyToDiscs(int32_t count, IQVDeviceBase** targets, const CopyJob& job,
                                       uint32_t* results) {
    OnTheFlyCopy copy(*this, job, OnTheFlyCopy::Targets::Several);
    return copy.LogEnd(Guard([&] {
        if (!targets || count < 1)
            return Fail(E_DEVICE_BUSY);
        if (!results)
            return Fail(E_INVALIDARG);
        ComPtr<XOVIBurnFactoryEx3> factory;
        RETURN_IF_FAILED(CreateComponent(CLSID_OVXBurnCom, factory));

        // A target that has failed keeps that result, and is given no further session.
        std::vector<IQVDeviceBase*> inPlay(targets, targets + count);
        std::vector<uint32_t> outcomes(inPlay.size());
        // Filled in before the first burn, so that a null target, or every target if the copy
        // fails before any burn, reports E_INVALIDARG and not a leftover value.
        std::fill_n(results, count, Code(E_INVALIDARG));
        return copy.Run([&](IQVTrackMgr& session, uint32_t flags, bool /*last*/) {
            RETURN_IF_FAILED(factory->BurnToMultipleDevices(&session, count, inPlay.data(), job.progress,
                                                            flags, job.option, outcomes.data()));
            // If the second of two targets fails in session 1, results[1] takes its error and its
            // pointer becomes null. After session 2 only results[0] is updated, so the error
            // stays.
            for (size_t index = 0; index < inPlay.size(); ++index) {
                if (inPlay[index])
                    results[index] = outcomes[index];
                if (FAILED(static_cast<HRESULT>(outcomes[index])))
                    inPlay[index] = nullptr;
            }
            // The failure of a single target shows only in its result; the copy goes on for the
            // others.
            return S_OK;
        });
    }));
}

} // namespace tessaly
