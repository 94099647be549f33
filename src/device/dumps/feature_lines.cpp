/*
 * Turns a GET CONFIGURATION reply into log lines, mostly by constant tables. ReportFeatures writes
 * the reply header and cuts the rest into feature descriptors; ReportFeature writes the header of
 * one descriptor, looks its code up in kFeatures and applies the rows found there. Offsets in
 * those rows count from the start of the descriptor, so byte 4 is the first one behind its
 * four-byte header. What a row cannot express, such as a list of varying length, is done by a
 * function wrapped in Call. No state is kept between calls.
 */
#include "device/dumps/reply_lines.h"

#include "device/mmc/configuration.h"
#include "device/mmc/write_page.h"

namespace tessaly {
namespace {

using namespace rows;

// The profile numbers of MMC. kOther answers for numbers that are not listed: 0x23, for example,
// becomes "Reserved".
constexpr Name kProfiles[] = {
    {0x01, "Non-Removable disk"},
    {0x02, "Removable disk"},
    {0x03, "MO Erasable"},
    {0x04, "MO Write Once"},
    {0x05, "AS-MO"},
    {0x08, "CD-ROM"},
    {0x09, "CD-R"},
    {0x0A, "CD-RW"},
    {0x10, "DVD-ROM"},
    {0x11, "DVD-R Sequential recording (Write DVD using sequential recording"},
    {0x12, "DVD-RAM"},
    {0x13, "DVD-RW Restricted Overwrite"},
    {0x15, "DVD-R Dual Layer Sequential Recording"},
    {0x16, "DVD-R Dual Layer Layer Jump Recording"},
    {0x1A, "DVD+RW"},
    {0x1B, "DVD+R"},
    {0x20, "DDCD-ROM"},
    {0x21, "DDCD-R"},
    {0x22, "DDCD-RW"},
    {0xFFFF, "Logical unit not conforming to a standard profile"},
    {kOther, "Reserved"},
};

// Writes the profiles as two parallel lines, one of numbers and one of names, with the current
// ones in brackets. Each record has four bytes: the number in bytes 0 and 1 and the current flag
// in bit 0 of byte 2. The record 00 0A 01 00 adds "[0xa], " to the first line and "[CD-RW], " to
// the second. Other entries get spaces in place of brackets.
void ListProfiles(const Report& report, ByteView feature) {
    constexpr size_t kProfileSize = 4;
    std::string numbers = "Profile list: ";
    std::string names;
    for (const ByteView profile : feature.Sub(FeatureDescriptor::kHeaderSize).Records(kProfileSize)) {
        const bool current = profile.Bit(2, 0);
        const char open = current ? '[' : ' ';
        const char close = current ? ']' : ' ';
        numbers += Format("%c0x%x%c, ", open, profile.Be16(0), close);
        names += Format("%c%s%c, ", open, DescribeProfile(profile.Be16(0)), close);
    }
    report.Write(numbers);
    report.Write(names);
}

// Writes one line for each bit set in a 16-bit mask, where bit n stands for block type n, from the
// highest down: 0x8100 gives types 15 and 8. The offset is a template argument because Call takes
// a function of just a report and a view, and the mask lies at byte 4 in one feature and at byte 6
// in another.
template <size_t MaskAt>
void ListBlockTypes(const Report& report, ByteView feature) {
    for (int type = 15; type >= 0; --type) {
        // The shift binds tighter than the &, so this tests a single bit of the mask.
        if (feature.Be16(MaskAt) >> type & 1)
            report.Write(DescribeBlockType(static_cast<uint8_t>(type)));
    }
}

// Shows the first 12 bytes behind the descriptor header as hex numbers and not as text, so an "A"
// appears as 0x41 and unprintable bytes do no harm.
void ListSerialNumber(const Report& report, ByteView feature) {
    constexpr size_t kShownBytes = 12;
    std::string line;
    for (const uint8_t byte : feature.Sub(FeatureDescriptor::kHeaderSize, kShownBytes).Span())
        line += Format("0x%x ", byte);
    report.Write(line);
}

// The text is shared but the flag is not: it is bit 0 of byte 6 in feature 0x21 and bit 6 of byte
// 4 in 0x2D, 0x2E and 0x2F.
constexpr const char* kUnderrunFree = "Support zero lose linking [Buffer under-run free]";
// A whole row can be shared where the bit sits in the same place, here in features 0x2D, 0x2E and
// 0x2F.
constexpr Row kTestWrite = If(Bit(4, 2), "Support Test-Write");
constexpr Row kUserSubCode = If(Bit(4, 0), "Support writing R-W sub code with user supplied data");

constexpr Row kProfileList[] = {Call(ListProfiles)};
// Serves both 0x10 and 0x25, which have the block length in the same four bytes.
constexpr Row kBlockSize[] = {Line("Bytes per logical block: %d", Bytes(4, 7))};
constexpr Row kRandomWritable[] = {
    Line("Last Logical Block address: %d", Bytes(4, 7)),
    Line("Bytes per logical block: %d", Bytes(8, 11)),
};
constexpr Row kIncremental[] = {If(Bit(6, 0), kUnderrunFree), Call(ListBlockTypes<4>)};
constexpr Row kDvdPlusRw[] = {
    If(Bit(4, 0), "Support Background formatting DVD+RW and write formatted DVD+RW"),
    If(Bit(5, 1), "Support both forms of backgrounf format stop"),
    If(Bit(5, 0), "Support both forms of read compability stop"),
};
constexpr Row kDvdPlusR[] = {If(Bit(4, 0), "Support DVD+R writing")};
constexpr Row kRigidOverwrite[] = {
    If(Bit(4, 1), "Support write to an intermediate session and quick formatting"),
    If(Bit(4, 0), "Support Blank command type 0x0 and 0x1"),
};
constexpr Row kTrackAtOnce[] = {
    If(Bit(4, 6), kUnderrunFree),
    If(Bit(4, 4), "Support writing R-W sub code in the Raw mode"),
    If(Bit(4, 3), "Support writing R-W sub code in the Packed mode"),
    kTestWrite,
    If(Bit(4, 1), "Support Overwrite a Track-At-Once track with another"),
    kUserSubCode,
    Call(ListBlockTypes<6>),
};
// The cue sheet length takes three bytes, most significant first: 00 0C 00 is 3072.
constexpr Row kMastering[] = {
    If(Bit(4, 6), kUnderrunFree),
    If(Bit(4, 5), "Support Session at once"),
    If(Bit(4, 4), "Support recording multi-session in raw mode"),
    If(Bit(4, 3), "Support recording using raw write type"),
    kTestWrite,
    If(Bit(4, 1), "Support Overwrite previous recorded data"),
    kUserSubCode,
    Line("Maximum Cue Sheet length: %d", Bytes(5, 7)),
};
constexpr Row kDvdRWrite[] = {
    If(Bit(4, 6), kUnderrunFree),
    kTestWrite,
    If(Bit(4, 1), "Support erase/write DVD-RW, Blank(0x0, 0x1)"),
    If(Bit(4, 3), "Support to write DVD-R DL"),
};
constexpr Row kSerialNumber[] = {Call(ListSerialNumber)};

// An entry without rows writes its title alone. A null title writes none: 0x2B goes straight to
// its row, and 0x29 adds nothing below the descriptor header. Keeping 0x29 in the table still
// matters, since a code that is missing here is reported as unrecognized.
constexpr Topic kFeatures[] = {
    {0x00, "Feature 0x0, Profile list", kProfileList},
    {0x01, "Feature 0x1, Core Feature set commands"},
    {0x02, "Feature 0x2, Morphing Feature"},
    {0x03, "Feature 0x3, Removable Medium Feature"},
    {0x04, "Feature 0x4, Write Protect Feature"},
    {0x10, "Feature 0x10, Random readable Feature", kBlockSize},
    {0x1D, "Feature 0x1D, Multi-Read Feature"},
    {0x1E, "Feature 0x1E, CD Read Feature"},
    {0x1F, "Feature 0x1F, DVD Read Feature"},
    {0x20, "Feature 0x20, Random writable Feature", kRandomWritable},
    {0x21, "Feature 0x21, Incremental streaming writable Feature", kIncremental},
    {0x22, "Feature 0x22, Sector Erase Feature"},
    {0x23, "Feature 0x23, Formatable Feature"},
    {0x24, "Feature 0x24, Hardware Defect management Feature"},
    {0x25, "Feature 0x25, Write Once Feature", kBlockSize},
    {0x26, "Feature 0x26, Restricted Overwrite Feature"},
    {0x27, "Feature 0x27, CD-RW CAV Write Feature"},
    {0x28, "Feature 0x28, MRW Feature"},
    {0x29, nullptr},
    {0x2A, "Feature 0x2A, DVD+RW Feature", kDvdPlusRw},
    {0x2B, nullptr, kDvdPlusR},
    {0x2C, "Feature 0x2C, Rigid Restricted Overwrite Feature", kRigidOverwrite},
    {0x2D, "Feature 0x2D, CD Track at Once Feature", kTrackAtOnce},
    {0x2E, "Feature 0x2E, CD Mastering (Session at Once / Raw) Feature", kMastering},
    {0x2F, "Feature 0x2F, DVD -R/-RW Write Feature (Disc at once)", kDvdRWrite},
    {0x30, "Feature 0x30, Double Density CD read Feature"},
    {0x31, "Feature 0x31, Double Density CD write Feature"},
    {0x32, "Feature 0x32, Double Density CD-RW write Feature"},
    {0x33, "Feature 0x33, DVD-R DL Layer Jump Recording"},
    {0x100, "Feature 0x100, Power management Feature"},
    {0x101, "Feature 0x101, S.M.A.R.T. Feature"},
    {0x102, "Feature 0x102, Embedded changer Feature"},
    {0x103, "Feature 0x103, CD Audio external (analog) play Feature"},
    {0x104, "Feature 0x104, MicroCode Upgrade Feature"},
    {0x105, "Feature 0x105, Time out Feature"},
    {0x106, "Feature 0x106, DVD CSS/CPPM Feature"},
    {0x107, "Feature 0x107, Read-time streaming"},
    {0x108, "Feature 0x108, Logical Unit serial number", kSerialNumber},
    {0x10A, "Feature 0x10A, Disc control block"},
    {0x10B, "Feature 0x10B, DVD CPRM"},
    {0x10C, "Feature 0x10C, Firmware information"},
    {0x110, "Feature 0x110, VCPS"},
};

// Offsets here count from the start of the whole reply. The profile is written in decimal, so
// CD-RW, 0x0A, shows as 10.
constexpr Row kReplyHeader[] = {
    Line("Feature buffer length: %d", Bytes(0, 3)),
    Line("Current profile: %d", Bytes(6, 7)),
};
// Byte 2 packs the version into bits 5 to 2, with the persistent flag in bit 1 and the current
// flag in bit 0. A value of 0x0B therefore means version 2, persistent and current.
constexpr Row kFeatureHeader[] = {
    Line("Feature #0x%x", Bytes(0, 1)),
    Line("Version %d", Bits(2, 5, 2)),
    If(Bit(2, 1), "[Persistent]"),
    If(Bit(2, 0), "[Current]"),
};

// The header lines are written for unknown features too, so their code, version and flags still
// reach the log.
void ReportFeature(const Report& report, ByteView feature) {
    report.Separator();
    report.Write(kFeatureHeader, feature);
    const Report details = report.Deeper();
    const Topic* topic = FindTopic(kFeatures, feature.Be16(0));
    if (!topic)
        return details.Print("Unrecognized feature: 0x%x", feature.Be16(0));
    if (topic->title)
        details.Write(topic->title);
    details.Write(topic->rows, feature);
}

} // namespace

const char* DescribeProfile(uint16_t profile) {
    return NameOf(kProfiles, profile);
}

void ReportFeatures(const Report& report, ByteView reply) {
    constexpr size_t kFeaturesAt = 8;
    report.Write(kReplyHeader, reply);
    // The reply is first cut to the length in its leading four-byte field, so that buffer bytes
    // past the stated end are not taken for features. The descriptors start behind the eight-byte
    // header.
    ByteView rest = StatedPart(reply, sizeof(uint32_t)).Sub(kFeaturesAt);
    // Stops when less than a descriptor header is left. Each step is at least the header long, so
    // an additional length of 0 cannot stall the loop; a length of 8 moves it on by 12 bytes.
    while (rest.Has(0, FeatureDescriptor::kHeaderSize)) {
        const size_t size = FeatureDescriptor::kHeaderSize + FeatureDescriptor{rest}.AdditionalLength();
        ReportFeature(report, rest.Sub(0, size));
        rest = rest.Sub(size);
    }
    report.Separator();
}

} // namespace tessaly
