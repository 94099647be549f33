#pragma once

#include "tessaly/progress.h"

namespace tessaly {

/// A stage of a burn: its codes for real and for test writing, and its name in the shared log.
struct Stage {
    uint32_t code;
    uint32_t testCode;
    const char* text;
};

inline constexpr Stage kInitializing{PROGRESS_INIT_MEDIA, PROGRESS_INIT_MEDIA_TEST, "Initializing media"};
inline constexpr Stage kWritingCdText{PROGRESS_WRITING_CDTEXT, PROGRESS_WRITING_CDTEXT_TEST,
                                      "Writing CD-text"};
inline constexpr Stage kRecording{PROGRESS_RECORDING, PROGRESS_RECORDING_TEST, "Recording data to media"};
inline constexpr Stage kClosingTrack{PROGRESS_CLOSING_TRACK, PROGRESS_CLOSING_TRACK_TEST, "Close track"};
inline constexpr Stage kClosingSession{PROGRESS_CLOSING_SESSION, PROGRESS_CLOSING_SESSION_TEST,
                                       "Close session"};
inline constexpr Stage kFinalizing{PROGRESS_FINALIZING, PROGRESS_FINALIZING_TEST, "Finalizing media"};

/// Tells the host how a burn is going. The sink may be null.
class BurnProgress {
public:
    explicit BurnProgress(IKCDRProgress* sink = nullptr, bool testWrite = false)
        : m_sink(sink), m_testWrite(testWrite) {}

    /// Sends the stage's code and logs its name.
    void Enter(const Stage& stage) const;
    /// Sends the code alone.
    void Announce(const Stage& stage) const;
    void SetStage(uint32_t code) const;
    /// Drops the fraction.
    void SetPercent(double percent) const;

    IKCDRProgress* Sink() const { return m_sink; }

private:
    IKCDRProgress* m_sink;
    bool m_testWrite;
};

} // namespace tessaly
