/*
 * Turns raw drive replies into track and session records, catalogue numbers and ISRCs, and a
 * volume descriptor into a size. The two table decoders gather descriptors into maps by track and
 * session number, then hand them to Complete, which derives lengths, data kinds and session
 * bounds. One impossible length rejects the whole table. Nothing is kept between calls, and input
 * that does not fit gives an empty result instead of an error code.
 */
#include "model/discs/toc.h"

#include "cdformat/sub_channel.h"

namespace tessaly {
namespace {

constexpr size_t kLengthFieldSize = 2;
constexpr size_t kHeaderSize = 4;

constexpr size_t kDescriptorSize = 8;
constexpr size_t kAdrControl = 1;
constexpr size_t kTrack = 2;
constexpr size_t kLba = 4;
constexpr size_t kMsf = 5;

constexpr size_t kFullDescriptorSize = 11;
constexpr size_t kSession = 0;
constexpr size_t kPoint = 3;
constexpr size_t kPointMsf = 8;
constexpr size_t kDiscType = 9;
constexpr uint8_t kPointFirstLeadIn = 0xC0;
constexpr uint8_t kDiscTypeCdi = 0x10;
constexpr uint8_t kDiscTypeXa = 0x20;

/// A table as it is gathered, by track and session numbers.
struct Entries {
    std::map<uint32_t, TrackRecord> tracks;
    std::map<uint32_t, uint32_t> leadOuts;
    std::map<uint32_t, uint8_t> discTypes;
};

// Cuts the reply to the length it announces, so the unused rest of the buffer is not taken for
// descriptors. A length field of 18 means 20 bytes in all; less the 4 of the header, that is two
// descriptors of 8.
std::vector<ByteView> Descriptors(ByteView reply, size_t size) {
    return reply.Sub(0, reply.Be16(0) + kLengthFieldSize).Sub(kHeaderSize).Records(size);
}

bool IsTrackNumber(uint8_t number) {
    return number >= 1 && number <= kMaxTrackNumber;
}

uint32_t LeadOutOfMsf(ByteView time) {
    return static_cast<uint32_t>(MsfToLba(time.U8(0), time.U8(1), time.U8(2), true));
}

// Used for data tracks only. An unknown type counts as Mode 1, as does the 0 that the map yields
// for a session without one.
uint32_t KindOfDiscType(uint8_t type) {
    return type == kDiscTypeCdi  ? BLOCKTYPE_MODE2
           : type == kDiscTypeXa ? BLOCKTYPE_MODE2_FORM2
                                 : BLOCKTYPE_MODE1;
}

// Tracks are walked in number order, each ending where the next begins or, if last in its session,
// at the lead-out. Starts of 0 and 15000 with a lead-out at 40000 give lengths of 15000 and 25000.
std::optional<TableOfContents> Complete(Entries& entries) {
    TableOfContents toc;
    for (auto entry = entries.tracks.begin(); entry != entries.tracks.end(); ++entry) {
        TrackRecord& track = entry->second;
        // A session without a lead-out gets 0 here, which the check on `end` then rejects for its
        // last track.
        const uint32_t leadOut = entries.leadOuts[track.session];
        const auto next = std::next(entry);
        const bool endsSession = next == entries.tracks.end() || next->second.session != track.session;
        const uint32_t end = endsSession ? leadOut : next->second.start;
        // The upper bound also catches a negative address, which becomes a huge number when stored
        // unsigned.
        if (end <= track.start || end > INT32_MAX)
            return std::nullopt;
        track.length = end - track.start;
        if (!track.IsAudio())
            track.kind = KindOfDiscType(entries.discTypes[track.session]);

        // A change of session number opens a new record; its last track is moved on with each
        // track that follows.
        if (toc.tracks.empty() || toc.tracks.back().session != track.session)
            toc.sessions.push_back({.leadOut = leadOut, .firstTrack = track.number});
        toc.sessions.back().lastTrack = track.number;
        toc.tracks.push_back(track);
    }
    return toc.tracks.empty() ? std::nullopt : std::optional(toc);
}

} // namespace

// The point field tells what a descriptor describes: a track, a lead-out, the disc type of a
// session, or the first lead-in. A repeated point replaces the earlier one.
std::optional<TableOfContents> DecodeFullToc(ByteView reply, bool isXa) {
    Entries entries;
    int32_t firstLeadIn = 0;
    for (const ByteView descriptor : Descriptors(reply, kFullDescriptorSize)) {
        const uint8_t adr = descriptor.Bits(kAdrControl, 4, 4);
        const uint8_t point = descriptor.U8(kPoint);
        const ByteView time = descriptor.Sub(kPointMsf);
        if (adr == kAdrPosition && IsTrackNumber(point))
            entries.tracks[point] = DecodeFullTocDescriptor(descriptor, isXa);
        else if (point == kPointLeadOut)
            entries.leadOuts[descriptor.U8(kSession)] = LeadOutOfMsf(time);
        else if (point == kPointFirstTrack)
            entries.discTypes[descriptor.U8(kSession)] = descriptor.U8(kDiscType);
        else if (adr == kAdrSession && point == kPointFirstLeadIn)
            firstLeadIn = MsfToLba(time.U8(0), time.U8(1), time.U8(2));
    }
    // The lead-in's address stays 0 when no descriptor gives it.
    auto toc = Complete(entries);
    if (toc)
        toc->firstLeadIn = firstLeadIn;
    return toc;
}

// This format names no sessions, so they are counted: each lead-out closes the current one, and
// tracks listed after it belong to the next. The order of the descriptors therefore matters here.
std::optional<TableOfContents> DecodeToc(ByteView reply, bool isXa, bool isMsf) {
    Entries entries;
    uint32_t session = 1;
    for (const ByteView descriptor : Descriptors(reply, kDescriptorSize)) {
        const uint8_t number = descriptor.U8(kTrack);
        if (number == kLeadOutTrack) {
            entries.leadOuts[session++] = isMsf ? LeadOutOfMsf(descriptor.Sub(kMsf)) : descriptor.Be32(kLba);
        } else if (IsTrackNumber(number) && (!isMsf || descriptor.Bits(kAdrControl, 4, 4) == kAdrPosition)) {
            entries.tracks[number] = DecodeTocDescriptor(descriptor, isXa, isMsf);
            // Has to follow the decoding, which replaces the whole record.
            entries.tracks[number].session = session;
        }
    }
    return Complete(entries);
}

// Accepts a code only if the reply is of the requested format, its valid bit is set and, for an
// ISRC, it names the requested track. Otherwise one track could be given another's code.
std::string DecodeSubChannelCode(ByteView reply, SubChannelFormat format, uint32_t track) {
    constexpr size_t kDataLength = 2;
    constexpr size_t kFormat = 4;
    constexpr size_t kIsrcTrack = 6;
    constexpr size_t kValid = 8;
    constexpr size_t kCode = 9;

    const ByteView data = reply.Sub(0, kHeaderSize + reply.Be16(kDataLength));
    const bool isIsrc = format == SubChannelFormat::Isrc;
    if (data.U8(kFormat) != static_cast<uint8_t>(format) || !data.Bit(kValid, 7) ||
        (isIsrc && data.U8(kIsrcTrack) != track))
        return {};
    const size_t length = isIsrc ? kIsrcLength : kMcnLength;
    const std::string code = data.Text(kCode, length);
    // A code is taken whole or not at all; a shorter text counts as none.
    return code.size() == length ? code : std::string();
}

// Reads the volume's size in blocks from the little-endian field of an ISO 9660 primary
// descriptor, and returns it only if the signature at the start matches.
std::optional<uint32_t> DecodeVolumeSize(ByteView block) {
    constexpr size_t kVolumeSpaceSize = 80;
    const uint32_t size = block.Le32(kVolumeSpaceSize);
    // A volume that ends before its own descriptor is no volume.
    if (!block.Matches(0, "\1CD001\1") || size <= kVolumeDescriptorBlock)
        return std::nullopt;
    return size;
}

} // namespace tessaly
