/*
 * Wraps one track record in a counted interface whose getters read the stored fields directly, so
 * a correction made through Fields() shows at once to every holder of the object.
 */
#pragma once

#include "model/session/track_record.h"
#include "runtime/com/hand_counted.h"
#include "tessaly/track.h"

namespace tessaly {

// The getters pass values on without translation, so the record's mark for a missing address has
// to equal the public one, and its ISRC has to fill exactly what callers provide room for.
static_assert(kNoAddress == ADDRESS_NOT_VALID && sizeof(TrackRecord::isrc) == ISRC_LENGTH);

/// A track record as hosts and copied tracks see it. Its disc manager corrects the fields in place.
class CXTrackInfo final : public HandCounted<IQVTrackInfo> {
public:
    explicit CXTrackInfo(const TrackRecord& record = {}) : m_record(record) {}

    TrackRecord& Fields() { return m_record; }

    uint8_t GetControlNibble() override { return m_record.control; }
    uint32_t GetTrackKind() override { return m_record.kind; }
    uint32_t GetStartAddress() override { return m_record.start; }
    uint32_t GetLength() override { return m_record.length; }
    uint32_t GetSession() override { return m_record.session; }
    uint32_t GetTrackNumber() override { return m_record.number; }
    uint32_t GetPregap() override { return m_record.pregap; }
    uint32_t GetNextWritableAddress() override { return m_record.nextWritable; }
    uint32_t GetFreeBlocks() override { return m_record.freeBlocks; }
    BOOL IsPacketTrack() override { return m_record.packet; }
    uint32_t GetLastRecordedAddress() override { return m_record.lastRecorded; }
    BOOL IsAudio() override { return m_record.IsAudio(); }
    uint8_t GetDataMode() override { return m_record.dataMode; }

    // Writes ISRC_LENGTH characters without a terminator. A null buffer is ignored.
    void GetISRC(char* isrc) override {
        if (isrc)
            std::ranges::copy(m_record.isrc, isrc);
    }

private:
    TrackRecord m_record;
};

} // namespace tessaly
