#include "device/mmc/write_page.h"

#include "runtime/text.h"
#include "tessaly/block_types.h"

#include <array>

namespace tessaly {
namespace {

constexpr size_t kPacketSizeAt = 10;

/// The layout of the page: calls `visit` with each field, its byte, its lowest bit and its width.
void VisitFields(auto& fields, auto visit) {
    visit(fields.writeType, 2, 0, 4);
    visit(fields.testWrite, 2, 4, 1);
    visit(fields.linkSizeValid, 2, 5, 1);
    visit(fields.bufferUnderrunFree, 2, 6, 1);
    visit(fields.trackMode, 3, 0, 4);
    visit(fields.copy, 3, 4, 1);
    visit(fields.fixedPacket, 3, 5, 1);
    visit(fields.multiSession, 3, 6, 2);
    visit(fields.dataBlockType, 4, 0, 4);
    visit(fields.linkSize, 5, 0, 8);
    visit(fields.applicationCode, 7, 0, 6);
    visit(fields.sessionFormat, 8, 0, 8);
}

struct DataBlockType {
    int32_t size;
    const char* name;
};

constexpr std::array<DataBlockType, 16> kDataBlockTypes = {{
    {2352, "Raw data 2352 byte of raw data, not valid for packet"},
    {2368, "Raw data with P and Q channel, 2352 bytes of raw data"},
    {2448, "Raw data with P-W sub-channel appended: 2352 bytes of raw data"},
    {2448, "Raw dta with raw P-W Sub-channel appended: 2352 bytes of raw data"},
    {-1, "Reserved value"},
    {-1, "Reserved value"},
    {-1, "Reserved value"},
    {0, "Vender specific"},
    {2048, "Mode 1(ISO/IEC 10149): 2048 bytes of users data"},
    {2336, "Mode 2(ISO/IEC 10149): 2336 bytes of users data"},
    {2048, "Mode 2(CD-ROM XA, form 1): 2048 bytes of users data, sub-header from write parameter"},
    {2056, "Mode 2(CD-ROM XA, form 1): 8 bytes of sub-header, 2048 bytes of users data"},
    {2324, "Mode 2(CD-ROM XA, form 2): 2324 bytes of users data, Sub-header from write parameters"},
    {2332, "Mode 2(CD-ROM XA, form1, form2, or mixed form): 8 bytes of sub-header, 2324 bytes of users data"},
    {0, "Reserved values"},
    {0, "Vender specific"},
}};

} // namespace

WritePage DecodeWritePage(ByteView page) {
    WritePage fields{.packetSize = page.Be32(kPacketSizeAt)};
    VisitFields(fields, [page](auto& field, size_t at, unsigned lowest, unsigned width) {
        field = page.Bits(at, lowest, width);
    });
    return fields;
}

void EncodeWritePage(const WritePage& fields, ByteSpan page) {
    StoreBe32(page, kPacketSizeAt, fields.packetSize);
    VisitFields(fields, [page](unsigned field, size_t at, unsigned lowest, unsigned width) {
        const unsigned mask = ((1u << width) - 1) << lowest;
        page[at] = static_cast<uint8_t>((page[at] & ~mask) | (field << lowest & mask));
    });
}

std::string DumpControlBits(uint8_t control) {
    // On a data track the pre-emphasis bit means incremental recording.
    const bool bit0 = control & CONTROL_PREEMPHASIS;
    std::string text;
    if (control & CONTROL_DATA) {
        text = bit0 ? "[Data track, recorded incremental]" : "[Data track, recorded uninterrupted]";
    } else {
        text = control & CONTROL_FOUR_CHANNELS ? "[4 audio channel" : "[2 audio channel";
        text += bit0 ? " with pre-emphasis of 50/15 ms]" : " without pre-emphasis (reserved in CD-R/RW)]";
    }
    return text +
           (control & CONTROL_COPY_PERMITTED ? "[Digital copy permitted]" : "[Digital copy prohibited]");
}

std::string DescribeBlockType(uint8_t dataBlockType) {
    const uint8_t type = dataBlockType % kDataBlockTypes.size();
    const DataBlockType& row = kDataBlockTypes[type];
    return Format("%s Block type #%d, block size = [%d]", row.name, type, row.size);
}

} // namespace tessaly
