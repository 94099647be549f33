/*
 * Turns raw replies about a disc into report lines. Most of the layout is in constant tables,
 * whose rows tie a text to a field of the reply and, where needed, to a condition or a list of
 * names; the report walks them in order. Where a line needs arithmetic, a loop or an early end, a
 * `Call` row hands the reply to a function instead. The functions at the end pair a kind of reply
 * with its table or print it directly.
 */
#include "device/dumps/reply_lines.h"

#include "device/mmc/disc_replies.h"
#include "device/mmc/write_page.h"

namespace tessaly {
namespace {

using namespace rows;

// Byte ranges include both ends, so `Bytes(0, 3)` is a four-byte number.
constexpr Row kCapacity[] = {
    Line("Logical block address of last complete session = %d", Bytes(0, 3)),
    Line("Bytes of a block = %d bytes", Bytes(4, 7)),
};

// The field has two bits, so these four entries cover every value it can take.
constexpr Name kDiscStates[] = {
    {0, "Empty Disc"},
    {1, "Incomplete disc (appendable)"},
    {2, "Complete disc (NOT appendable)"},
    {3, "disc status: unknown/Others"},
};
constexpr Name kSessionStates[] = {
    {0, "Empty Session"},
    {1, "Incomplete Session (appendable)"},
    {2, "Reserved/Damaged session (only for DVD-R/-RW)"},
    {3, "Complete session"},
};
constexpr Name kErasability[] = {{0, "Not erasable"}, {1, "Erasable"}};
// This field is a whole byte, so the `kOther` entry is there for values not listed, such as 0x30.
constexpr Name kDiscTypes[] = {
    {0x00, "CDDA or CD-ROM disc."},   {0x10, "CD-I disc."},
    {0x20, "CD-XA or DDCD disc."},    {0xFF, "Disc type: Undefined."},
    {kOther, "Disc type: Reserved."},
};

// The count is split over two separate bytes, high part first: 1 in byte 9 and 2 in byte 4 make
// 258.
constexpr Field kSessionCount = HighAndLow(9, 4);
constexpr Field kBackgroundFormat = Bits(7, 1, 0);

void ReportLastSession(const Report& report, ByteView reply) {
    // Without a session the track numbers would mean nothing, so the two lines below are left out.
    if (kSessionCount.Read(reply) == 0)
        return report.Write("No session");
    report.Write(Line("First track number of last session: %d", HighAndLow(10, 5)), reply);
    report.Write(Line("Last track number of last session: %d", HighAndLow(11, 6)), reply);
}

void ReportTimes(const Report& report, ByteView reply) {
    constexpr size_t kLeadInAt = 16, kLeadOutAt = 20;
    const auto print = [&](const char* label, ByteView time) {
        // Byte 0 of a time is printed as the hour; the address is worked out from the minute,
        // second and frame. It is signed, since times near the start of a disc give negative
        // addresses, and is cast for the hexadecimal form.
        const int32_t lba = MsfToLba(time.U8(1), time.U8(2), time.U8(3));
        report.Print("%s: %02d:%02d:%02d.%02d (LBA = %d(0x%x)", label, time.U8(0), time.U8(1), time.U8(2),
                     time.U8(3), lba, static_cast<uint32_t>(lba));
    };
    print("last Session lead-in time", reply.Sub(kLeadInAt));
    print("The last possible Start time for start of lead-out", reply.Sub(kLeadOutAt));
}

void ListOpcTables(const Report& report, ByteView reply) {
    constexpr size_t kCountAt = 33, kTablesAt = 34, kTableSize = 8;
    // Byte 33 gives the number of tables and each takes 8 bytes from byte 34 on, so a count of 2
    // covers bytes 34 to 49. The tables are cut from `StatedPart(reply)`, while the count is read
    // from the reply itself.
    const auto tables = StatedPart(reply).Sub(kTablesAt, reply.U8(kCountAt) * kTableSize).Records(kTableSize);
    if (tables.empty())
        report.Write("No OPC table.");
    // With no tables the loop does not run, so the message above stands alone.
    int index = 0;
    for (const ByteView table : tables)
        report.Print("OPC table #%d: Speed(%d kBps) [0x%x, 0x%x, 0x%x, 0x%x, 0x%x, 0x%x].", index++,
                     table.Be16(0), table.U8(2), table.U8(3), table.U8(4), table.U8(5), table.U8(6),
                     table.U8(7));
}

// Row order is print order. Rows with `If` and `Unless` on the same bit form pairs of which one is
// printed. A background format of 0 prints three lines, because that value alone does not tell the
// cases apart.
constexpr Row kDiscInformation[] = {
    OneOf(Bits(2, 1, 0), kDiscStates),
    OneOf(Bits(2, 3, 2), kSessionStates),
    Named("Disc is %s", Bit(2, 4), kErasability),
    Line("First track number: %d", Byte(3)),
    Line("Number of session: %d", kSessionCount),
    Call(ReportLastSession),
    If(Bit(7, 7), "Disc id: %d%d%d%d", BytesFrom(12)),
    Unless(Bit(7, 7), "No disc id available"),
    If(Bit(7, 6), "Disc Bar Code: %c%c%c%c", BytesFrom(24)),
    Unless(Bit(7, 6), "No Bar code available"),
    If(Bit(7, 5), "Un-restricted use"),
    Unless(Bit(7, 5), "Restricted use"),
    When(kBackgroundFormat, 0, "case 1: [Not a CD-RW or DVD+RW], or"),
    When(kBackgroundFormat, 0,
         "case 2: [A CD-RW, background format is not in progress, and not a MRW format disc], or"),
    When(kBackgroundFormat, 0,
         "case 2: [A DVD+RW, background format is not in progress, and not a formatted disc]"),
    When(kBackgroundFormat, 1, "Format is started but is not running and not completed."),
    When(kBackgroundFormat, 2, "A background format is in progress ([start or restart] not stop yet)."),
    When(kBackgroundFormat, 3, "Format is completed."),
    OneOf(Byte(8), kDiscTypes),
    Call(ReportTimes),
    Call(ListOpcTables),
};

constexpr Field kDamaged = Bit(5, 5);
constexpr Field kNextWritableValid = Bit(7, 0);
// Chosen by the bit that says whether the next writable address is valid, not by the damage bit.
// The damage bit is the condition of the row: it must be 1 for either text to appear.
constexpr Name kDamageStates[] = {
    {0, "This track is in damage state, can not write incrementally further"},
    {1, "This track is in incomplete state, can write incrementally further"},
};
// There is no entry for other values, since `ReportTrackModes` prints those with their number.
constexpr Name kDataModes[] = {
    {1, "Data Mode: Mode1 ISO/IEC 10149"},
    {2, "Data Mode: Mode2 ISO/IEC 10149 or CD-ROM XA, DDCD"},
    {15, "Data Mode: Unknown(0xf) (no track description block found!)"},
};

void ReportTrackModes(const Report& report, ByteView reply) {
    // Here the arguments are byte, lowest bit and number of bits, unlike the `Bits` of the tables,
    // which takes the highest and the lowest bit. This reads the low half of byte 6.
    const uint8_t dataMode = reply.Bits(6, 0, 4);
    if (const char* line = NameOf(kDataModes, dataMode))
        report.Write(line);
    else
        report.Print("Data Mode: reserved(0x%x) (no track description block found!)", dataMode);
    report.Write(DumpControlBits(reply.Bits(5, 0, 4)));
}

constexpr Row kTrackInformation[] = {
    Line("Session number = %d", HighAndLow(33, 3)),
    Line("Copy bit = %d", Bit(5, 4)),
    Line("Damage bit = %d", kDamaged),
    Line("LRA_V bit = %d", Bit(7, 1)),
    Line("MWA_V bit = %d", kNextWritableValid),
    {.text = "%s",
     .fields = {kNextWritableValid},
     .names = kDamageStates,
     .condition = kDamaged,
     .wanted = 1},
    Line("RT bit = %d", Bit(6, 7)),
    Line("Blank bit = %d", Bit(6, 6)),
    Line("Packet/Inc bit = %d", Bit(6, 5)),
    Call(ReportTrackModes),
    Line("Track start address = 0x%x (%d)", Bytes(8, 11)),
    Line("Next writable address = 0x%x (%d)", Bytes(12, 15)),
    Line("Free block = 0x%x (%d)", Bytes(16, 19)),
    Line("Fixed packet size = 0x%x (%d)", Bytes(20, 23)),
    Line("Track size = 0x%x (%d)", Bytes(24, 27)),
    Line("Last recorded address = 0x%x (%d)", Bytes(28, 31)),
};

constexpr Field kCapacityKind = Bits(8, 1, 0);
constexpr Name kCapacityKinds[] = {
    {1, "== Un-formatted media =="},
    {2, "== Formatted media =="},
    {3, "== No media presented or unknown media capacity =="},
};
// These offsets count from the start of the whole reply, where the current capacity follows a
// 4-byte header.
constexpr Row kCurrentCapacity[] = {
    When(kCapacityKind, 1, "== All addressable block =="),
    When(kCapacityKind, 2, "== All addressable block to be formatted =="),
    When(kCapacityKind, 3, "== Maximum addressable by this logical unit =="),
    Line("Total block = %d, Byte per block = %d", Bytes(4, 7), Bytes(9, 11)),
};
// These offsets count from the start of one 8-byte entry. The type is the upper six bits of byte
// 4, so 0x98 is printed as 38.
constexpr Row kFormat[] = {
    Line("== Format Type = %d ==", Bits(4, 7, 2)),
    Line("Number of blocks = %d", Bytes(0, 3)),
    Line("Type dependent parameter = %d", Bytes(5, 7)),
};

} // namespace

void ReportCapacity(const Report& report, ByteView reply) {
    report.Write(kCapacity, reply);
}

void ReportDiscInformation(const Report& report, ByteView reply) {
    report.Write(kDiscInformation, reply);
}

void ReportTrackInformation(const Report& report, ByteView reply, const char* contentType) {
    constexpr size_t kTrackAt = 2, kTrackHighAt = 32;
    report.Print("## Begin of Track[#%d] information ======", reply.U8(kTrackAt));
    report.Deeper().Write(kTrackInformation, reply);
    // The caller's line goes below the decoded rows, at the same depth.
    report.Deeper().Write(contentType);
    report.Print("## End of Track[#%d] information ======", reply.U8(kTrackAt) + reply.U8(kTrackHighAt));
}

void ReportTocEntry(const Report& report, ByteView reply) {
    // Byte 5 holds two numbers: 0x14 is printed as ADR 1 and control 4.
    report.Print("Track[0x%x], in Session[%d], ADR(0x%x) Control(0x%x), StartAddress (0x%x)", reply.U8(6),
                 reply.U8(4), reply.Bits(5, 4, 4), reply.Bits(5, 0, 4), reply.Be32(8));
}

void ReportFormatCapacities(const Report& report, ByteView reply) {
    constexpr size_t kListLengthAt = 3, kListAt = 4;
    constexpr uint8_t kEntrySize = 8;
    report.Write("== Current/Maximum format capacity descriptor ==");
    report.Write(OneOf(kCapacityKind, kCapacityKinds), reply);
    report.Deeper().Write(kCurrentCapacity, reply);

    const uint8_t listLength = reply.U8(kListLengthAt);
    report.Print("== Format list (total entry = %d) ==", listLength / kEntrySize);
    // The list length also covers the current capacity, which is already printed, so the first 8
    // bytes are skipped. A length of 24 gives a total of 3 entries in the heading and 2 formats
    // below it.
    for (const ByteView format : reply.Sub(kListAt, listLength).Sub(kEntrySize).Records(kEntrySize))
        report.Deeper().Write(kFormat, format);
}

} // namespace tessaly
