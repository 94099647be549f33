#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace tessaly::sim {

inline constexpr size_t kDriveBufferSize = 2 * 1024 * 1024;

struct WriteStatistics {
    /// All that accepted WRITEs carried.
    uint64_t bytes = 0;
    /// How often a paced drive's buffer ran empty before a flush.
    uint32_t underruns = 0;
    /// From the first WRITE to the end of the last flush that followed a WRITE.
    std::chrono::duration<double> dataPhase{};
};

/// The drive's buffer. As in a real drive, recording starts when it is full or flushed.
class Pacer {
public:
    /// Returns when the bytes fit into the buffer; at once with a rate of 0.
    void Accept(size_t bytes, double bytesPerSecond);
    /// Returns when the buffer is empty.
    void Drain(double bytesPerSecond);

    size_t FreeBytes() const;
    const WriteStatistics& Statistics() const { return m_statistics; }

private:
    using Clock = std::chrono::steady_clock;

    void Advance(double bytesPerSecond);
    void WaitForLevel(double level, double bytesPerSecond);

    WriteStatistics m_statistics;
    Clock::time_point m_firstWrite;
    Clock::time_point m_levelTime;
    double m_level = 0;
    bool m_recording = false;
    bool m_unflushed = false;
};

} // namespace tessaly::sim
