/*
 * Turns drive replies about tracks into TrackRecords, from the track information block or from one
 * TOC descriptor. Both TOC decoders share DecodeDescriptorHead and add the start address
 * themselves. What a reply does not tell keeps the default of TrackRecord.
 */
#include "model/session/track_record.h"

#include "cdformat/msf.h"
#include "cdformat/sub_channel.h"

namespace tessaly {
namespace {

// The track information block of MMC.
constexpr size_t kDataLength = 0;
constexpr size_t kTrackLow = 2;
constexpr size_t kSessionLow = 3;
constexpr size_t kTrackMode = 5;
constexpr size_t kDataMode = 6;
// A bit of the byte at kDataMode, whose low four bits hold the data mode.
constexpr unsigned kPacketBit = 5;
constexpr size_t kValidity = 7;
constexpr unsigned kNextWritableValidBit = 0;
constexpr unsigned kLastRecordedValidBit = 1;
constexpr size_t kStart = 8;
constexpr size_t kNextWritable = 12;
constexpr size_t kFreeBlocks = 16;
constexpr size_t kTrackSize = 24;
constexpr size_t kLastRecorded = 28;
constexpr size_t kTrackHigh = 32;
constexpr size_t kSessionHigh = 33;
// The length does not count its own two bytes, so 30 means a reply of 32 bytes, which ends just
// before kTrackHigh.
constexpr uint16_t kLengthWithoutHighBytes = 30;

// The descriptors of READ TOC.
constexpr size_t kTocSession = 0;
constexpr size_t kTocAdrControl = 1;
constexpr size_t kTocTrack = 2;
constexpr size_t kTocLba = 4;
constexpr size_t kTocMsf = 5;
constexpr size_t kFullTocPoint = 3;
constexpr size_t kFullTocMsf = 8;

// The two formats keep the track number at different offsets, hence `numberOffset`. The kind stays
// BLOCKTYPE_AUDIO even for a data track, so only IsAudio tells the two apart here. The data mode
// is inferred from the disc being XA or not.
TrackRecord DecodeDescriptorHead(ByteView descriptor, size_t numberOffset, bool isXa) {
    TrackRecord track;
    track.control = descriptor.Bits(kTocAdrControl, 0, 4);
    track.session = descriptor.U8(kTocSession);
    track.number = descriptor.U8(numberOffset);
    if (!track.IsAudio())
        track.dataMode = isXa ? 2 : 1;
    return track;
}

// No track starts at 00:00:00, so that address is taken as LBA 0.
uint32_t StartOfMsf(ByteView time) {
    if (time.Be24(0) == 0)
        return 0;
    return static_cast<uint32_t>(MsfToLba(time.U8(0), time.U8(1), time.U8(2), true));
}

} // namespace

TrackRecord DecodeTrackInformation(ByteView reply, bool forceMode1) {
    TrackRecord track;
    track.control = reply.Bits(kTrackMode, 0, 4);
    track.dataMode = reply.Bits(kDataMode, 0, 4);
    // Forcing comes before the audio test, so it overrides the kind of an audio track as well.
    // Otherwise every data mode but 2 counts as Mode 1, while dataMode keeps the reported value.
    if (forceMode1)
        track.kind = BLOCKTYPE_MODE1;
    else if (!track.IsAudio())
        track.kind = track.dataMode == 2 ? BLOCKTYPE_MODE2 : BLOCKTYPE_MODE1;
    track.start = reply.Be32(kStart);
    track.length = reply.Be32(kTrackSize);
    track.session = reply.U8(kSessionLow);
    track.number = reply.U8(kTrackLow);
    // A shorter reply has no high bytes to read. In a longer one, a low byte of 5 and a high byte
    // of 1 make track 261.
    if (reply.Be16(kDataLength) > kLengthWithoutHighBytes) {
        track.session += uint32_t{reply.U8(kSessionHigh)} << 8;
        track.number += uint32_t{reply.U8(kTrackHigh)} << 8;
    }
    // Without its validity bit an address stays kNoAddress, so that a meaningless field is not
    // taken for a block.
    if (reply.Bit(kValidity, kNextWritableValidBit))
        track.nextWritable = reply.Be32(kNextWritable);
    if (reply.Bit(kValidity, kLastRecordedValidBit))
        track.lastRecorded = reply.Be32(kLastRecorded);
    track.freeBlocks = reply.Be32(kFreeBlocks);
    track.packet = reply.Bit(kDataMode, kPacketBit);
    return track;
}

TrackRecord DecodeFullTocDescriptor(ByteView descriptor, bool isXa) {
    TrackRecord track = DecodeDescriptorHead(descriptor, kFullTocPoint, isXa);
    // The upper half of the byte is the ADR, the lower the control: 0x14 holds ADR 1 and control
    // 4. Under another ADR the start stays 0.
    if (descriptor.Bits(kTocAdrControl, 4, 4) == kAdrPosition)
        track.start = StartOfMsf(descriptor.Sub(kFullTocMsf));
    return track;
}

TrackRecord DecodeTocDescriptor(ByteView descriptor, bool isXa, bool isMsf) {
    TrackRecord track = DecodeDescriptorHead(descriptor, kTocTrack, isXa);
    // An LBA fills four bytes from offset 4, a time only the three from offset 5.
    track.start = isMsf ? StartOfMsf(descriptor.Sub(kTocMsf)) : descriptor.Be32(kTocLba);
    return track;
}

} // namespace tessaly
