#pragma once

#include "sim/recorder/medium.h"

/// Where tracks and sessions go on a medium, for the drive and for ready-made discs alike.
namespace tessaly::sim {

int32_t RoundUp(int32_t value, int32_t multiple);

/// The length of the lead-out of a CD's session with that number.
int32_t LeadOutLength(size_t session);
/// Where the lead-in of a CD's open or next session starts.
int32_t NextLeadIn(const Medium& medium);
/// Where the program area of the CD session after the one with that number and lead-out begins.
int32_t ProgramAreaAfter(size_t session, int32_t leadOut);

/// The invisible track: number, session, start and pregap of the track that would be recorded next.
/// On a CD it begins 150 blocks behind the last track, on a DVD one ECC block behind it.
RecordedTrack NextTrack(const Medium& medium);
bool IsAppendable(const Medium& medium);

/// Pads the track as a drive does and marks it closed.
void CloseTrack(const Medium& medium, RecordedTrack& track);
void CloseSession(Medium& medium, uint8_t sessionFormat, bool finalize);

/// Erases an overwritable medium and gives it its one track.
void Format(Medium& medium, FormatState state, int32_t size);
/// Formats a CD-RW for packets of `kCdPacketSize` blocks.
void FormatForPackets(Medium& medium, int32_t size);
inline constexpr int32_t kCdPacketSize = 32;

} // namespace tessaly::sim
