/*
 * Turns a MODE SENSE reply into log lines. ReportModePages writes the reply header, a block
 * descriptor if its length is a known one, and the medium type as a tape or a disc would mean it,
 * then steps through the pages. ReportPage looks a page up in kPages by its code and applies the
 * rows found there. Offsets in the page rows count from the start of the page, including its
 * two-byte header, while those in kReplyHeader and kTapeHeader count from the start of the reply.
 * Nothing is stored between calls.
 */
#include "device/dumps/reply_lines.h"

#include "device/mmc/mode_pages.h"
#include "device/mmc/write_page.h"

namespace tessaly {
namespace {

using namespace rows;

// These offsets fit the eight-byte header of the ten-byte MODE SENSE, where both lengths are 16
// bits wide.
constexpr Row kReplyHeader[] = {
    Line("Mode Pages buffer length: %d", Bytes(0, 1)),
    Line("Block descriptor length: %d", Bytes(6, 7)),
};

// The short and the long descriptor hold the same three values at different places and widths, so
// the length in the reply header decides which table applies. Here the block count and the block
// length have three bytes each; a length of 00 08 00 is 2048.
constexpr size_t kShortDescriptorSize = 8;
constexpr Row kShortDescriptor[] = {
    Line("Total Block number: %d blocks", Bytes(1, 3)),
    Line("Density code: 0x%x", Byte(0)),
    Line("Block length: %d bytes", Bytes(5, 7)),
};

// The long form widens the block count to eight bytes and the block length to four, with the
// density code between them at byte 8.
constexpr size_t kLongDescriptorSize = 16;
constexpr Row kLongDescriptor[] = {
    Line("Total Block number: %d blocks", Bytes(0, 7)),
    Line("Density code: 0x%x", Byte(8)),
    Line("Block length: %d bytes", Bytes(12, 15)),
};

// Names for the medium type in byte 2 of the reply header. For CDs the high digit tells the kind,
// 0 for CD-ROM, 1 for CD-R and 2 for CD-RW, and the low digit the size and content: 1 to 4 are
// 120mm and 5 to 8 are 80mm. So 0x26 is an 80mm CD-RW with audio. The 0x7x values describe the
// door or a fault and not a medium.
constexpr Name kDiscTypes[] = {
    {0x00, "Door closed, medium type unknown"},
    {0x01, "Door closed, 120mm CD-ROM data only"},
    {0x02, "Door closed, 120mm CD-DA data only"},
    {0x03, "Door closed, 120mm CD-ROM audio and data combined"},
    {0x04, "Door closed, 120mm CD-ROM multi-session disc"},
    {0x05, "Door closed, 80mm CD-ROM data only"},
    {0x06, "Door closed, 80mm CD-DA data only"},
    {0x07, "Door closed, 80mm CD-ROM audio and data combined"},
    {0x08, "Door closed, 80mm CD-ROM multi-session disc"},
    {0x10, "Door closed, medium type (CD-R) unknown"},
    {0x11, "Door closed, 120mm CD-ROM (CD-R) data only"},
    {0x12, "Door closed, 120mm CD-DA (CD-R) data only"},
    {0x13, "Door closed, 120mm CD-ROM (CD-R) audio and data combined"},
    {0x14, "Door closed, 120mm CD-ROM (CD-R) multi-session disc"},
    {0x15, "Door closed, 80mm CD-ROM (CD-R) data only"},
    {0x16, "Door closed, 80mm CD-DA (CD-R) data only"},
    {0x17, "Door closed, 80mm CD-ROM (CD-R) audio and data combined"},
    {0x18, "Door closed, 80mm CD-ROM (CD-R) multi-session disc"},
    {0x20, "Door closed, medium type (CD-RW) unknown"},
    {0x21, "Door closed, 120mm CD-ROM (CD-RW) data only"},
    {0x22, "Door closed, 120mm CD-DA (CD-RW) data only"},
    {0x23, "Door closed, 120mm CD-ROM (CD-RW) audio and data combined"},
    {0x24, "Door closed, 120mm CD-ROM (CD-RW) multi-session disc"},
    {0x25, "Door closed, 80mm CD-ROM (CD-RW) data only"},
    {0x26, "Door closed, 80mm CD-DA (CD-RW) data only"},
    {0x27, "Door closed, 80mm CD-ROM (CD-RW) audio and data combined"},
    {0x28, "Door closed, 80mm CD-ROM (CD-RW) multi-session disc"},
    {0x30, "Door closed, Media type (Hybrid Disc: ROM, R, RW) unknown"},
    {0x31, "Door closed, 120mm (Hybrid Disc: ROM, R, RW)"},
    {0x35, "Door closed, 80mm (Hybrid Disc: ROM, R, RW)"},
    {0x40, "Door closed, medium type (DVD-ROM) unknown"},
    {0x41, "Door closed, 120mm DVD-ROM single layer"},
    {0x42, "Door closed, 120mm DVD-ROM dual layer parallel track path"},
    {0x43, "Door closed, 120mm DVD-ROM dual layer opposite track path"},
    {0x45, "Door closed, 80mm DVD-ROM single layer"},
    {0x46, "Door closed, 80mm DVD-ROM dual layer parallel track path"},
    {0x47, "Door closed, 80mm DVD-ROM dual layer opposite track path"},
    {0x70, "Door closed, no disc present"},
    {0x71, "Door open"},
    {0x72, "Door closed, medium format error"},
    {kOther, "Media type: Reserved"},
};

constexpr Name kTapeTypes[] = {
    {0x00, "Media type for SCC = Unknown or not present"},
    {0x81, "Media type for SCC = Cleaning tape"},
    {0x82, "Media type for SCC = CompacTape or CompacTape II"},
    {0x83, "Media type for SCC = CompacTape III"},
    {0x84, "Media type for SCC = CompacTape IIIxt"},
};
constexpr Name kTapeProtection[] = {{0, "Writable"}, {1, "Write protected"}};
// Replaces the disc type line for tapes, where byte 2 has other meanings and byte 3 is split up:
// bit 7 for protection, bits 6 to 4 for the buffer mode and bits 3 to 0 for the speed. A byte 3 of
// 0x90 reads as write protected, buffer mode 1 and speed 0.
constexpr Row kTapeHeader[] = {
    Line("============ Sequential access device ======"),
    OneOf(Byte(2), kTapeTypes),
    Line("Speed for SCC = %d", Bits(3, 3, 0)),
    Line("Buffer mode for SCC = %d", Bits(3, 6, 4)),
    Named("Write protected for SCC = %s", Bit(3, 7), kTapeProtection),
};

constexpr Name kWriteTypes[] = {
    {0, "Write Type Field: Packet/Incremental"}, {1, "Write Type Field: Track-at-Once"},
    {2, "Write Type Field: Session-at-Once"},    {3, "Write Type Field: Raw"},
    {kOther, "Write Type Field: Reserved"},
};
// The field has two bits, so these four rows cover it and no kOther is needed.
constexpr Name kMultiSession[] = {
    {0, "Multi-session: No B0 pointer, Next session is not allowed"},
    {1, "Multi-session: Next session is not allowed."},
    {2, "Reserved"},
    {3, "Next session allowed. B0 pointer = next possible program area."},
};
constexpr Name kSessionFormats[] = {
    {0x00, "Session format codes: CD-DA or CD-ROM or other data disc"},
    {0x10, "Session format codes: CD-I disc"},
    {0x20, "Session format codes: CD-ROM XA disc, DDCD disc"},
    {kOther, "Session format codes: reserved"},
};

// A function and not a OneOf row, because the names come from DescribeBlockType, which the feature
// list uses as well. Read gives an optional, and without a value no line is written.
void NameBlockType(const Report& report, ByteView page) {
    if (const std::optional<int64_t> type = Bits(4, 3, 0).Read(page))
        report.Write(DescribeBlockType(static_cast<uint8_t>(*type)));
}

// Some values count only while a flag is set, so the link size hangs on bit 5 of byte 2 and the
// packet size on bit 5 of byte 3. A byte 2 of 0x61 gives the under-run line, the link size and,
// from its low four bits, Track-at-Once. The paired If and Unless on the copy bit make sure that
// one of the two lines appears.
constexpr Row kWriteParameters[] = {
    If(Bit(2, 6), "Buffer under-run free supported"),
    If(Bit(2, 5), "Link size = %d", Byte(5)),
    If(Bit(2, 4),
       "Support Test-Write: CD-R/RW(Track-at-Once/Session-at-Once), DVD-R(Incremental/Disc-at-Once)"),
    OneOf(Bits(2, 3, 0), kWriteTypes),
    OneOf(Bits(3, 7, 6), kMultiSession),
    If(Bit(3, 5), "Fixed packet writing, packet size = %d", Bytes(10, 13)),
    If(Bit(3, 4), "Copy bit is on"),
    Unless(Bit(3, 4), "Copy bit is off"),
    Line("Track mode = %d", Bits(3, 3, 0)),
    Call(NameBlockType),
    Line("Initiator application code: %d", Bits(7, 5, 0)),
    OneOf(Byte(8), kSessionFormats),
};

// The labels are written as bare field names. Byte 3 holds both dde, its top bit, and red, the two
// bits below it.
constexpr Row kTapeCompression[] = {
    Line("dde = %d", Bit(3, 7)),
    Line("red = %d", Bits(3, 6, 5)),
    Line("compression_algorithm = %d", Bytes(4, 7)),
    Line("decompression_algorithm = %d", Bytes(8, 11)),
};

// Bytes 8 and 10 are packed flags taken apart bit by bit; two fields in them are wider, rbo with
// two bits and eod_defined with three. A byte 10 of 0x70 gives eeg = 1 and eod_defined = 3. The
// lines follow the page except for the last one, whose bytes 11 to 13 come before those of the
// four lines above it.
constexpr Row kTapeConfiguration[] = {
    Line("activeformat = %d", Bits(2, 4, 0)),
    Line("caf = %d", Bit(2, 5)),
    Line("activepartition = %d", Byte(3)),
    Line("writebufferfullratio = %d", Byte(4)),
    Line("readbufferemptyratio = %d", Byte(5)),
    Line("writedelaytime = %d", Bytes(6, 7)),
    Line("rew = %d", Bit(8, 0)),
    Line("rbo = %d", Bits(8, 2, 1)),
    Line("socf = %d", Bit(8, 3)),
    Line("avc = %d", Bit(8, 4)),
    Line("rsmk = %d", Bit(8, 5)),
    Line("bis = %d", Bit(8, 6)),
    Line("dbr = %d", Bit(8, 7)),
    Line("gapsize = %d", Byte(9)),
    Line("bam = %d", Bit(10, 0)),
    Line("baml = %d", Bit(10, 1)),
    Line("swp = %d", Bit(10, 2)),
    Line("sew = %d", Bit(10, 3)),
    Line("eeg = %d", Bit(10, 4)),
    Line("eod_defined = %d", Bits(10, 7, 5)),
    Line("selectdatacompressionalgorithm = %d", Byte(14)),
    Line("prmwp = %d", Bit(15, 0)),
    Line("perswp = %d", Bit(15, 1)),
    Line("asocwp = %d", Bit(15, 2)),
    Line("buffersize_at_earlywarning = %d", Bytes(11, 13)),
};

// Each timer is written only if its own enable bit in byte 3 is set, so a page with both bits
// clear adds no lines.
constexpr Row kPowerCondition[] = {
    If(Bit(3, 1), "Idle timer: %dms", Bytes(4, 7)),
    If(Bit(3, 0), "Standby timer: %dms", Bytes(8, 11)),
};

// One flag governs the whole line, which takes two 16-bit numbers in the order of its two
// conversions.
constexpr Row kTimeOut[] = {If(Bit(4, 2), "Timeout is enabled: %dsec, %dsec", Bytes(6, 7), Bytes(8, 9))};

// The field has three bits; 3, 6 and 7 have no row of their own and come out as "Reserved".
constexpr Name kLoadingMechanisms[] = {
    {0, "Caddy type loading mechanism"},       {1, "Tray type loading mechanism"},
    {2, "Popup type loading mechanism"},       {4, "Changer with individual changable disc"},
    {5, "Changer using a magazine mechansim"}, {kOther, "Reserved"},
};
constexpr Name kSelectedRotations[] = {
    {0, "Current Rotation control selected: CLV"},
    {1, "Current Rotation control selected: CAV (pure)/ High-Speed CD-R/CD-RW"},
    {kOther, "Current Rotation control selected: reserved"},
};
// Short names that are set into the speed lines of ListWriteSpeeds, whereas kSelectedRotations
// holds complete lines.
constexpr Name kSpeedRotations[] = {{0, "CLV"}, {1, "CAV (pure)"}, {kOther, "unknown"}};

// Lists the write speed descriptors at the end of the capabilities page. Each has four bytes, with
// the rotation control in the low bits of byte 1 and the speed in bytes 2 and 3: 00 00 1B 90 is
// CLV at 7056.
void ListWriteSpeeds(const Report& report, ByteView page) {
    constexpr size_t kCountAt = 30, kSpeedsAt = 32, kSpeedSize = 4;
    // The page may end before the list, as older drives send a shorter one. The test needs at
    // least one byte past offset 32, so a page of exactly 32 bytes also counts as having no list,
    // and the count at byte 30 is not read then.
    if (page.Size() <= kSpeedsAt)
        return report.Write("Do not support speed list");
    const uint16_t count = page.Be16(kCountAt);
    report.Print("Write speed descriptor number: %d", count);
    int index = 0;
    // The view is limited to the stated count, so that bytes behind the list are not read as
    // speeds. A count of 3 covers bytes 32 to 43.
    for (const ByteView speed : page.Sub(kSpeedsAt, count * kSpeedSize).Records(kSpeedSize))
        report.Deeper().Print("Speed[%d]: {%s} ->  %d kbtes/sec", index++,
                              NameOf(kSpeedRotations, speed.Bits(1, 0, 3)), speed.Be16(2));
}

// Mostly one line for each flag set, so a missing line means that the drive does not claim the
// ability. The lock state is written either way, through If and Unless on the same bit. The
// CSS/CPPM row compares the whole 16-bit value with 1 and does not test a bit. ListWriteSpeeds
// comes last, since its list has no fixed length.
constexpr Row kCapabilities[] = {
    If(Bit(2, 5), "Read DVD-RAM"),
    If(Bit(2, 4), "Read DVD-R"),
    If(Bit(2, 3), "Read DVD-ROM"),
    If(Bit(2, 2), "Read fixed packet tracks on CD-R/RW where addressing type is Method2"),
    If(Bit(2, 1), "Read CD-RW"),
    If(Bit(2, 0), "Read CD-R"),
    If(Bit(3, 5), "Write DVD-RAM"),
    If(Bit(3, 4), "Write DVD-R"),
    If(Bit(3, 2), "Support Test-Write"),
    If(Bit(3, 1), "Write CD-RW"),
    If(Bit(3, 0), "Write CD-R"),
    If(Bit(4, 7), "Support Buffer under-run free for CD-R/RW"),
    If(Bit(4, 6), "Support reading multi-session CD discs"),
    If(Bit(4, 5), "Support reading CD sectors in Mode 2 Form 1"),
    If(Bit(4, 4), "Support reading CD sectors in Mode 2 Form 2"),
    If(Bit(4, 3), "Support digital output (IEC958) on Port 1"),
    If(Bit(4, 2), "Support digital output (IEC958) on Port 2"),
    If(Bit(4, 1),
       "Support delivering a composite Audio and Video data stream from an independent digital port"),
    If(Bit(4, 0), "Support analog Audio Play"),
    If(Bit(5, 7), "Support reading Bar Code of a disc"),
    If(Bit(5, 6), "Support reading UPC (Media catalog number(aka Uniform Product Code))"),
    If(Bit(5, 5), "Support reading Standard Recording Code Information"),
    If(Bit(5, 4), "Support reading C2 Error Pointers and C2 Block Error flags"),
    If(Bit(5, 3), "Support reading reading R-W sub-channel via the READ CD command"),
    If(Bit(5, 2), "Support reading R-W sub-channel via READ CD command"),
    If(Bit(5, 1), "Support CD-DA Stream is accurate"),
    If(Bit(5, 0), "Support reading CD Audio sector via READ CD command"),
    OneOf(Bits(6, 7, 5), kLoadingMechanisms),
    If(Bit(6, 0), "Support LOCK logical unit"),
    If(Bit(6, 1), "In locked state now"),
    Unless(Bit(6, 1), "In UN-locked state now"),
    If(Bit(6, 3), "Support EJECT via START STOP UNIT command"),
    If(Bit(7, 0), "Support seperate CD Audio volume level"),
    If(Bit(7, 1), "Support seperate CD Audio channel mute"),
    If(Bit(7, 5), "Support Reading R-W sub-channel in Lead-in"),
    Line("Buffer size supported: %dKBytes", Bytes(12, 13)),
    Line("Current read speed (obsolete): %dKBps", Bytes(14, 15)),
    Line("Maximum write speed (obsolete): %dkBps", Bytes(18, 19)),
    Line("Current write speed (obsolete): %dkBps", Bytes(20, 21)),
    When(Bytes(22, 23), 1, "DVD CSS/CPPM implemented"),
    OneOf(Bits(27, 1, 0), kSelectedRotations),
    Line("Current write speed : %dkBps", Bytes(28, 29)),
    Call(ListWriteSpeeds),
};

// Bit 0 of byte 2 tells whether the drive has the function and bit 0 of byte 3 whether it is
// switched on. The second is reported whatever the first says.
constexpr Row kJustLink[] = {
    If(Bit(2, 0), "Support buffer-under run free (Ricoh, Just-Link)"),
    If(Bit(3, 0), "Buffer-under run free (Ricoh, Just-Link) is enabled"),
    Unless(Bit(3, 0), "Buffer-under run free (Ricoh, Just-Link) is dis-abled"),
    Line("Link Counter = %d", Bytes(5, 6)),
};

// An entry without rows writes only its title, which still tells the page apart from an
// unrecognized one. Page 0x30 has no title because its rows name the function themselves.
constexpr Topic kPages[] = {
    {0x01, "Read/Write Error Recovery parameters Mode page"},
    {0x05, "Write parameters Mode page", kWriteParameters},
    {0x08, "Caching Parameters"},
    {0x09, "Peripheral device Parameters"},
    {0x0D, "CD device parameters page"},
    {0x0E, "CD Audio control page"},
    {0x0F, "Sequential access device compression mode page", kTapeCompression},
    {0x10, "Sequential access device configuration mode page", kTapeConfiguration},
    {0x1A, "Power condition page", kPowerCondition},
    {0x1C, "Fault/Failure reporting control page"},
    {0x1D, "Time-out and protect page", kTimeOut},
    {0x2A, "CD/DVD capabilities and Mechanical status page", kCapabilities},
    {0x2C, "MRW Mode page"},
    {0x30, nullptr, kJustLink},
};

/// SPC gives a sub-page a longer header and fields of its own. Some drives list them unasked.
bool IsSubPage(ByteView page) {
    return page.Bit(0, 6);
}

void ReportPage(const Report& report, ByteView page) {
    // Byte 0 also carries the savable flag in bit 7 and the sub-page flag in bit 6, so the code
    // has to be masked out: 0xAA is page 0x2A, savable.
    const uint8_t code = page.Bits(0, 0, 6);
    report.Separator();
    report.Print("Mode Page #0x%x", code);
    report.Print("Parameter savable: %s", page.Bit(0, 7) ? "true" : "false");
    // A sub-page is kept away from the table even if its code is listed, because the rows would
    // read its different layout at the wrong offsets. It ends in the unrecognized line, like an
    // unknown code.
    const Topic* topic = IsSubPage(page) ? nullptr : FindTopic(kPages, code);
    if (!topic)
        return report.Print("Unrecognized (un-parsed) Mode Page: 0x%x", code);
    if (topic->title)
        report.Write(topic->title);
    report.Deeper().Write(topic->rows, page);
}

} // namespace

// `isTape` affects only the meaning of header bytes 2 and 3; the pages of either kind of device
// are looked up in the same table.
void ReportModePages(const Report& report, ByteView reply, bool isTape) {
    constexpr size_t kDescriptorLengthAt = 6, kPageHeaderSize = 2, kSubPageHeaderSize = 4;
    const size_t descriptorSize = reply.Be16(kDescriptorLengthAt);
    // The body begins behind the mode header and is cut at the length that the reply states. It
    // starts with the block descriptors, if there are any, and the pages follow.
    const ByteView body = StatedPart(reply).Sub(kModeHeaderSize);
    report.Write(kReplyHeader, reply);
    // With any other length, 0 included, no descriptor lines are written. The page walk below
    // skips descriptorSize bytes in either case, so it still starts at the first page.
    if (descriptorSize == kShortDescriptorSize)
        report.Write(kShortDescriptor, body);
    if (descriptorSize == kLongDescriptorSize)
        report.Write(kLongDescriptor, body);
    if (isTape)
        report.Write(kTapeHeader, reply);
    else
        report.Write(OneOf(Byte(2), kDiscTypes), reply);

    report.Separator();
    // Ends when fewer than two bytes are left. The step is at least a page header, so a stated
    // length of 0 still makes progress.
    for (ByteView rest = body.Sub(descriptorSize); rest.Has(0, kPageHeaderSize);) {
        // The length field leaves out the header, and its place and width depend on the kind of
        // page. A page starting 05 32 takes 2 + 50 = 52 bytes; a sub-page with 00 1C in bytes 2
        // and 3 takes 4 + 28 = 32. Taking one kind for the other would put the walk out of step
        // for the pages behind it.
        const size_t size =
            IsSubPage(rest) ? kSubPageHeaderSize + rest.Be16(2) : kPageHeaderSize + rest.U8(1);
        ReportPage(report, rest.Sub(0, size));
        rest = rest.Sub(size);
    }
}

} // namespace tessaly
