#include "device/mmc/performance.h"

namespace tessaly {
namespace {

constexpr size_t kLengthFieldSize = 4;
constexpr size_t kHeaderSize = 8;
constexpr size_t kDescriptorSize = 16;

} // namespace

std::vector<ByteView> PerformanceDescriptors(ByteView reply) {
    return reply.Sub(0, kLengthFieldSize + reply.Be32(0)).Sub(kHeaderSize).Records(kDescriptorSize);
}

NominalPerformance DecodeNominalPerformance(ByteView reply) {
    constexpr size_t kStartPerformanceAt = 4;
    constexpr size_t kEndPerformanceAt = 12;
    NominalPerformance performance{.ofWriting = reply.Bit(4, 1)};
    for (const ByteView zone : PerformanceDescriptors(reply))
        performance.speeds.push_back(
            zone.Be32(performance.ofWriting ? kStartPerformanceAt : kEndPerformanceAt));
    return performance;
}

std::vector<SpeedDescriptor> DecodeSpeedDescriptors(ByteView reply) {
    std::vector<SpeedDescriptor> descriptors;
    for (const ByteView entry : PerformanceDescriptors(reply))
        descriptors.push_back({.flags = entry.U8(0),
                               .endLba = entry.Be32(4),
                               .readSpeed = entry.Be32(8),
                               .writeSpeed = entry.Be32(12)});
    return descriptors;
}

StreamingPerformanceDescriptor EncodeStreamingDescriptor(uint8_t flags, uint32_t readSpeed,
                                                         uint32_t writeSpeed) {
    // A speed is stated as a size in kB and the milliseconds it may take.
    constexpr size_t kReadSizeAt = 12, kReadTimeAt = 16, kWriteSizeAt = 20, kWriteTimeAt = 24;
    constexpr uint32_t kOneSecond = 1000;

    StreamingPerformanceDescriptor descriptor = {flags};
    StoreBe32(descriptor, kReadSizeAt, readSpeed);
    StoreBe32(descriptor, kReadTimeAt, kOneSecond);
    StoreBe32(descriptor, kWriteSizeAt, writeSpeed);
    StoreBe32(descriptor, kWriteTimeAt, kOneSecond);
    return descriptor;
}

} // namespace tessaly
