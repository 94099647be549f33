#pragma once

// Jobs as a host runs them. Each time is that of the whole call, with a progress callback attached, and
// each job throws unless it did all of its work in the way that was asked.

#include "sim/recorder/recorder.h"
#include "tessaly/block_types.h"

namespace tessaly::bench {

/// The one track of a session.
struct Track {
    std::string path;
    uint32_t blocks;
    uint32_t blockType = BLOCKTYPE_MODE1;
};

enum class CdMode { TrackAtOnce, SessionAtOnce, DiscAtOnce, Raw };

/// The rate of a drive that takes data as fast as it comes.
inline constexpr double kUnpaced = 0;

struct Outcome {
    double seconds = 0;
    /// One for each drive.
    std::vector<sim::WriteStatistics> drives;
    /// Counted only by `BurnDvds`.
    uint64_t sourceBytesRead = 0;
};

// The drives check every command, and discard the data.
Outcome BurnCd(const Track& track, CdMode mode, double bytesPerSecond);
Outcome BurnDvd(const Track& track, sim::MediumKind kind, double bytesPerSecond);
Outcome BurnDvds(const Track& track, sim::MediumKind kind, double bytesPerSecond, size_t drives);

void WriteImage(const Track& track, const std::string& image);
void CopyImage(const std::string& image, const std::string& copy);
/// Of an image with one audio track.
void ExtractWav(const std::string& image, const std::string& wav);

} // namespace tessaly::bench
