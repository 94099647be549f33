/*
 * Runs burns on simulated recorders and conversions of image files through the engine's COM
 * interfaces, and checks the results. Each burn goes through a Job, which sets up a session with
 * one track, takes one or more drives, times the burn call alone and then inspects the discs.
 * Writing an image uses a Job without drives, while copying and extracting open an existing image
 * instead. A failed check throws, so an Outcome is returned only for a burn that passed.
 */
#include "jobs.h"

#include "host/example/engine.h"
#include "measure.h"
#include "tessaly/disc_manager.h"

namespace tessaly::bench {
namespace {

using namespace example;

// Accepts each report and does nothing with it, so the callback's own work adds next to nothing to
// the measured time.
class SilentProgress final : public host::ComObject<IKCDRProgress> {
public:
    HRESULT SetStage(uint32_t) override { return S_OK; }
    HRESULT SetProgress(uint32_t, uint32_t*) override { return S_OK; }
};

/// Stands between a track and its file, and counts what passes.
class CountingSource final : public host::ComObject<IQVDataSource> {
public:
    explicit CountingSource(IQVDataSource* source) : m_source(source) {}

    uint64_t BytesRead() const { return m_bytesRead; }

    /// Sources are hand-counted, so this adds no reference.
    HRESULT QueryInterface(REFIID iid, void** object) override {
        *object = FindInterface(iid);
        return *object ? S_OK : E_NOINTERFACE;
    }
    HRESULT Read(uint8_t* buffer, uint32_t count, uint32_t* read) override {
        // The count goes to a local first, because the caller may pass no `read` while the total
        // must still grow. It is added whatever the result, so bytes delivered by a failing read
        // count too.
        uint32_t delivered = 0;
        const HRESULT result = m_source->Read(buffer, count, &delivered);
        m_bytesRead += delivered;
        if (read)
            *read = delivered;
        return result;
    }
    HRESULT Open() override { return m_source->Open(); }
    HRESULT Close() override { return m_source->Close(); }
    HRESULT Seek(uint32_t origin, uint64_t offset) override { return m_source->Seek(origin, offset); }
    HRESULT GetSize(uint64_t* bytes) override { return m_source->GetSize(bytes); }
    uint32_t GetBlockSize() override { return m_source->GetBlockSize(); }
    uint32_t GetSourceKind() override { return m_source->GetSourceKind(); }
    uint32_t GetBlockType() override { return m_source->GetBlockType(); }
    uint32_t GetSubChannelType() override { return m_source->GetSubChannelType(); }

private:
    ComPtr<IQVDataSource> m_source;
    uint64_t m_bytesRead = 0;
};

// Holds all that one burn needs, for as long as it runs. The constructor leaves a session ready to
// burn; drives are added afterwards, and Run comes last.
struct Job {
    explicit Job(const Track& content) : blocks(content.blocks) {
        Check(Query<XOVIBurnDataMgr>(burner)->CreateBurnData(&session), "making a session");
        Check(session->CreateTrack(&track), "adding a track");
        Check(track->SetSourceFile(content.path.c_str(), content.blockType, SUBCHANNEL_NONE),
              "opening the source");
        Borrow<IQVSessionParameter>(session)->SetMultiSessionMode(MS_FINAL);
    }

    void AddDrive(sim::MediumKind kind, sim::RecorderOptions options) {
        // Set here for each drive, whatever the caller's options say, so that storing the data
        // does not weigh on the time.
        options.discard = true;
        drives.push_back(std::make_shared<sim::Recorder>(sim::BlankDisc(kind), std::move(options)));
        drives.back()->EnableLog(false);
        // The new agent has the same index as its drive, and callers rely on the last one being
        // the drive just added.
        agents.push_back(CreateAgent(drives.back(), "R:"));
    }

    template <class Burn>
    Outcome Run(Burn burn) {
        // Only the call itself is timed. The inspection of the discs and the collection of
        // statistics follow outside the clock.
        Outcome outcome{SecondsFor([&] { Check(burn(), "the burn"); })};
        for (const auto& drive : drives) {
            const sim::Medium& disc = drive->Disc();
            // The track may be longer than its source but not shorter. A second track, or none,
            // fails as well.
            Require(disc.tracks.size() == 1 && disc.tracks[0].length >= static_cast<int32_t>(blocks),
                    "a disc does not hold the whole track");
            outcome.drives.push_back(drive->Statistics());
        }
        return outcome;
    }

    /// A refused cue sheet is not tried again, where session-at-once could pass for disc-at-once.
    Outcome RunOnOneDrive() {
        // Takes the first agent, so AddDrive must have been called before.
        return Run([&] { return burner->Burn(session, agents[0].Get(), &progress, 0, 0, 0, 0, TRUE, TRUE); });
    }

    // The length of the source in its own blocks, kept to check the discs after the burn.
    const uint32_t blocks;
    SilentProgress progress;
    const ComPtr<XOVIBurnFactory5> burner = Create<XOVIBurnFactory5>(CLSID_OVXBurnCom);
    IQVTrackMgr* session = nullptr;
    IQVTrack* track = nullptr;
    std::vector<std::shared_ptr<sim::Recorder>> drives;
    std::vector<ComPtr<IQVDeviceBase>> agents;
};

ComPtr<IQVDiscManager3> OpenImage(const std::string& image) {
    auto manager = Create<IQVDiscManager3>(CLSID_OVXDiscManager);
    Check(manager->OpenImageFile(image.c_str(), 0, 0), "opening the image");
    return manager;
}

} // namespace

// Burns in one mode and then asks the drive which write type it was really given, since a burn
// that fell back to another mode would be timed under the wrong name.
Outcome BurnCd(const Track& track, CdMode mode, double bytesPerSecond) {
    // No host can ask for session-at-once: it is what a drive gets that refuses raw writing.
    constexpr struct {
        uint8_t asked;
        sim::WriteType recorded;
    } kModes[] = {{WRITEMETHOD_TAO, sim::WriteType::TrackAtOnce},
                  {WRITEMETHOD_RAW, sim::WriteType::SessionAtOnce},
                  {WRITEMETHOD_DAO, sim::WriteType::SessionAtOnce},
                  {WRITEMETHOD_RAW, sim::WriteType::Raw}};
    // The mode's number is the index, so the table must keep the order of CdMode. SessionAtOnce is
    // 1, for example: it asks for raw writing and expects the session-at-once type, because the
    // drive is set below to refuse raw.
    const auto [asked, recorded] = kModes[static_cast<size_t>(mode)];
    sim::RecorderOptions options{.bytesPerSecond = bytesPerSecond};
    if (mode == CdMode::SessionAtOnce)
        options.refusedWriteTypes = {sim::WriteType::Raw};

    Job job(track);
    job.AddDrive(sim::MediumKind::CdR, std::move(options));
    Borrow<IQVSessionParameter>(job.session)->SetWriteMethod(asked);
    Outcome outcome = job.RunOnOneDrive();
    // Disc-at-once is expected as the session-at-once type as well; the two modes differ in what
    // was asked for.
    Require(job.drives[0]->CurrentWriteParameters().writeType == recorded, "the burn took another mode");
    return outcome;
}

Outcome BurnDvd(const Track& track, sim::MediumKind kind, double bytesPerSecond) {
    Job job(track);
    job.AddDrive(kind, {.bytesPerSecond = bytesPerSecond});
    return job.RunOnOneDrive();
}

// Burns one track to several drives in a single call. The track's source is wrapped before the
// burn, so that the caller can tell one shared read of the file from a separate read for each
// drive.
Outcome BurnDvds(const Track& track, sim::MediumKind kind, double bytesPerSecond, size_t drives) {
    Job job(track);
    IQVDataSource* file = nullptr;
    Check(job.track->GetDataSource(&file), "asking for the source");
    const auto source = host::MakeComObject<CountingSource>(file);
    Check(job.track->SetDataSource(source.Get()), "replacing the source");

    std::vector<IQVDeviceBase*> agents;
    while (agents.size() < drives) {
        job.AddDrive(kind, {.bytesPerSecond = bytesPerSecond});
        // These are plain pointers to what job.agents keeps alive. They stay good when that vector
        // grows, since only the smart pointers move.
        agents.push_back(job.agents.back().Get());
    }
    std::vector<uint32_t> results(drives);
    Outcome outcome = job.Run([&] {
        return Query<XOVIBurnFactoryEx3>(job.burner)
            ->BurnToMultipleDevices(job.session, static_cast<int32_t>(drives), agents.data(), &job.progress,
                                    0, 0, results.data());
    });
    // Run has checked the call as a whole; each drive also reports a result of its own.
    for (const uint32_t result : results)
        Check(static_cast<HRESULT>(result), "one drive's burn");
    // With one shared read this equals the size of the source; eight separate reads would make it
    // eight times as much.
    outcome.sourceBytesRead = source->BytesRead();
    return outcome;
}

void WriteImage(const Track& track, const std::string& image) {
    Job job(track);
    Check(job.session->SetMCN("0000000000000"), "setting the catalogue number");
    Check(Query<XOVIBurnFactory4>(job.burner)->WriteImageFile(job.session, image.c_str(), nullptr, 0, 0, 0),
          "writing the image");
}

void CopyImage(const std::string& image, const std::string& copy) {
    SilentProgress progress;
    // The manager is a temporary that lives to the end of this statement, and so through the whole
    // copy.
    Check(OpenImage(image)->WriteDiscImage(copy.c_str(), nullptr, 0, &progress, nullptr, 0, 0),
          "copying the image");
}

void ExtractWav(const std::string& image, const std::string& wav) {
    SilentProgress progress;
    Check(Query<IQVAudioCDManager>(OpenImage(image))
              ->CopyTracksToFiles(wav.c_str(), nullptr, 0, &progress, nullptr, 0, 0),
          "extracting the track");
}

} // namespace tessaly::bench
