/*
 * Builds jobs that record, copy, image or erase simulated media and then compare the outcome with
 * what was expected. A job is a closure that can run repeatedly: it gets its drives, sources and
 * progress object from the Trial passed in, performs one operation, and lets the trial decide
 * whether its result counts as success. For recordings, `after` in Recording serves both as the
 * model for the input and as the state the disc must reach from `before`. Judge compares the two
 * discs, while Output compares files and tapes and keeps the first result for later runs.
 */
#include "system/sweep/jobs.h"

#include "system/ddp/ddp_test.h"
#include "system/discs/source_discs.h"
#include "tessaly/direct_cd.h"

namespace tessaly::test {
namespace {

using sim::Medium;
using sim::RecordedTrack;

template <class Value>
testing::AssertionResult Same(const char* what, const Value& actual, const Value& wanted) {
    if (actual == wanted)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << what << ' ' << testing::PrintToString(actual) << " instead of "
                                       << testing::PrintToString(wanted);
}

// The layer split counts as 0 unless it was fixed, so discs that differ just in an unfixed split
// have the same layout. A disc with tracks (150, 0) and (0, 500) as pregap and start gives 0, 150,
// 0, 0, 500.
auto LayoutOf(const Medium& disc) {
    std::vector<int32_t> addresses = {disc.layerSplitFixed ? disc.layerSplit : 0};
    for (const RecordedTrack& track : disc.tracks)
        addresses.insert(addresses.end(), {track.pregap, track.start});
    return addresses;
}

auto LabelsOf(const Medium& disc) {
    std::vector<std::string> labels = {disc.mcn, disc.CdText(0)};
    for (const RecordedTrack& track : disc.tracks)
        labels.insert(labels.end(), {track.isrc, disc.CdText(track.number)});
    return labels;
}

// Folds the closing state into one text, so that a mismatch prints both states in full.
// Overwritable media are described by their format state alone; tracks, sessions and the finalized
// flag are not looked at for them.
std::string ClosureOf(const Medium& disc) {
    if (disc.Type().IsOverwritable())
        return "format state " + std::to_string(static_cast<int>(disc.format));
    std::string text = disc.damage;
    for (const RecordedTrack& track : disc.tracks)
        text += (track.closed ? "closed track of session " : "open track of session ") +
                std::to_string(track.session) + ", ";
    for (const sim::ClosedSession& session : disc.sessions)
        text += "closed session of format " + std::to_string(session.format) + ", ";
    return text + (disc.finalized ? "finalized" : "appendable");
}

// The track counts are compared first, because the loop then looks up each wanted track by its
// number on the recorded disc.
testing::AssertionResult SameContent(const Medium& disc, const Medium& wanted) {
    if (auto same = Same("tracks:", disc.tracks.size(), wanted.tracks.size()); !same)
        return same;
    for (const RecordedTrack& track : wanted.tracks) {
        const Bytes data = disc.TrackData(track.number);
        Bytes expected = wanted.TrackData(track.number);
        // The writers of DVDs fill their last ECC block.
        if (!disc.IsCd())
            expected.resize(std::max(expected.size(), data.size()));
        if (auto same = SameBytes(data, expected); !same)
            return same << " in track " << track.number;
    }
    return testing::AssertionSuccess();
}

// A test write must leave the disc exactly as it was, whether it succeeded or not. A real
// recording is compared when it succeeded; after a failure nothing is asked of the disc, since it
// may have stopped at some point in between.
void Judge(Trial& trial, bool succeeded, const Rig& rig, const Recording& recording) {
    const Medium& disc = rig.drive->Disc();
    if (recording.flags & BURNPARAM_TESTWRITE) {
        trial.Expect(Flaw::Content, testing::AssertionResult(disc == recording.before) << "a test recorded");
    } else if (succeeded) {
        trial.Expect(Flaw::Content, SameContent(disc, recording.after));
        trial.Expect(Flaw::Layout, Same("addresses", LayoutOf(disc), LayoutOf(recording.after)));
        trial.Expect(Flaw::Labels, Same("labels", LabelsOf(disc), LabelsOf(recording.after)));
        trial.Expect(Flaw::Closure, Same("closure", ClosureOf(disc), ClosureOf(recording.after)));
    }
}

Rig& AddTarget(Trial& trial, const Recording& recording, Victim role = Victim::Target) {
    Rig& rig = trial.AddRecorder(role, recording.before, recording.options);
    rig.Agent<IQVDeviceAction>()->SetActionValue(recording.burnOptions);
    return rig;
}

// On overwritable media a recording replaces what was there, so all the tracks are new. Elsewhere
// the earlier tracks stay in front: with two before and three after, the third is returned.
// `after` must therefore have at least as many tracks as `before`. The span points into the
// recording, which has to outlive it.
std::span<const RecordedTrack> NewTracks(const Recording& recording) {
    const Medium& before = recording.before;
    return std::span(recording.after.tracks)
        .subspan(before.Type().IsOverwritable() ? 0 : before.tracks.size());
}

uint32_t BlockSizeOf(const RecordedTrack& track) {
    return track.mode == sim::DataMode::Audio ? sim::cd::kSectorSize : sim::cd::kDataSize;
}

uint8_t SessionModeOf(const Medium& disc) {
    return disc.finalized ? MS_FINAL : MS_MULTI;
}

/// What the host gives of a recorded track: all but the post-gap that the burn makes, which ends a data
/// track followed by a track of another kind (ECMA-130: 2 seconds).
Bytes ContentOf(const Medium& disc, const RecordedTrack& recorded) {
    constexpr size_t kPostGapBlocks = 150;
    Bytes data = disc.TrackData(recorded.number);
    const auto next = std::ranges::find(disc.tracks, recorded.number + 1, &RecordedTrack::number);
    // The burn adds the post-gap itself, so passing it on would record it twice. A data track of
    // 300 blocks followed by audio in the same session is handed over as 150 blocks. Such a track
    // must have at least 150 blocks, or the unsigned subtraction wraps around.
    if (disc.IsCd() && recorded.mode != sim::DataMode::Audio && next != disc.tracks.end() &&
        next->session == recorded.session && next->mode != recorded.mode)
        data.resize(data.size() - kPostGapBlocks * BlockSizeOf(recorded));
    return data;
}

// The trial keeps the source and hands out a reference, so the source does not end with this call
// while the session still needs it.
void AddTrack(Trial& trial, IQVTrackMgr& session, const Medium& disc, const RecordedTrack& recorded) {
    const uint32_t blockType = recorded.mode == sim::DataMode::Audio ? BLOCKTYPE_AUDIO : BLOCKTYPE_MODE1;
    IQVTrack* track = nullptr;
    Require(session.CreateTrack(&track));
    Require(
        track->SetDataSource(&trial.AddSource(ContentOf(disc, recorded), blockType, BlockSizeOf(recorded))));
    track->SetPregap(static_cast<uint32_t>(recorded.pregap));
    if (!recorded.isrc.empty())
        Require(track->SetISRC(recorded.isrc.c_str()));
}

/// A burn object with the recording's session in it.
class Burner {
public:
    // Only the recording's new tracks are added, but the closing mode, layer split and labels come
    // from the whole finished disc. The session is a plain pointer because it belongs to the burn
    // object, so it is usable as long as this Burner exists.
    Burner(Trial& trial, const Recording& recording)
        : m_object(trial.library.Create<XOVIBurnDataMgr>(CLSID_OVXBurnCom)) {
        constexpr uint32_t kEnglish = 9;
        const Medium& disc = recording.after;
        Require(m_object->CreateBurnData(&session));
        As<IQVSessionParameter>(session)->SetWriteMethod(recording.writeMethod);
        As<IQVSessionParameter>(session)->SetMultiSessionMode(SessionModeOf(disc));
        for (const RecordedTrack& track : NewTracks(recording))
            AddTrack(trial, *session, disc, track);
        if (disc.layerSplitFixed)
            Require(As<IQVTrackMgrEx>(session)->SetDLSplitPoint(static_cast<uint32_t>(disc.layerSplit)));
        if (!disc.mcn.empty())
            Require(session->SetMCN(disc.mcn.c_str()));
        if (disc.cdTextPacks.empty())
            return;
        Require(session->SetCDTextLanguage(0, kEnglish));
        // Item 0 is the title of the disc itself, which is why the loop runs up to and including
        // the track count: three tracks make four titles. The index also serves as the track's
        // number, so tracks have to be numbered from 1 without gaps.
        for (uint32_t track = 0; track <= disc.tracks.size(); ++track)
            Require(
                session->SetCDTextItem(static_cast<int32_t>(track), kTitle, 0, disc.CdText(track).c_str()));
    }

    template <class Interface>
    ComPtr<Interface> Get() const {
        return As<Interface>(m_object);
    }

    IQVTrackMgr* session = nullptr;

private:
    ComPtr<XOVIBurnDataMgr> m_object;
};

// Passes the recorded data on in full, post-gap included, where AddTrack leaves that to the burn.
HRESULT WriteTrackDirectly(IQVDirectCD_TAO& cd, const Medium& disc, const RecordedTrack& track) {
    // The data block types of the write parameters.
    constexpr uint8_t kRawBlocks = 0, kMode1Blocks = 8;
    const uint8_t blockType = track.mode == sim::DataMode::Audio ? kRawBlocks : kMode1Blocks;
    const uint32_t size = BlockSizeOf(track);
    const Bytes data = disc.TrackData(track.number);
    // The track goes out in two calls, so the second has to continue where the first ended. A
    // track of 5 blocks is written as 2 and 3, the second part starting at byte 2 * size;
    // subtracting `half` instead of using it twice keeps the odd block.
    const int32_t half = track.length / 2;
    IQVDataWriter* writer = nullptr;
    HRESULT result = cd.OpenTrack(&writer, blockType, track.control, nullptr, size);
    if (SUCCEEDED(result))
        result = writer->Write(data.data(), half, nullptr, nullptr);
    if (SUCCEEDED(result))
        result = writer->Write(&data[half * size], track.length - half, nullptr, nullptr);
    // A track whose writing failed is not closed, and the first error is what the caller gets.
    return SUCCEEDED(result) ? cd.CloseTrack() : result;
}

/// Runs `start` for the target and a second drive, and judges each by its own result.
void RecordTwice(Trial& trial, const Recording& recording,
                 const std::function<HRESULT(IQVDeviceBase** agents, uint32_t* results)>& start) {
    const Rig& target = AddTarget(trial, recording);
    const Rig& bystander = AddTarget(trial, recording, Victim::Nobody);
    IQVDeviceBase* agents[] = {target.agent, bystander.agent};
    uint32_t results[] = {0, 0};
    const HRESULT started = start(agents, results);
    const auto resultOf = [&](size_t index) {
        // When the call fails as a whole, its error counts for both drives, because `results` may
        // still hold the zeros it started with, and 0 would read as S_OK. Otherwise one drive can
        // fail while the other is held to a complete recording.
        return FAILED(started) ? started : static_cast<HRESULT>(results[index]);
    };
    Judge(trial, trial.Succeeded(resultOf(0)), target, recording);
    Judge(trial, trial.BystanderSucceeded(resultOf(1)), bystander, recording);
}

/// Opens the disc in a drive of its own, and runs `work` when that succeeds.
HRESULT WithDisc(Trial& trial, const Medium& disc, const std::function<HRESULT(const Manager&)>& work) {
    // The disc gets a drive of its own beside the targets, with its own role, so that a trial can
    // tell the two apart. The manager lives until `work` has returned, so nothing from it may be
    // kept beyond that.
    const Rig& source = trial.AddRecorder(Victim::SourceDrive, disc);
    const Manager manager(trial.library);
    const HRESULT opened = manager.basic->OpenDisc(source.agent, 0);
    return FAILED(opened) ? opened : work(manager);
}

/// What an image holds behind its tables.
Bytes ImageDataOf(const Medium& disc) {
    Bytes data;
    // CDs contribute raw sectors and other discs just the tracks' data. Tracks follow each other
    // directly, in the order of the disc.
    for (const RecordedTrack& track : disc.tracks)
        data = Joined(
            {data, disc.IsCd() ? disc.RawSectors(track.start, track.length) : disc.TrackData(track.number)});
    return data;
}

/// An output of which only a part can be worked out beforehand. The rest must be as in the first run,
/// which has no fault.
class Output {
public:
    explicit Output(Bytes ending) : m_ending(std::move(ending)) {}

    // The known ending is checked in each run, the first included, so a wrong first output cannot
    // quietly become the standard. The rest is compared with the first output seen. Taking the
    // smaller size keeps the span within an output that is shorter than the ending.
    void Judge(Trial& trial, const Bytes& bytes) {
        const std::span ending = std::span(bytes).last(std::min(bytes.size(), m_ending.size()));
        trial.Expect(Flaw::Content, SameBytes(ending, m_ending));
        if (m_whole.empty())
            m_whole = bytes;
        trial.Expect(Flaw::Content, SameBytes(bytes, m_whole));
    }

private:
    Bytes m_ending;
    Bytes m_whole;
};

} // namespace

Job Burn(Recording recording) {
    return [=](Trial& trial) {
        const Rig& rig = AddTarget(trial, recording);
        const Burner burner(trial, recording);
        const HRESULT result = burner.Get<XOVIBurnFactory>()->Burn(burner.session, rig.agent, &trial.progress,
                                                                   recording.flags, 0);
        // A recorder without test writing may answer E_NOTIMPL, and that is not a failure to
        // report. `declined` is tested first, so the trial is not even asked about this result.
        // Judge then sees no success, but still checks that a test write left the disc alone.
        const bool declined = result == E_NOTIMPL && !recording.options.testWrite;
        Judge(trial, !declined && trial.Succeeded(result), rig, recording);
    };
}

Job WriteDirectly(Recording recording) {
    return [=](Trial& trial) {
        const Rig& rig = AddTarget(trial, recording);
        const auto cd = trial.library.Create<IQVDirectCD_TAO>(CLSID_OVXDirectCD);
        HRESULT result = cd->Open(rig.agent, recording.flags, 0);
        if (SUCCEEDED(result))
            result = cd->SetSessionParameters(SESSIONFORMAT_CDROM, SessionModeOf(recording.after));
        // After an error the remaining steps are passed over and the first error is kept. Close
        // still runs, even when Open failed, and has to succeed before the disc is judged.
        for (const RecordedTrack& track : NewTracks(recording)) {
            if (SUCCEEDED(result))
                result = WriteTrackDirectly(*cd.Get(), recording.after, track);
        }
        if (SUCCEEDED(result))
            result = cd->CloseSession();
        Require(cd->Close());
        Judge(trial, trial.Succeeded(result), rig, recording);
    };
}

Job BurnTwice(Recording recording) {
    return [=](Trial& trial) {
        const Burner burner(trial, recording);
        // The count of 2 passed below must match the arrays RecordTwice sets up, the target first
        // and the bystander second.
        RecordTwice(trial, recording, [&](IQVDeviceBase** agents, uint32_t* results) {
            return burner.Get<XOVIBurnFactoryEx3>()->BurnToMultipleDevices(
                burner.session, 2, agents, &trial.progress, recording.flags, 0, results);
        });
    };
}

Job BurnImage(Recording recording) {
    const Medium& disc = recording.after;
    // The image is built and written once, when the job is made, and each run reads the same file.
    // It covers all the disc's tracks, not just the new ones, so `before` should have none that
    // are expected to remain.
    IxbFile image{.data = ImageDataOf(disc)};
    for (const RecordedTrack& track : disc.tracks)
        image.tracks.push_back(
            {.control = track.control,
             .kind = track.mode == sim::DataMode::Audio ? BLOCKTYPE_AUDIO : BLOCKTYPE_MODE1,
             .start = static_cast<uint32_t>(track.start),
             .length = static_cast<uint32_t>(track.length),
             .number = track.number,
             .pregap = static_cast<uint32_t>(track.pregap)});
    const auto folder = std::make_shared<TempFolder>();
    const std::string path =
        disc.IsCd() ? folder->Write("disc.ixb", image.Build()) : folder->Write("disc.iso", image.data);
    // The job captures the folder just to keep it alive, as `path` lies in it. Copies of the job
    // share the one folder.
    return [recording, folder, path](Trial& trial) {
        const Rig& rig = AddTarget(trial, recording);
        const HRESULT result =
            trial.library.Create<XOVIBurnFactory2>(CLSID_OVXBurnCom)
                ->BurnImageFile(path.c_str(), rig.agent, &trial.progress, recording.flags, 0);
        Judge(trial, trial.Succeeded(result), rig, recording);
    };
}

Job Copy(Recording recording) {
    return [=](Trial& trial) {
        const Rig& rig = AddTarget(trial, recording);
        // The expected disc is itself the source of the copy, so what Judge compares is the target
        // against the disc it was read from.
        const HRESULT result = WithDisc(trial, recording.after, [&](const Manager& manager) {
            return manager.basic->CopyDisc(rig.agent, nullptr, 0, &trial.progress, nullptr, recording.flags,
                                           0);
        });
        Judge(trial, trial.Succeeded(result), rig, recording);
    };
}

Job CopyTwice(Recording recording) {
    return [=](Trial& trial) {
        RecordTwice(trial, recording, [&](IQVDeviceBase** agents, uint32_t* results) {
            // The source drive is added inside the callback, after both targets. If its disc
            // cannot be opened, that error is returned as the result of the whole call, and
            // RecordTwice applies it to both.
            return WithDisc(trial, recording.after, [&](const Manager& manager) {
                return manager.Get<IQVDiscDup>()->CopyToDiscs(2, agents, nullptr, 0, &trial.progress, nullptr,
                                                              results, recording.flags, 0);
            });
        });
    };
}

Job WriteDiscImage(Medium disc) {
    // The closure is mutable because `output` keeps the first image from one run to the next.
    return [disc, folder = std::make_shared<TempFolder>(),
            output = Output(ImageDataOf(disc))](Trial& trial) mutable {
        const std::string path = folder->Path("disc.ixb");
        if (trial.Succeeded(
                WithDisc(trial, disc, [&](const Manager& manager) { return manager.WriteImage(path); })))
            output.Judge(trial, LoadFile(path));
        // Removed after failures as well, so that the next run cannot pick up an earlier image.
        // Removing a file that was never made is no error.
        std::filesystem::remove(path);
    };
}

Job WriteSessionImage(Medium disc) {
    // A recording with nothing but `after` filled in makes all the disc's tracks new to Burner. No
    // target drive is needed, as the result is a file.
    return [recording = Recording{.after = disc}, folder = std::make_shared<TempFolder>(),
            output = Output(ImageDataOf(disc))](Trial& trial) mutable {
        const std::string path = folder->Path("session.ixb");
        const Burner burner(trial, recording);
        trial.reportsBeforeWork = true;
        if (trial.Succeeded(burner.Get<XOVIBurnFactory4>()->WriteImageFile(burner.session, path.c_str(),
                                                                           &trial.progress, 0, 0, 0)))
            output.Judge(trial, LoadFile(path));
        std::filesystem::remove(path);
    };
}

Job WriteTape(uint32_t flags) {
    const auto folder = std::make_shared<TempFolder>();
    const std::string path = folder->Write("video.iso", DvdVideoImage());
    // The image's last tape block is filled up to 16 sectors.
    const Bytes filled = Joined({DvdVideoImage(), Bytes(12 * sim::cd::kDataSize)});
    return [flags, folder, path, output = Output(filled)](Trial& trial) mutable {
        const TapeRig& rig = trial.AddTapeDrive();
        const auto master = trial.library.Create<IQVDLT_Output>(CLSID_OVXDLTOutput);
        DDPPARAM param;
        SetDdpParamDefaults(param);
        // Set after the defaults, which would otherwise overwrite the region.
        param.region = kDvdVideoRegion;
        Require(master->Init(path.c_str(), &param));
        if (!trial.Succeeded(
                master->OutputToDLT(rig.Agent<IQVDevice_SeqAccess>(), &trial.progress, flags, 0)))
            return;
        Bytes files;
        // The files are joined in tape order, so the image has to come last to match the known
        // ending. Whatever the files before it hold is compared with the first run instead.
        for (const LabelledFile& file : ReadVolume(rig.drive->Tape().blocks))
            files = Joined({files, file.Data()});
        output.Judge(trial, files);
    };
}

Job Erase(Medium disc) {
    return [=](Trial& trial) {
        const Rig& rig = trial.AddRecorder(Victim::Target, disc);
        // The disc must be blank when the erase reports success. After a failure its state is left
        // open.
        if (trial.Succeeded(rig.Agent<IQVDeviceAction2>()->EraseMedia(0, 0, 0, TRUE, 0, &trial.progress, 0)))
            trial.Expect(Flaw::Content, testing::AssertionResult(rig.drive->Disc().IsBlank()) << "not blank");
    };
}

} // namespace tessaly::test
