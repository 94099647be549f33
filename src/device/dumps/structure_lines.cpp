// READ DISC STRUCTURE. Byte numbers count from the start of the reply, so they include its header.

#include "device/dumps/reply_lines.h"

#include "device/mmc/codes.h"
#include "device/mmc/disc_replies.h"

namespace tessaly {
namespace {

using namespace rows;

constexpr size_t kHeaderSize = 4;

constexpr Name kBookTypes[] = {
    {0, "DVD-ROM"},    {1, "DVD-RAM"},  {2, "DVD-R"},        {3, "DVD-RW"}, {4, "HD DVD-ROM"},
    {5, "HD DVD-RAM"}, {6, "HD DVD-R"}, {7, "HD DVD-RW"},    {9, "DVD+RW"}, {10, "DVD+R"},
    {13, "DVD+RW"},    {14, "DVD+R"},   {kOther, "Unknown"},
};
constexpr Name kDiscSizes[] = {{0, "120 mm"}, {kOther, "80 mm"}};
constexpr Name kRates[] = {
    {0, "2.52 Mbps"},     {1, "5.04 Mbps"},  {2, "10.08 Mbps"},
    {3, "20.16 Mbps"},    {4, "30.24 Mbps"}, {15, "No maximum transfer rate is specified."},
    {kOther, "Reserved"},
};
constexpr Name kTrackPaths[] = {{0, "Parallet Track Path"}, {1, "Opposite Track Path"}};
constexpr Name kLinearDensities[] = {
    {0, "0.267 um/bit"},         {1, "0.293 um/bit"},  {2, "0.409 - 0.435 um/bit"},
    {4, "0.280 - 0.291 um/bit"}, {5, "0.153 um/bit"},  {6, "0.130 - 0.140 um/bit"},
    {8, "0.353 um/bit"},         {kOther, "Reserved"},
};
constexpr Name kTrackDensities[] = {
    {0, "0.74 um/bit"}, {1, "0.80 um/bit"}, {2, "0.615 um/bit"},
    {3, "0.40 um/bit"}, {4, "0.34 um/bit"}, {kOther, "Reserved"},
};
constexpr Name kLeadInLinearDensities[] = {
    {0, "0.267 mm/bit"},         {1, "0.293 mm/bit"}, {2, "0.409 - 0.435 mm/bit"},
    {4, "0.280 - 0.291 mm/bit"}, {8, "0.353 mm/bit"}, {kOther, "Reserved"},
};
constexpr Name kLeadInTrackDensities[] = {
    {0, "0.74 mm/bit"},
    {1, "0.80 mm/bit"},
    {2, "0.615 mm/bit"},
    {kOther, "Reserved"},
};
constexpr Name kNegation[] = {{0, "does not "}, {1, ""}};

constexpr Field kRecordableLayer = Bit(6, 1);
constexpr Field kLayerType = Bits(6, 3, 0);

// A DVD-Download disc has the book type of a pressed one.
void NameBookType(const Report& report, ByteView reply) {
    constexpr Field kBookType = Bits(4, 7, 4);
    if (kBookType.Read(reply) == 0 && kRecordableLayer.Read(reply) == 1)
        report.Write("Book type = 0 (DVD-ROM/DVD-Download)");
    else
        report.Write(Named("Book type = %d (%s)", kBookType, kBookTypes), reply);
}

constexpr auto LayerDescription(std::span<const Name> linearDensities, std::span<const Name> trackDensities) {
    return std::array{
        Call(NameBookType),
        Line("Part version = %d", Bits(4, 3, 0)),
        Named("Disc size = %d (%s)", Bits(5, 7, 4), kDiscSizes),
        Named("Maximum transfer rate = %d (%s)", Bits(5, 3, 0), kRates),
        Line("Layer no = %d", Bits(6, 6, 5)),
        Named("Track path = %d (%s)", Bit(6, 4), kTrackPaths),
        If(Bit(6, 0), "Layer type = %d (Layer contains embossed area)", kLayerType),
        If(kRecordableLayer, "Layer type = %d (Layer contains recordable area)", kLayerType),
        If(Bit(6, 2), "Layer type = %d (Layer contains re-writable area)", kLayerType),
        Named("Linear Density = %d (%s)", Bits(7, 7, 4), linearDensities),
        Named("Track Density = %d (%s)", Bits(7, 3, 0), trackDensities),
        Line("Start Physical Sector Number of data area = 0x%x (%d)", Bytes(9, 11)),
        Line("End Physical Sector Number of data area = 0x%x (%d)", Bytes(13, 15)),
        Line("End Physical Sector Number of layer 0 = 0x%x (%d)", Bytes(17, 19)),
        Named("Burst Cutting Edge %sexists.", Bit(20, 7), kNegation),
        Line("layer0_format=%d, layer1_format=%d", Bits(37, 5, 3), Bits(37, 2, 0)),
        Line("number of max reading speed = %d", Byte(36)),
        Line("Media specific data: length = %d", LengthFrom(21)),
    };
}

constexpr auto kPhysicalFormat = LayerDescription(kLinearDensities, kTrackDensities);
constexpr auto kLeadInFormat = LayerDescription(kLeadInLinearDensities, kLeadInTrackDensities);

constexpr Row kBca[] = {Line("BCA information: length = %d", LengthFrom(4))};
constexpr Row kManufacturing[] = {Line("DVD Manufacturing's structure: length = %d", LengthFrom(4))};
constexpr Row kDds[] = {Line("DDS Information (For DVD-RAM): length = %d", LengthFrom(4))};
constexpr Row kRamStatus[] = {
    Line("Catridge = 0x%x", Bit(4, 7)),
    Line("OUT = 0x%x", Bit(4, 6)),
    Line("MSWI = 0x%x", Bit(4, 3)),
    Line("CWP = 0x%x", Bit(4, 2)),
    Line("PWP = 0x%x", Bit(4, 1)),
    Line("Disc Type identification = 0x%x", Byte(5)),
    Line("RAM-SWI information = 0x%x", Byte(7)),
};
constexpr Row kSpareAreas[] = {
    Line("Number of unused Primary spare blocks = %d", Bytes(4, 7)),
    Line("Number of unused Supplementary spare blocks = %d", Bytes(8, 11)),
    Line("Number of allocated Supplementary spare blocks = %d", Bytes(12, 15)),
};
constexpr Row kRecordingType[] = {Line("Recording Type = %d", Bit(4, 4))};
constexpr Row kBorderRmd[] = {Line("RMD data: length = %d", LengthFrom(4))};
constexpr Row kRma[] = {
    Line("Last recorded RMA sector number/Start Sector number of Valid Format 3 RMD set = %d", Bytes(4, 7)),
    Line("RMD byte: length = %d", LengthFrom(8)),
};

// The identifier's two halves lie in fields 3 and 4.
void NameManufacturer(const Report& report, ByteView reply) {
    constexpr size_t kFirstHalfAt = 21, kSecondHalfAt = 29, kHalfSize = 6;
    const std::string id = reply.Text(kFirstHalfAt, kHalfSize) + reply.Text(kSecondHalfAt, kHalfSize);
    report.Print("Manufacture ID = %s", Printable(id).c_str());
}

constexpr Row kPreRecorded[] = {
    Line("Field ID = %d (0x%x)", Byte(4)),
    Line("Disc application code = %d (0x%x)", Byte(5)),
    Line("Disc physical code = %d (0x%x)", Byte(6)),
    Line("Last address of data recordable area = 0x%x (%d)", Bytes(7, 9)),
    Line("Extension Code = %d (0x%x)", Bits(10, 3, 0)),
    Line("Part Version = %d (0x%x)", Bits(10, 7, 4)),
    Line("Field ID2 = %d", Byte(12)),
    Line("OPC suggested code = %d (0x%x)", Byte(13)),
    Line("Wave Length Code (for R)/ OPC suggested code (for RW) = %d (0x%x)", Byte(14)),
    Line("Write strategy Code (0x%x)(0x%x)(0x%x)(0x%x)", BytesFrom(15)),
    Line("Field ID3 = %d", Byte(20)),
    Call(NameManufacturer),
    Line("Field ID4 = %d", Byte(28)),
};
constexpr Row kUniqueId[] = {
    Line("Random number = %d", Bytes(6, 7)),
    Line("Date/Time = %c%c%c%c/%c%c/%c%c, %c%c:%c%c:%c%c", BytesFrom(8)),
};
constexpr Row kHdDvdStatus[] = {
    Line("Extended Test zone = %d", Bit(4, 0)),
    Line("IRSL1 = %d", Bit(4, 1)),
    Line("Number of remaining RMD in RMZ = %d", Byte(5)),
    Line("Number of remaining RMD in Current RMZ = %d", Bytes(6, 7)),
};
constexpr Row kLayerBoundary[] = {
    Line("Init Status = 0x%x", Bit(4, 7)),
    Line("L0 Data Area Capacity = %d (0x%x)", Bytes(8, 11)),
};
constexpr Row kMiddleArea[] = {Line("Shift Middle Area Start Address = %d (0x%x)", Bytes(8, 11))};
constexpr Row kJumpInterval[] = {Line("Jump Interval Size = %d (0x%x)", Bytes(8, 11))};
constexpr Row kJumpAddress[] = {Line("Layer Jump Logical Block Address = %d (0x%x)", Bytes(8, 11))};
constexpr Row kRemapping[] = {Line("Remapping Address = %d (0x%x)", Bytes(8, 11))};

constexpr Field kFormatLayerCount = Byte(4);
constexpr Field kDefaultFormatLayer = Bits(5, 5, 4);
constexpr Field kOnlineFormatLayer = Bits(5, 1, 0);

std::vector<ByteView> FormatLayerTypes(ByteView reply) {
    constexpr size_t kTypesAt = 6, kTypeSize = 2;
    return reply.Sub(kTypesAt, reply.U8(kFormatLayerCount.at) * kTypeSize).Records(kTypeSize);
}

void ListHybridLayers(const Report& report, ByteView reply) {
    int index = 0;
    for (const ByteView type : FormatLayerTypes(reply))
        report.Print("layer #%d type: 0x%02x%02x", index++, type.U8(0), type.U8(1));
}

constexpr Row kHybrid[] = {
    Line("Number of Recognized Format-layer = %d", kFormatLayerCount),
    Line("default layer = %d, online layer = %d", kDefaultFormatLayer, kOnlineFormatLayer),
    Call(ListHybridLayers),
};
constexpr Row kWriteProtection[] = {Line("SWPP = 0x%x", Bit(4, 0))};

constexpr Topic kStructures[] = {
    {0x00, "=========== DVD Structure Data Format(0x00) Layer description ==============", kPhysicalFormat},
    {0x03, "=========== DVD Structure Data Format(0x03) BCA information ==============", kBca},
    {0x04, "=========== DVD Structure Data Format(0x04) DVD Manufacturing's structure ==============",
     kManufacturing},
    {0x08, "=========== DVD Structure Data Format(0x08) DDS Information (For DVD-RAM)==============", kDds},
    {0x09, "=========== DVD Structure Data Format(0x09) DVD-RAM media status ==============", kRamStatus},
    {0x0A, "=========== DVD Structure Data Format(0x0A) DVD-RAM Spare area information ==============",
     kSpareAreas},
    {0x0B,
     "=========== DVD Structure Data Format(0x0B) Recording Type Information ==============", kRecordingType},
    {0x0C, "=========== DVD Structure Data Format(0x0C) RMD in Border-out ==============", kBorderRmd},
    {0x0D, "=========== DVD Structure Data Format(0x0D) Recording Management Area Data ==============", kRma},
    {0x0E, "=========== DVD Structure Data Format(0x0E) Pre-Recorded information in Lead-in ==============",
     kPreRecorded},
    {0x0F, "=========== DVD Structure Data Format(0xF) (DVD-R/DVD-RW Unique Disc identifier) ==============",
     kUniqueId},
    {0x10, "=========== DVD Structure Data Format(0x10) Layer description ==============", kLeadInFormat},
    {0x19,
     "=========== DVD Structure Data Format(0x19) HD DVD-R/-RW Medium Status information ==============",
     kHdDvdStatus},
    {0x1A, "=========== DVD Structure Data Format(0x1A) Last recorded RMD in the latest RMZ =============="},
    {0x20,
     "=========== DVD Structure Data Format(0x20) Layer Boundary Information ==============", kLayerBoundary},
    {0x21, "=========== DVD Structure Data Format(0x21) Shifted Middle Area Start Address ==============",
     kMiddleArea},
    {0x22, "=========== DVD Structure Data Format(0x22) Jump Interval size ==============", kJumpInterval},
    {0x23,
     "=========== DVD Structure Data Format(0x23) Manual Layer Jump Address ==============", kJumpAddress},
    {0x24, "=========== DVD Structure Data Format(0x24) Remapping Address ==============", kRemapping},
    {0x90, "=========== DVD Structure Data Format(0x90) Hybrid disc structure ==============", kHybrid},
    {0xC0,
     "=========== DVD Structure Data Format(0xC0) Write protection status ==============", kWriteProtection},
};

std::string FailureLine(std::string_view title) {
    return "!!FAIL:: " + std::string(title.substr(0, title.find(')') + 1)) + " ==============";
}

// Only a drive that knows hybrid discs has this list.
void ListFormatLayers(const Report& report, const StructureSource& read, const char* title) {
    const ByteView reply = StatedPart(read(kStructureFormatLayers, 0, 0));
    if (reply.Empty())
        return;
    const Report details = report.Deeper();
    report.Write(title);
    details.Write(Line("Number of recognized layer: %d", kFormatLayerCount), reply);
    details.Write(
        Line("online-format-layer=%d default-format-layer=%d", kOnlineFormatLayer, kDefaultFormatLayer),
        reply);
    int index = 0;
    for (const ByteView type : FormatLayerTypes(reply))
        details.Print("format_layer #%d: 0x%02x%02x", index++, type.U8(0), type.U8(1));
}

// The byte numbers of the two BD tables count from the start of a unit and of the PAC.
constexpr Field kUnitCount = Bits(3, 7, 3);
constexpr Field kUnitBytesUsed = Bits(6, 6, 0);

void ReportDataZone(const Report& report, ByteView unit) {
    constexpr size_t kFirstAt = 24, kLastAt = 28;
    report.Print("F_AUN_DataZone: 0x%x (inv=0x%x)", unit.Be32(kFirstAt), ~unit.Be32(kFirstAt));
    report.Print("L_AUN_DataZone: 0x%x (inv=0x%x)", unit.Be32(kLastAt), ~unit.Be32(kLastAt));
}

constexpr Row kBdUnit[] = {
    Line("CID: %c%c", BytesFrom(0)),
    Line("Format Number: %d", Byte(2)),
    Line("CurrentLayer:%d, NumOfDIUnit:%d", Bits(3, 2, 0), kUnitCount),
    Line("DISeqNo:%d", Byte(5)),
    Line("NumOfByteUsed:%d", kUnitBytesUsed),
    Line("ContinuationFlag:%d", Bit(6, 7)),
    Line("BDLayerTypeID: %c%c%c", BytesFrom(8)),
    Line("VersionNo:%d, ClassNum:%d, DiscSize:%d", Bits(11, 3, 0), Bits(11, 5, 4), Bits(11, 7, 6)),
    Line("BDRecordingLayerType:%d", Bits(12, 3, 0)),
    Line("TotalBDRecordingLayer:%d", Bits(12, 7, 4)),
    Line("ChannelBitLength:%d", Bits(13, 3, 0)),
    Line("CDLayerPresent:%d", Bits(13, 5, 4)),
    Line("DVDLayerPresent:%d", Bits(13, 7, 6)),
    Line("PushPullPolarityFlag:%d", Byte(14)),
    Line("BCAPresent:%d", Bits(16, 3, 0)),
    Line("MaxTransferRate:%d", Byte(17)),
    Line("LastUserDataAddr: 0x%x", Bytes(20, 23)),
    Call(ReportDataZone),
};

void ReportBdUnits(const Report& report, ByteView reply) {
    constexpr size_t kTypeAt = 8;
    constexpr uint8_t kPressedUnitSize = 64, kRecordableUnitSize = 112;
    const ByteView data = StatedPart(reply).Sub(kHeaderSize);
    const bool shortUnits = data.Matches(kTypeAt, "BDO") && kUnitBytesUsed.Read(data) <= kPressedUnitSize;
    const size_t size = shortUnits ? kPressedUnitSize : kRecordableUnitSize;
    const auto count = static_cast<int>(kUnitCount.Read(data).value_or(0));
    report.Print("total DIUnit:%d, buflen=%d", count, reply.Be16(0));
    int index = 0;
    for (const ByteView unit : data.Sub(0, count * size).Records(size)) {
        report.Print("DIUnit_%d", index++);
        report.Deeper().Write(kBdUnit, unit);
    }
}

constexpr Field kSegmentCount = Byte(15);

void ListSegments(const Report& report, ByteView pac) {
    constexpr size_t kSegmentsAt = 16, kSegmentSize = 8, kMostSegments = 32;
    const size_t count = std::min<size_t>(pac.U8(kSegmentCount.at), kMostSegments);
    int index = 0;
    for (const ByteView segment : pac.Sub(kSegmentsAt, count * kSegmentSize).Records(kSegmentSize)) {
        std::string line = Format("Segment_%d:", index++);
        for (const uint8_t byte : segment.Span())
            line += Format(" 0x%02x", byte);
        report.Write(line);
    }
}

constexpr Row kPac[] = {
    Line("PACID: %c%c%c", BytesFrom(0)),
    Line("PACFormat: %d", Byte(3)),
    Line("PAC UpdateCount:%d", Bytes(4, 7)),
    Line("Unknown PAC Rules:0x%02x 0x%02x 0x%02x 0x%02x", BytesFrom(8)),
    Line("Unknown PAC entire_Disc_Flags:0x%02x ", Byte(12)),
    Line("reserved: 0x%02d 0x%02x", BytesFrom(13)),
    Line("NumOfSegment: %d", kSegmentCount),
    Call(ListSegments),
    Line("KnownPACEntireDiscFlags: 0x%02x", Byte(384)),
    Line("INFO1PAC1OnL0:0x%02x 0x%02x 0x%02x 0x%02x", BytesFrom(388)),
    Line("INFO2PAC2OnL0:0x%02x 0x%02x 0x%02x 0x%02x", BytesFrom(392)),
    Line("INFO1PAC1OnL1:0x%02x 0x%02x 0x%02x 0x%02x", BytesFrom(396)),
    Line("INFO2PAC2OnL1:0x%02x 0x%02x 0x%02x 0x%02x", BytesFrom(400)),
};

} // namespace

void ReportDvdStructures(const Report& report, const StructureSource& read) {
    ListFormatLayers(report, read, "==== List of recognized format layers ===");
    const uint8_t lastLayer =
        DecodePhysicalFormat(read(kStructurePhysicalFormat, 0, 0)).value_or(PhysicalFormat()).layers;
    for (uint8_t layer = 0; layer <= lastLayer; ++layer) {
        report.Print("=========== DVD Structure Data for Layer #%d ==============", layer);
        for (const Topic& structure : kStructures) {
            const ByteView reply = read(static_cast<uint8_t>(structure.code), layer, 0);
            report.Write(reply.Empty() ? FailureLine(structure.title) : structure.title);
            if (!reply.Empty())
                report.Deeper().Write(structure.rows, StatedPart(reply));
        }
    }
}

void ReportBdStructures(const Report& report, const StructureSource& read) {
    // A PAC is addressed by its identifier and format number: "PRM", 0.
    constexpr uint32_t kPrimaryPac = 0x50524D00;
    ListFormatLayers(report, read, "==== List of recognized format layers for BD media ===");

    const ByteView units = read(kStructurePhysicalFormat, 0, 0);
    if (units.Empty())
        return report.Write(
            "!!FAIL:: =========== DVD Structure Data Format(0x00) for bdmedia ==============");
    ReportBdUnits(report, units);

    const ByteView pac = read(kStructurePac, 0, kPrimaryPac);
    if (pac.Empty())
        return report.Write(
            "!!FAIL:: =========== DVD Structure Data Format(0x30) for bdmedia PAC ==============");
    report.Write(kPac, StatedPart(pac).Sub(kHeaderSize));
}

} // namespace tessaly
