#include "device/dumps/reply_lines.h"

#include "device/mmc/performance.h"

namespace tessaly {
namespace {

using namespace rows;

constexpr Name kRotations[] = {
    {0, "Write Rotation control: Media default rotation control (CLV)"},
    {1, "Write Rotation control: CAV"},
    {kOther, "Write Rotation control: Reserved"},
};
constexpr Row kWriteSpeed[] = {
    OneOf(Bits(0, 4, 3), kRotations),
    If(Bit(0, 0), "This performance description is suitable for Mixed Read/Write mode"),
    Unless(Bit(0, 0), "This performance description is NOT suitable for Mixed Read/Write mode"),
    Line("Exact bit = %d", Bit(0, 1)),
    Line("Capacity (End LBA) = %d", Bytes(4, 7)),
    Line("Lowest Read speed = %d kbps", Bytes(8, 11)),
    Line("Lowest Write speed = %d kbps", Bytes(12, 15)),
};

constexpr Row kZone[] = {
    Line("Start performance = %d", Bytes(4, 7)),
    Line("End performance = %d", Bytes(12, 15)),
};

constexpr Row kBufferInBytes[] = {
    Line("Length of buffer (whole capacity) = %d bytes", Bytes(4, 7)),
    Line("Blank length of buffer (unused area) = %d bytes", Bytes(8, 11)),
};
constexpr Name kBufferUnits[] = {{1, "BLOCKs"}, {kOther, "bytes"}};
constexpr Row kBufferInBlocks[] = {
    {"Length of buffer for this write = %d %s", {Bytes(8, 11), Byte(3)}, kBufferUnits},
};

} // namespace

void ReportWriteSpeeds(const Report& report, ByteView reply) {
    int index = 0;
    for (const ByteView descriptor : PerformanceDescriptors(reply)) {
        report.Print("======= Performance description #%d =======", index++);
        report.Deeper().Write(kWriteSpeed, descriptor);
    }
}

void ReportNominalPerformance(const Report& report, ByteView reply) {
    const bool ofWriting = DecodeNominalPerformance(reply).ofWriting;
    int index = 0;
    for (const ByteView zone : PerformanceDescriptors(reply)) {
        report.Print("======= %s Performance #%d =======", ofWriting ? "Write" : "Read", index++);
        report.Deeper().Write(kZone, zone);
    }
}

void ReportBufferCapacity(const Report& report, ByteView reply, bool inBlocks) {
    report.Write(inBlocks ? "Read Buffer Capacity command result (Block = 1)"
                          : "Read Buffer Capacity command result (Block = 0)");
    if (inBlocks)
        report.Deeper().Write(kBufferInBlocks, StatedPart(reply));
    else
        report.Deeper().Write(kBufferInBytes, StatedPart(reply));
}

} // namespace tessaly
