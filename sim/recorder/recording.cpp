#include "sim/recorder/recording.h"

#include "sim/recorder/layout.h"
#include "sim/recorder/sub_channel.h"

namespace tessaly::sim {

void Blocks::RequireBlockSize(size_t size) const {
    CheckCdb(data.size() == count * size,
             "the data does not fit the block count and the block size in force");
}

void Blocks::RequireAddress(int32_t expected) const {
    Require(address == expected, sense::kInvalidAddressForWrite, "not the next writable address");
}

void Blocks::RequireEndBy(int32_t limit) const {
    Require(End() <= limit, sense::kAddressOutOfRange, "past the end of the disc, track or session");
}

void AddSession(Medium& medium, std::vector<RecordedTrack> tracks, ClosedSession session, bool finalize) {
    for (size_t i = 0; i < tracks.size(); ++i) {
        const int32_t end =
            i + 1 < tracks.size() ? tracks[i + 1].start - tracks[i + 1].pregap : session.leadOut;
        tracks[i].length = end - tracks[i].start;
        tracks[i].session = static_cast<uint32_t>(medium.sessions.size() + 1);
        tracks[i].closed = true;
    }
    medium.tracks.insert(medium.tracks.end(), tracks.begin(), tracks.end());
    medium.damage.clear();
    CloseSession(medium, session.format, finalize);
}

void StoreRwSymbols(Medium& medium, int32_t address, ByteSpan subChannel) {
    if (std::ranges::none_of(subChannel, [](uint8_t byte) { return byte & cd::kRwBits; }))
        return;
    Bytes& symbols = medium.rwSymbols[address];
    for (uint8_t byte : subChannel)
        symbols.push_back(byte & cd::kRwBits);
}

} // namespace tessaly::sim
