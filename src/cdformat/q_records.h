#pragma once

#include "cdformat/sub_channel.h"

#include <vector>

namespace tessaly {

/// A Q frame followed by three zeros and the P flag.
using QRecord = std::array<uint8_t, kPQSubChannelSize>;

/// The lead-in of a session as Q frames without their CRC.
struct QTable {
    uint8_t leadOutControl = 0;
    /// POINT A0, A1 and A2, then one record a track.
    std::vector<QRecord> records;
};

/// Sets the four bytes behind the Q frame.
void ClearQPadding(QRecord& record, bool p);

/// Spreads the Q frame in the first twelve bytes of `buffer` over all 96, as a P-W frame.
void ExpandQToPWSubChannel(std::span<uint8_t, kSubChannelSize> buffer, bool p);

/// The frame of the lead-out block at `lba`, which lies `relative` blocks into the lead-out (0 or more).
QRecord MakeQFrameForLba(const QTable& table, int32_t lba, int32_t relative);

/// Lead-in frame number `index`, counted from the lead-in's first block, whose running time starts there
/// at 00:00:00, as the raw writer's lead-in has it. Each record serves three frames; an index past the
/// last gives the first.
QRecord MakeQFrameFromTable(const QTable& table, uint32_t index);

} // namespace tessaly
