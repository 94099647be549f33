/*
 * Answers the commands that query and set speeds and the one that reports the buffer. Requested
 * speeds are stored in the drive as they come and mapped to an offered one by NearestSpeed later,
 * so UINT32_MAX leads to the fastest.
 */
#include "sim/recorder/performance.h"

#include "sim/recorder/commands.h"

namespace tessaly::sim {
namespace {

constexpr uint8_t kPerformanceData = 0x00;
constexpr uint8_t kWriteSpeeds = 0x03;
constexpr size_t kHeaderSize = 8;
constexpr size_t kDescriptorSize = 16;

uint32_t KilobytesPerSecond(ByteSpan descriptor, size_t offset) {
    const uint64_t kilobytes = GetNumber(descriptor, offset, 4);
    const uint32_t milliseconds = GetNumber(descriptor, offset + 4, 4);
    CheckList(milliseconds > 0, "a speed with a time of 0");
    // The product needs 64 bits: 5,000,000 kB in 1,000 ms is 5,000,000,000 before the division. A
    // result beyond 32 bits is capped, not wrapped.
    return static_cast<uint32_t>(std::min<uint64_t>(kilobytes * 1000 / milliseconds, UINT32_MAX));
}

} // namespace

uint32_t NearestSpeed(std::span<const uint32_t> speeds, uint32_t request) {
    // The first hit is the fastest fit because the speeds fall: of 7056, 4234 and 1764, a request
    // of 5000 gets 4234 and one of 1000 gets 1764.
    for (uint32_t speed : speeds) {
        if (speed <= request)
            return speed;
    }
    return speeds.empty() ? 0 : speeds.back();
}

void command::GetPerformance(Drive& drive, Request& request) {
    constexpr uint8_t kExceptions = 0x03;
    constexpr uint8_t kWrite = 0x04;
    constexpr uint8_t kWriteInReply = 0x02;
    const uint8_t type = request.U8(10);
    CheckCdb(type == kPerformanceData || type == kWriteSpeeds, "unknown type");
    // Without a medium the range is that of a CD-R; the last block is one below the capacity.
    const int32_t lastBlock =
        (drive.HasMedium() ? drive.Disc().capacity : TypeOf(MediumKind::CdR).capacity) - 1;
    const uint32_t fastest = NearestSpeed(drive.Speeds(), UINT32_MAX);

    Fields reply;
    reply.U32(0)
        .U8(BitsIf(type == kPerformanceData && request.Has(1, kWrite), kWriteInReply))
        .PadTo(kHeaderSize);
    if (type == kWriteSpeeds) {
        for (uint32_t speed : drive.Speeds())
            reply.U32(0).U32(lastBlock).U32(fastest).U32(speed);
    } else if (!request.Has(1, kExceptions)) {
        reply.U32(0).U32(fastest).U32(lastBlock).U32(fastest);
    }
    // The host gives its limit in descriptors, not bytes: 3 of them allow 8 + 3 * 16 = 56 bytes.
    request.Send(reply.SetLength(0, 4).Data(), kHeaderSize + kDescriptorSize * request.U16(8));
}

void command::SetCdSpeed(Drive& drive, Request& request) {
    drive.readSpeed = request.U16(2);
    drive.writeSpeed = request.U16(4);
}

// Drives apply the speeds to the whole medium and do not look at the descriptor's range.
void command::SetStreaming(Drive& drive, Request& request) {
    constexpr size_t kListSize = 28;
    constexpr uint8_t kRestoreDefaults = 0x04;
    CheckCdb(request.U8(8) == 0, "unknown type");
    const ByteSpan descriptor = request.Receive(request.U16(9));
    Require(descriptor.size() == kListSize, sense::kParameterListLength, "not one performance descriptor");
    const bool restore = descriptor[0] & kRestoreDefaults;
    // Both speeds are computed before either is stored, so a time of 0 in the second one leaves
    // the drive unchanged.
    const uint32_t readSpeed = restore ? UINT32_MAX : KilobytesPerSecond(descriptor, 12);
    drive.writeSpeed = restore ? UINT32_MAX : KilobytesPerSecond(descriptor, 20);
    drive.readSpeed = readSpeed;
}

void command::ReadBufferCapacity(Drive& drive, Request& request) {
    const bool inBlocks = request.Has(1, 0x01);
    Fields reply;
    reply.U16(0).U16(inBlocks).U32(inBlocks ? 0 : kDriveBufferSize);
    // An empty buffer of 2 MiB counts as 1024 blocks of 2048 bytes.
    reply.U32(drive.pacer.FreeBytes() / (inBlocks ? cd::kDataSize : 1));
    request.Send(reply.SetLength(0, 2).Data(), request.U16(7));
}

} // namespace tessaly::sim
