// Makes runs of blocks of a source disc unreadable, wherever a drive may fail them, and reads the disc by
// every route. Each read must fail, or give every block of music and data as the disc holds it.

#include "support/callbacks.h"
#include "support/image_files.h"
#include "support/wav_file.h"
#include "system/discs/source_discs.h"
#include "system/sweep/process_watch.h"

namespace tessaly::test {
namespace {

using sim::Medium;
using sim::RecordedTrack;

constexpr int32_t kRuns[] = {1, 2, 7, 8, 150};

/// A track-at-once link: 2 blocks of run-out that end a track, then a link block and 4 of run-in.
constexpr int32_t kRunOut = 2;
constexpr int32_t kRunIn = 5;

enum class Place { TrackStart, TrackEnd, SilentPause, LoudPause, SessionEnd, DiscEnd };

struct Spot {
    Place place;
    /// The track, counted from 0; for a pause, the track that it leads to.
    size_t track = 0;
};

struct Source {
    const char* name;
    Medium (*make)();
    std::vector<Spot> spots;
    /// Whether a block of zeros in place of one that cannot be read is the same in every form, so that the
    /// host's asking for zeros can be judged too.
    bool zerosJudged = false;
    /// The routes that fail the disc as it is: an image and track files keep no pregap.
    std::set<std::string> unkept;
};

Medium Unreadable(Medium disc, int32_t first, int32_t count) {
    for (int32_t block = first; block < first + count; ++block)
        disc.unreadable.insert(block);
    return disc;
}

/// Fills the pause before the last track with sound.
Medium WithSoundInLastPause(Medium disc) {
    const RecordedTrack& last = disc.tracks.back();
    for (int32_t block = 0; block < last.pregap; ++block)
        disc.StoreSector(last.start - last.pregap + block, SectorFormat::Audio,
                         Noise(2352, static_cast<uint32_t>(block)));
    return disc;
}

/// Three songs; the pause before the last holds applause.
Medium PressedCd() {
    return WithSoundInLastPause(
        sim::MakeCd({.tracks = {Track(SectorFormat::Audio, 400), Track(SectorFormat::Audio, 300, 150),
                                Track(SectorFormat::Audio, 300, 150)}}));
}

/// Two songs and a session of data, each track written at once, with links that cannot be read.
Medium LinkedCdR() {
    Medium disc = sim::MakeCd(
        {.tracks = {AtOnce(Track(SectorFormat::Audio, 400)), AtOnce(Track(SectorFormat::Audio, 300, 150)),
                    AtOnce(Track(SectorFormat::Mode1, 300, 150, 2))}},
        MediumKind::CdR);
    for (size_t index = 0; index < disc.tracks.size(); ++index) {
        const RecordedTrack& track = disc.tracks[index];
        disc = Unreadable(std::move(disc), track.End() - kRunOut, kRunOut);
        if (index > 0 && disc.tracks[index - 1].session == track.session)
            disc = Unreadable(std::move(disc), track.start - track.pregap, kRunIn);
    }
    return disc;
}

/// A game's data, then a song whose pause holds a count-in: the pregap of the song.
Medium DataThenSong() {
    return WithSoundInLastPause(
        sim::MakeCd({.tracks = {Track(SectorFormat::Mode1, 400), Track(SectorFormat::Audio, 300, 150)}}));
}

Medium Dvd() {
    return sim::DataDisc(MediumKind::DvdRom, Noise(2048 * 400, 7));
}

const Source kSources[] = {
    {"PressedCd",
     PressedCd,
     {{Place::TrackStart, 0},
      {Place::TrackStart, 1},
      {Place::TrackStart, 2},
      {Place::TrackEnd, 0},
      {Place::TrackEnd, 1},
      {Place::SilentPause, 1},
      {Place::LoudPause, 2},
      {Place::DiscEnd}},
     true},
    {"LinkedCdR",
     LinkedCdR,
     {{Place::TrackStart, 0},
      {Place::TrackStart, 1},
      {Place::TrackStart, 2},
      {Place::TrackEnd, 0},
      {Place::TrackEnd, 1},
      {Place::TrackEnd, 2},
      {Place::SilentPause, 1},
      {Place::SessionEnd, 1},
      {Place::DiscEnd}}},
    {"DataThenSong",
     DataThenSong,
     {{Place::TrackStart, 0},
      {Place::TrackStart, 1},
      {Place::TrackEnd, 0},
      {Place::LoudPause, 1},
      {Place::DiscEnd}},
     false,
     {"image", "track files"}},
    {"Dvd", Dvd, {{Place::TrackStart, 0}, {Place::TrackEnd, 0}, {Place::DiscEnd}}, true},
};

/// The first block of the run.
int32_t FirstOf(const Medium& disc, Spot spot, int32_t run) {
    const RecordedTrack& track = disc.tracks.at(spot.track);
    const RecordedTrack& last = disc.tracks.back();
    switch (spot.place) {
    case Place::TrackStart:
        return track.start;
    case Place::TrackEnd:
        return track.start + track.length - run;
    case Place::SilentPause:
    case Place::LoudPause:
        return track.start - track.pregap / 2 - run / 2;
    case Place::SessionEnd:
        return track.End() - run;
    case Place::DiscEnd:
        return last.End() - run;
    }
    return 0;
}

std::string NameOf(Spot spot) {
    static const char* const kNames[] = {"start",       "end",     "silent pause", "pause with sound",
                                         "session end", "disc end"};
    return std::string(kNames[static_cast<size_t>(spot.place)]) + " of track " +
           std::to_string(spot.track + 1);
}

/// The tracks as a copy has them: a pause with sound stays at the end of the audio track before it.
Medium AsCopied(Medium disc) {
    for (size_t index = 1; index < disc.tracks.size(); ++index) {
        RecordedTrack& track = disc.tracks[index];
        RecordedTrack& before = disc.tracks[index - 1];
        const Bytes pause = disc.UserData(track.start - track.pregap, track.pregap);
        const bool loud = std::ranges::any_of(pause, [](uint8_t byte) { return byte != 0; });
        if (loud && before.session == track.session && before.mode == sim::DataMode::Audio &&
            track.mode == sim::DataMode::Audio && before.start + before.length == track.start - track.pregap)
            before.length += std::exchange(track.pregap, 0);
    }
    return disc;
}

/// What a read gives must begin with what the disc holds, and may go on only with zeros: a run-out.
testing::AssertionResult Begins(const Bytes& read, const Bytes& expected) {
    if (read.size() < expected.size())
        return testing::AssertionFailure() << read.size() << " bytes instead of " << expected.size();
    if (auto same = SameBytes(std::span(read).first(expected.size()), expected); !same)
        return same;
    const auto rest = std::span(read).subspan(expected.size());
    if (!std::ranges::all_of(rest, [](uint8_t byte) { return byte == 0; }))
        return testing::AssertionFailure() << rest.size() << " bytes more than the track, and not zeros";
    return testing::AssertionSuccess();
}

/// Whether the image ends with the tracks, in order, each of which may be followed by blocks of zeros.
testing::AssertionResult EndsWithTracks(const Bytes& image, const std::vector<Bytes>& tracks) {
    constexpr size_t kBlock = 2352;
    const auto isZero = [](uint8_t byte) { return byte == 0; };
    size_t end = image.size();
    for (auto track = tracks.rbegin(); track != tracks.rend(); ++track) {
        const auto endsHere = [&] {
            return end >= track->size() &&
                   std::ranges::equal(std::span(image).subspan(end - track->size(), track->size()), *track);
        };
        while (!endsHere() && end >= kBlock &&
               std::ranges::all_of(std::span(image).subspan(end - kBlock, kBlock), isZero))
            end -= kBlock;
        if (end < track->size())
            return testing::AssertionFailure() << "the image is too short for its tracks";
        if (auto same = SameBytes(std::span(image).subspan(end - track->size(), track->size()), *track);
            !same)
            return same << " in track " << tracks.rend() - track;
        end -= track->size();
    }
    return testing::AssertionSuccess();
}

class ReadSweep : public testing::TestWithParam<Source> {
protected:
    /// What a read must give of a track: its blocks from index 1, as the disc holds them.
    static Bytes Expected(const Medium& readable, const RecordedTrack& track) {
        return readable.IsCd() ? readable.RawSectors(track.start, track.length)
                               : readable.TrackData(track.number);
    }

    void Judge(const std::string& run, const char* route, HRESULT result,
               const testing::AssertionResult& held) {
        if (FAILED(result))
            m_failedRoutes.insert(route);
        else
            ++m_succeeded;
        if (SUCCEEDED(result) && !held)
            m_report += run + ", " + route + ": S_OK, but " + held.message() + "\n";
    }

    /// With `zeros`, the host asks for zeros in place of what cannot be read, and each must be logged.
    void ReadEveryRoute(const std::string& run, const Medium& original, const Medium& readable, bool zeros) {
        const Rig source(library, original);
        const Rig target(library, sim::BlankDisc(original.IsCd() ? MediumKind::CdR : MediumKind::DvdR));
        source.Agent<IKCDRDiscSourceErrorReport2>()->SetErrorReportFlag(zeros);
        SinkRecord log;
        const auto mechanism = library.Create<IQVLogMechanism>(CLSID_IQVShareLog);
        Require(mechanism->AttachSink(&log, 0));
        const size_t succeeded = m_succeeded;
        {
            const Manager manager(library);
            if (SUCCEEDED(manager.Get<IQVDiscManager3>()->OpenDisc(source.agent, 0, 0)))
                ReadEveryRoute(run, manager, target, readable);
        }
        mechanism->AttachSink(nullptr, 0);
        if (!target.IsIdle() || !source.IsIdle())
            m_report += run + ": a drive is not handed back\n";
        Medium whole = original;
        whole.unreadable.clear();
        for (const int32_t block :
             zeros&& m_succeeded > succeeded ? original.unreadable : std::set<int32_t>()) {
            const std::string line = "Ignore read error: LBA=" + std::to_string(block) + ",";
            const Bytes held = whole.UserData(block, 1);
            const bool lost = std::ranges::any_of(held, [](uint8_t byte) { return byte != 0; });
            if (lost && log.Text().find(line) == std::string::npos)
                m_report += run + ": block " + std::to_string(block) + " became zeros without a log line\n";
        }
    }

    void ReadEveryRoute(const std::string& run, const Manager& manager, const Rig& target,
                        const Medium& readable) {
        const std::string image = folder.Path("disc.ixb");
        const HRESULT imaged = manager.WriteImage(image);
        std::vector<Bytes> tracks;
        for (const RecordedTrack& track : readable.tracks)
            tracks.push_back(Expected(readable, track));
        Judge(run, "image", imaged, EndsWithTracks(SUCCEEDED(imaged) ? LoadFile(image) : Bytes(), tracks));

        const HRESULT filed = manager.basic->CopyTracksToFiles(
            folder.Path("track%d").c_str(), nullptr, 0, nullptr, nullptr, 0, IMAGEOPTION_OWN_BLOCK_FORMAT);
        if (FAILED(filed))
            Judge(run, "track files", filed, testing::AssertionSuccess());
        for (size_t index = 0; SUCCEEDED(filed) && index < readable.tracks.size(); ++index) {
            const RecordedTrack& track = readable.tracks[index];
            const Bytes file = LoadFile(folder.Path("track" + std::to_string(index)));
            // A WAV file holds the samples behind a header of its own.
            const size_t header = track.mode == sim::DataMode::Audio ? MakeWav({}).size() : 0;
            Judge(run, "track files", filed,
                  Begins(
                      Bytes(file.begin() + static_cast<ptrdiff_t>(std::min(header, file.size())), file.end()),
                      header != 0 ? Expected(readable, track) : readable.TrackData(track.number)));
        }

        for (int32_t index = 0; index < manager.basic->GetTrackCount(); ++index) {
            IQVDataSource* created = nullptr;
            Bytes bytes;
            HRESULT result = manager.basic->CreateTrackSource(index, &created, nullptr);
            const SourcePtr owned(created);
            if (SUCCEEDED(result))
                result = SUCCEEDED(created->Open()) ? ReadToEnd(*created, bytes) : E_FAIL;
            const size_t at = std::min(static_cast<size_t>(index), readable.tracks.size() - 1);
            Judge(run, "track source", result, Begins(bytes, Expected(readable, readable.tracks[at])));
        }

        const HRESULT copied = manager.CopyTo(target);
        const Medium& copy = target.drive->Disc();
        for (const RecordedTrack& track : readable.tracks) {
            const RecordedTrack* copiedTrack = copy.TrackAt(track.start);
            testing::AssertionResult held = testing::AssertionSuccess();
            if (!copiedTrack || copiedTrack->number != track.number || copiedTrack->start != track.start)
                held = testing::AssertionFailure() << "track " << track.number << " moved";
            else if (auto same = Begins(copy.TrackData(track.number), readable.TrackData(track.number));
                     !same)
                held = same << " in track " << track.number;
            // Sound in a pause is music too.
            else if (track.mode == sim::DataMode::Audio && track.pregap > 0)
                held = SameBytes(copy.UserData(track.start - track.pregap, track.pregap),
                                 readable.UserData(track.start - track.pregap, track.pregap));
            Judge(run, "copy", copied, held);
        }
    }

    Library library;
    TempFolder folder;
    Watchdog watchdog;
    std::string m_report;
    std::set<std::string> m_failedRoutes;
    size_t m_succeeded = 0;
};

TEST_P(ReadSweep, FailsOrKeepsEveryBlock) {
    const Medium original = GetParam().make();
    Medium readable = original;
    readable.unreadable.clear();
    readable = AsCopied(std::move(readable));
    watchdog.Watch("as it is");
    ReadEveryRoute("as it is", original, readable, false);
    ASSERT_TRUE(m_report.empty()) << m_report;
    ASSERT_EQ(m_failedRoutes, GetParam().unkept) << "a disc that can be read whole";
    for (const Spot& spot : GetParam().spots) {
        for (const int32_t run : kRuns) {
            const int32_t first = FirstOf(original, spot, run);
            const std::string name = std::to_string(run) + " blocks at the " + NameOf(spot);
            watchdog.Watch(name);
            Medium damaged = Unreadable(original, std::max(first, original.IsCd() ? -150 : 0), run);
            Medium expected = readable;
            // The system area of a DVD may be left unrecorded, and then holds nothing.
            for (int32_t block = first; !original.IsCd() && block < std::min(first + run, 16); ++block) {
                damaged.StoreSector(block, SectorFormat::Mode1, Bytes(2048));
                expected.StoreSector(block, SectorFormat::Mode1, Bytes(2048));
            }
            if (GetParam().zerosJudged) {
                Medium zeroed = expected;
                for (const int32_t block : damaged.unreadable)
                    zeroed.StoreSector(block, original.IsCd() ? SectorFormat::Audio : SectorFormat::Mode1,
                                       Bytes(original.IsCd() ? 2352 : 2048));
                ReadEveryRoute(name + ", zeros asked for", damaged, AsCopied(std::move(zeroed)), true);
            }
            ReadEveryRoute(name, damaged, AsCopied(std::move(expected)), false);
        }
    }
    EXPECT_TRUE(m_report.empty()) << m_report;
}

INSTANTIATE_TEST_SUITE_P(, ReadSweep, testing::ValuesIn(kSources),
                         [](const auto& row) { return row.param.name; });

} // namespace
} // namespace tessaly::test
