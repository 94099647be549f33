#pragma once

#include "sim/recorder/medium.h"
#include "sim/recorder/options.h"

#include <memory>

namespace tessaly::sim {

/// What one WRITE carries.
struct Blocks {
    int32_t address;
    int32_t count;
    ByteSpan data;
    /// False when the drive discards the data.
    bool keep;

    int32_t End() const { return address + count; }
    void RequireBlockSize(size_t size) const;
    void RequireAddress(int32_t expected) const;
    void RequireEndBy(int32_t limit) const;
    /// The bytes of the block at that address, where all blocks have one size.
    ByteSpan At(int32_t at) const {
        const size_t size = data.size() / count;
        return data.subspan((at - address) * size, size);
    }
};

/// An unbroken run of WRITEs that SYNCHRONIZE CACHE ends.
class Recording {
public:
    virtual ~Recording() = default;

    /// Refuses blocks that do not continue the run.
    void Write(Medium& medium, const Blocks& blocks) {
        Record(medium, blocks);
        m_begun = true;
    }
    bool HasBegun() const { return m_begun; }

    /// Called only when the run has begun.
    virtual void Finish(Medium& medium) = 0;

private:
    virtual void Record(Medium& medium, const Blocks& blocks) = 0;

    bool m_begun = false;
};

// Each refuses the command when the medium or the parameters do not allow the recording.

std::unique_ptr<Recording> BeginTrackAtOnce(const Medium& medium, const WriteParameters& parameters,
                                            cd::SubHeader subHeader);
std::unique_ptr<Recording> BeginSessionAtOnce(const Medium& medium, const WriteParameters& parameters,
                                              ByteSpan cueSheet);
std::unique_ptr<Recording> BeginRaw(const Medium& medium, const WriteParameters& parameters);
std::unique_ptr<Recording> BeginDiscAtOnce(const Medium& medium, int32_t length);

/// The value of the multi-session field that allows another session.
inline constexpr uint8_t kNextSessionAllowed = 3;
/// The damage of a disc whose session-at-once, raw or disc-at-once recording has not reached its end.
inline constexpr const char* kUnfinished = "the recording stopped before its end";

/// Appends the tracks, each reaching to the next one's pregap, as a closed session.
void AddSession(Medium& medium, std::vector<RecordedTrack> tracks, ClosedSession session, bool finalize);
/// Keeps the R-W symbols of a program block's 96 sub-channel bytes.
void StoreRwSymbols(Medium& medium, int32_t address, ByteSpan subChannel);

} // namespace tessaly::sim
