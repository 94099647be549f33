/*
 * Models a drive's buffer that fills with WRITEs and empties at the recording rate, and makes the
 * caller sleep when it is full or flushed. The level is kept lazily: Advance subtracts what was
 * recorded since m_levelTime, so it has to run before the level is tested or waited on.
 */
#include "sim/recorder/pacer.h"

#include <algorithm>
#include <thread>

namespace tessaly::sim {

using Seconds = std::chrono::duration<double>;

void Pacer::Accept(size_t bytes, double bytesPerSecond) {
    if (m_statistics.bytes == 0)
        m_firstWrite = Clock::now();
    m_statistics.bytes += bytes;
    m_unflushed = true;
    if (bytesPerSecond <= 0)
        return;

    Advance(bytesPerSecond);
    // Below 0, the disc wanted more than had arrived; recording stops until the buffer is full
    // again.
    if (m_level < 0) {
        ++m_statistics.underruns;
        m_level = 0;
        m_recording = false;
    }
    m_level += static_cast<double>(bytes);
    if (m_level >= kDriveBufferSize)
        WaitForLevel(kDriveBufferSize, bytesPerSecond);
}

void Pacer::Drain(double bytesPerSecond) {
    if (!m_unflushed)
        return;
    if (bytesPerSecond > 0) {
        Advance(bytesPerSecond);
        WaitForLevel(0, bytesPerSecond);
    }
    m_level = 0;
    m_recording = false;
    m_unflushed = false;
    m_statistics.dataPhase = Clock::now() - m_firstWrite;
}

size_t Pacer::FreeBytes() const {
    return kDriveBufferSize - std::min(static_cast<size_t>(m_level), kDriveBufferSize);
}

void Pacer::Advance(double bytesPerSecond) {
    const Clock::time_point now = Clock::now();
    if (m_recording)
        m_level -= Seconds(now - m_levelTime).count() * bytesPerSecond;
    m_levelTime = now;
}

void Pacer::WaitForLevel(double level, double bytesPerSecond) {
    // m_level stays as it was, because the next Advance counts the sleep as recording time.
    m_recording = true;
    std::this_thread::sleep_for(Seconds((m_level - level) / bytesPerSecond));
}

} // namespace tessaly::sim
