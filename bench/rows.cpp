/*
 * Defines the rows of the table: what each one measures, against what, and the limit it must keep.
 * Paced rows compare a drive's data phase with the time its rate allows, most unpaced ones compare
 * the work with a plainer job run in turn, and the CD rows compare a rate with a fixed one.
 * Sources come from the shared Scratch, so rows that ask for the same size reuse one file. The
 * target texts are written by hand and must be changed along with the limits in the code.
 */
#include "rows.h"

#include "baselines.h"
#include "jobs.h"
#include "measure.h"
#include "peak_memory.h"

#include <cmath>
#include <cstdio>

namespace tessaly::bench {
namespace {

namespace fs = std::filesystem;

constexpr int kLongRuns = 3;
constexpr int kShortRuns = 5;

constexpr uint64_t kMB = 1'000'000;
constexpr uint32_t kDataSize = 2048;
constexpr uint32_t kAudioSize = 2352;
/// A sector with its P-W sub-channel.
constexpr uint32_t kRawSize = 2448;

// 3900 sectors a second, from 75 a second at single speed. UnpacedCd asks for ten times this, the
// 39000 of its target text.
constexpr double kSectorsAt52x = 52 * 75;
// 33,240,000 bytes a second, so kPacedDvd lasts about 4 seconds.
constexpr double kDvdBytesAt24x = 24 * 1'385'000;
constexpr sim::MediumKind kDvd = sim::MediumKind::DvdPlusR;

constexpr uint64_t kFullCd = 700 * kMB;
// Each keeps a paced drive busy for some seconds; a raw burn adds its lead-in and lead-out.
constexpr uint64_t kPacedData = 32 * kMB;
constexpr uint64_t kPacedAudio = 20 * kMB;
constexpr uint64_t kPacedDvd = 133 * kMB;

[[gnu::format(printf, 1, 2)]] std::string Format(const char* format, ...) {
    // A longer text is cut to 127 characters.
    char text[128];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return text;
}

Track DataTrack(const Scratch& scratch, uint64_t bytes) {
    // A remainder is dropped: 700,000,000 bytes make 341,796 whole blocks, a little less than the
    // round figure.
    const auto blocks = static_cast<uint32_t>(bytes / kDataSize);
    return {scratch.Data(blocks), blocks};
}

Track AudioTrack(const Scratch& scratch, uint64_t bytes) {
    const auto sectors = static_cast<uint32_t>(bytes / kAudioSize);
    return {scratch.Audio(sectors), sectors, BLOCKTYPE_AUDIO};
}

using Sample = std::function<double()>;

double MedianOf(int runs, const Sample& sample) {
    std::vector<double> values(runs);
    // Calls the sample once for each value, through a copy of the function. Samples that collect
    // something must therefore capture it by reference, as the one in Compare does.
    std::ranges::generate(values, sample);
    return Median(values);
}

/// They take turns, so that a busy moment of the machine falls on all. The baseline decides; the work's
/// ratio to `reported` is only shown, as `of`.
Figure Compare(int runs, double limit, const Sample& work, const Sample& baseline,
               const Sample& reported = {}, const char* of = "") {
    std::vector<double> baselines;
    std::vector<double> others;
    // Each run measures the baseline, then the reported job if there is one, then the work. Only
    // the work's time is returned, so the median taken here is that of the work.
    const double seconds = MedianOf(runs, [&] {
        baselines.push_back(baseline());
        if (reported)
            others.push_back(reported());
        return work();
    });
    // This is a ratio of two medians, not a median of ratios: 1.50 s against 1.25 s gives 1.200,
    // which a limit of 1.5 accepts.
    const double ratio = seconds / Median(baselines);
    std::string text = Format("%.3f (%.2f s / %.2f s)", ratio, seconds, Median(baselines));
    if (reported)
        text += Format("; %.2f of %s", seconds / Median(others), of);
    return {text, ratio <= limit};
}

/// An underrun in any run is a miss.
Figure Paced(double blocksPerSecond, uint32_t blockSize, const std::function<Outcome(double)>& burn) {
    // The block size must be that of the blocks the drive receives, not of the source: raw audio
    // comes from 2352-byte sectors but is paced at 2448. For data at 52x the rate is 3900 * 2048 =
    // 7,987,200 bytes a second.
    const double bytesPerSecond = blocksPerSecond * blockSize;
    uint32_t underruns = 0;
    const double ratio = MedianOf(kLongRuns, [&] {
        const sim::WriteStatistics drive = burn(bytesPerSecond).drives[0];
        // A wrong block size would give a wrong pace, and the ratio below would not show it, since
        // it uses the same rate.
        Require(drive.bytes % blockSize == 0, "the drive was paced for blocks of another size");
        underruns += drive.underruns;
        // The time taken over the time that these bytes need at the drive's rate, so 1.0 means
        // that the drive was never kept waiting.
        return drive.dataPhase.count() / (static_cast<double>(drive.bytes) / bytesPerSecond);
    });
    return {Format("%u underruns; %.3f", underruns, ratio), underruns == 0 && ratio <= 1.02};
}

Figure PacedData(const Scratch& scratch) {
    return Paced(kSectorsAt52x, kDataSize, [&](double rate) {
        return BurnCd(DataTrack(scratch, kPacedData), CdMode::DiscAtOnce, rate);
    });
}

Figure PacedAudio(const Scratch& scratch) {
    return Paced(kSectorsAt52x, kRawSize,
                 [&](double rate) { return BurnCd(AudioTrack(scratch, kPacedAudio), CdMode::Raw, rate); });
}

Figure PacedDvd(const Scratch& scratch) {
    return Paced(kDvdBytesAt24x / kDataSize, kDataSize,
                 [&](double rate) { return BurnDvd(DataTrack(scratch, kPacedDvd), kDvd, rate); });
}

Figure EightDrives(const Scratch& scratch) {
    const Track track = DataTrack(scratch, kPacedDvd);
    const uint64_t size = uint64_t{track.blocks} * kDataSize;
    // Changes only when a run reads another amount, so one bad run stays visible even if later
    // runs read the right one.
    uint64_t bytesRead = size;
    const auto all = [&] {
        const Outcome outcome = BurnDvds(track, kDvd, kDvdBytesAt24x, 8);
        if (outcome.sourceBytesRead != size)
            bytesRead = outcome.sourceBytesRead;
        return outcome.seconds;
    };
    // Eight drives are held against a single drive at the same pace, so the limit leaves 5 percent
    // for serving the other seven.
    const Figure time =
        Compare(kLongRuns, 1.05, all, [&] { return BurnDvd(track, kDvd, kDvdBytesAt24x).seconds; });
    return {time.text +
                Format("; read %.3f times", static_cast<double>(bytesRead) / static_cast<double>(size)),
            time.reached && bytesRead == size};
}

Figure UnpacedDvd(const Scratch& scratch) {
    const Track track = DataTrack(scratch, kFullCd);
    return Compare(
        kShortRuns, 1.5, [&] { return BurnDvd(track, kDvd, kUnpaced).seconds; },
        [&] { return SecondsFor([&] { PassBetweenThreads(track.path); }); });
}

/// Only the track's own sectors count, not the gaps, lead-in and lead-out that the time includes.
Figure UnpacedCd(const Track& track, CdMode mode) {
    // 700 MB of audio is 297,619 sectors, so the median burn may take about 7.6 seconds.
    const double rate =
        track.blocks / MedianOf(kLongRuns, [&] { return BurnCd(track, mode, kUnpaced).seconds; });
    return {Format("%.0f sectors/s", rate), rate >= 10 * kSectorsAt52x};
}

using Conversion = void (*)(const std::string& from, const std::string& to);

Figure FromImage(const Scratch& scratch, Conversion convert, const char* outputName) {
    const Track track = AudioTrack(scratch, kFullCd);
    const std::string image = scratch.Path("source.ixb");
    // Both image rows need the same source. The first to run writes it and waits for the disk,
    // outside any measured time; the other finds it there.
    if (!fs::exists(image)) {
        WriteImage(track, image);
        Settle(image);
    }
    const std::string output = scratch.Path(outputName);
    const auto time = [&](Conversion conversion) {
        const double seconds = SecondsFor([&] { conversion(image, output); });
        // The check and the removal stay outside the clock. Strictly more than the bare audio is
        // asked for, and removing the output makes each run create its file anew and not pass on
        // an old one.
        Require(fs::file_size(output) > uint64_t{track.blocks} * kAudioSize, "the output is too short");
        fs::remove(output);
        return seconds;
    };
    // The plain copy decides the verdict; the flushed one only adds its ratio to the text.
    return Compare(
        kShortRuns, 2, [&] { return time(convert); }, [&] { return time(CopyPlainly); },
        [&] { return time(CopyAndFlush); }, "a flushed copy");
}

Figure Memory(const Scratch& scratch) {
    const auto peak = [&](uint64_t bytes) {
        // Each sample is a process of its own, so no run inherits the peak of another. The source
        // is made on the first call and found again by the others.
        return MedianOf(kLongRuns,
                        [&] { return PeakMemory(scratch.Zeros(static_cast<uint32_t>(bytes / kDataSize))); });
    };
    const double large = peak(8500 * kMB);
    const double small = peak(100 * kMB);
    // Two limits hold at once: the large source may differ from the small by 1 MiB at most, and
    // neither may reach 32.
    return {Format("%.1f MiB against %.1f MiB", large, small),
            std::abs(large - small) <= 1 && std::max(large, small) < 32};
}

void AddUnpacedCds(std::vector<Row>& rows) {
    constexpr std::pair<const char*, Track (*)(const Scratch&, uint64_t)> kContents[] = {
        {"audio", AudioTrack}, {"mode 1", DataTrack}};
    constexpr std::pair<const char*, CdMode> kModes[] = {{"track-at-once", CdMode::TrackAtOnce},
                                                         {"session-at-once", CdMode::SessionAtOnce},
                                                         {"disc-at-once", CdMode::DiscAtOnce},
                                                         {"raw", CdMode::Raw}};
    for (const auto& content : kContents) {
        for (const auto& mode : kModes) {
            // Both pairs are captured by value, because the row is measured long after these local
            // tables are gone.
            rows.push_back({"cd", Format("unpaced CD, 700 MB %s, %s", content.first, mode.first),
                            "39000 sectors/s", [content, mode](const Scratch& scratch) {
                                return UnpacedCd(content.second(scratch, kFullCd), mode.second);
                            }});
        }
    }
}

} // namespace

std::vector<Row> Rows() {
    constexpr const char* kKeepsUp = "no underrun; 1.02 of the drive's time";
    constexpr const char* kLikeACopy = "2 of a plain copy";
    // The order here is the order of the printed table.
    std::vector<Row> rows = {
        {"paced", "52x CD, disc-at-once data", kKeepsUp, PacedData},
        {"paced", "52x CD, raw audio", kKeepsUp, PacedAudio},
        {"paced", "24x DVD", kKeepsUp, PacedDvd},
        {"multi", "24x DVD, 8 drives at once", "1.05 of one drive; source read once", EightDrives},
        {"dvd", "unpaced DVD, 700 MB", "1.5 of a bare two-thread loop", UnpacedDvd},
    };
    AddUnpacedCds(rows);
    rows.push_back({"image", "image to image, 700 MB", kLikeACopy,
                    [](const Scratch& scratch) { return FromImage(scratch, CopyImage, "copy.ixb"); }});
    rows.push_back({"image", "image to WAV, 700 MB", kLikeACopy,
                    [](const Scratch& scratch) { return FromImage(scratch, ExtractWav, "track.wav"); }});
    rows.push_back({"memory", "peak memory, 8.5 GB against 100 MB", "within 1 MiB; under 32 MiB", Memory});
    return rows;
}

} // namespace tessaly::bench
