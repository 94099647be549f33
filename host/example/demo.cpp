/*
 * Exercises burning, listing and copying without hardware. Three computed tones become WAV files,
 * are burned on one simulated recorder and copied to a second, and each disc is then compared with
 * the tones. The comparison computes the samples again instead of reading the files, so Samples
 * must give the same bytes on every call. A mismatch throws, and the scratch folder is removed on
 * the way out.
 */
#include "commands.h"
#include "engine.h"
#include "sim/recorder/recorder.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>

namespace example {
namespace {

namespace fs = std::filesystem;
namespace sim = tessaly::sim;

constexpr uint32_t kSampleRate = 44100;
// Two channels of 16 bits: 2 * 2 bytes.
constexpr uint32_t kFrameSize = 4;

struct Tone {
    const char* title;
    double hertz;
    uint32_t seconds;
};

// Whole seconds fill whole CD blocks, 588 frames each and 75 a second, so no padding upsets the
// exact comparison. Four seconds is also the shortest track the CD standard allows.
constexpr Tone kTones[] = {{"Concert A", 440.0, 4}, {"Middle C", 261.63, 5}, {"Low E", 82.41, 6}};

// Lowest byte first, as WAV wants it: 44100 is 0xAC44 and becomes 44 AC. A negative sample wraps
// to 32 bits, and its low two bytes are the right ones: -2 becomes FE FF.
void Append(sim::Bytes& bytes, uint32_t value, int width) {
    for (int index = 0; index < width; ++index)
        bytes.push_back(static_cast<uint8_t>(value >> 8 * index));
}

sim::Bytes Samples(const Tone& tone) {
    sim::Bytes samples;
    for (uint32_t frame = 0; frame < tone.seconds * kSampleRate; ++frame) {
        // Starts with a double, so the product with the frame number cannot overflow an integer.
        const double phase = 2 * std::numbers::pi * tone.hertz * frame / kSampleRate;
        // Sine on the left and cosine on the right make the channels differ, so swapped channels
        // would fail the comparison. The peak of 12000 fits in 16 bits.
        Append(samples, static_cast<int16_t>(12000 * std::sin(phase)), 2);
        Append(samples, static_cast<int16_t>(12000 * std::cos(phase)), 2);
    }
    return samples;
}

std::string WriteWav(const fs::path& path, const sim::Bytes& samples) {
    const auto size = static_cast<uint32_t>(samples.size());
    sim::Bytes file;
    const auto chunk = [&file](std::string_view name, uint32_t length) {
        file.insert(file.end(), name.begin(), name.end());
        Append(file, length, 4);
    };
    // Counts everything after this length field: 4 for "WAVE", 24 for the format chunk, 8 for the
    // data header, then the samples. Concert A has 4 * 44100 * 4 = 705600 bytes, which gives
    // 705636.
    chunk("RIFF", 36 + size);
    // Form type and chunk name in one string; the length 16 covers only the format fields that
    // follow.
    chunk("WAVEfmt ", 16);
    Append(file, 1, 2); // PCM
    Append(file, 2, 2); // channels
    Append(file, kSampleRate, 4);
    Append(file, kSampleRate * kFrameSize, 4);
    Append(file, kFrameSize, 2);
    Append(file, 16, 2); // bits a sample
    chunk("data", size);
    file.insert(file.end(), samples.begin(), samples.end());
    // The unnamed stream closes at the end of this statement, so the file is complete before its
    // path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::ssize(file));
    return path.string();
}

/// Looks at the simulated medium itself, so the comparison owes nothing to Tessaly.
void Compare(const sim::Medium& disc) {
    if (disc.tracks.size() != std::size(kTones) || !disc.finalized)
        throw std::runtime_error("the disc is not a closed CD of three tracks");
    uint32_t number = 0;
    size_t bytes = 0;
    for (const Tone& tone : kTones) {
        const sim::Bytes recorded = disc.TrackData(++number);
        if (recorded != Samples(tone) || disc.CdText(number) != tone.title)
            throw std::runtime_error(std::string(tone.title) + " reads back differently");
        bytes += recorded.size();
    }
    std::printf("  All %zu bytes and all titles match the WAV files.\n", bytes);
}

struct ScratchFolder {
    ScratchFolder() { fs::create_directory(path); }
    ~ScratchFolder() {
        // With an error code `remove_all` reports failures without throwing them, which matters in
        // a destructor that may run during another exception.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }

    // The process number keeps two demos running at once out of each other's folder.
    const fs::path path =
        fs::temp_directory_path() / ("tessaly-example-" + std::to_string(GetCurrentProcessId()));
};

} // namespace

void RunDemo() {
    const ScratchFolder folder;
    std::vector<std::string> files;
    // The tone's title must be the file name, because BurnAudio makes the CD-Text title from it
    // and Compare expects the same text.
    for (const Tone& tone : kTones)
        files.push_back(WriteWav(folder.path / (std::string(tone.title) + ".wav"), Samples(tone)));

    // Held here as well as by the agent, so the medium can be inspected directly after the burn.
    const auto first = std::make_shared<sim::Recorder>(sim::BlankDisc(sim::MediumKind::CdR));
    const auto second = std::make_shared<sim::Recorder>(sim::BlankDisc(sim::MediumKind::CdR));
    const auto firstAgent = CreateAgent(first, "R:");
    const auto secondAgent = CreateAgent(second, "S:");

    std::puts("Burning three WAV files on a simulated recorder");
    // The disc must stay in, as listing and copying read it next.
    BurnAudio(firstAgent.Get(), files, BURNPARAM_DONOTEJECTAFTERBURNING);
    ListTracks(firstAgent.Get());
    Compare(first->Disc());

    std::puts("Copying that disc to a second simulated recorder");
    CopyDisc(firstAgent.Get(), secondAgent.Get());
    Compare(second->Disc());
}

} // namespace example
