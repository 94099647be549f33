/*
 * Maps a drive's decoded replies, and some raw ones, to the bits that describe a disc. The
 * conversions look at one answer each and return only its bits, none for an unknown value, so a
 * caller can OR the results in any order. Such a sum may name several kinds at once, which
 * `KeepExactKind` resolves afterwards. The BD disc information is the exception: it changes the
 * caller's words in place, because its effect depends on a BD-ROM bit that is already there.
 */
#include "device/disc_words.h"

namespace tessaly {
namespace {

// In the tables a plain value in the inner braces fills `info`, while bits of the other word need
// `.ex`.
template <class Key>
struct Row {
    Key key;
    DiscWords words;
};

// Type 0x00 does not prove a pressed disc, since recordable CDs report it too; a more exact answer
// has to correct it.
constexpr Row<uint8_t> kDiscTypes[] = {
    {0x00, {DISCINFO_CDROM}},
    {0x10, {DISCINFO_CDI}},
    {0x20, {DISCINFO_CDXA}},
};

// A DVD-RW, book type 3, finds no row here; the profile tells its two recording modes apart.
constexpr Row<uint8_t> kBookTypes[] = {
    {0, {DISCINFO_DVDROM}},
    {1, {DISCINFO_DVDRAM}},
    {2, {DISCINFO_DVDR}},
    {4, {.ex = DISCEXINFO_HDDVDROM}},
    {5, {.ex = DISCEXINFO_HDDVDRAM}},
    {6, {.ex = DISCEXINFO_HDDVDR}},
    {7, {.ex = DISCEXINFO_HDDVDRW}},
    {9, {DISCINFO_DVDPLUSRW}},
    {10, {DISCINFO_DVDPLUSR}},
    {14, {DISCINFO_DVDPLUSR | DISCINFO_DUALLAYER}},
};

// A single layer has no row and so sets no bit.
constexpr Row<uint8_t> kBdLayerCounts[] = {
    {2, {DISCINFO_DUALLAYER}},
    {3, {.ex = DISCEXINFO_BD_THREE_LAYERS}},
    {4, {.ex = DISCEXINFO_BD_FOUR_LAYERS}},
};

constexpr Row<Profile> kProfiles[] = {
    {Profile::CdRom, {DISCINFO_CDROM}},
    {Profile::CdR, {DISCINFO_CDR}},
    {Profile::CdRw, {DISCINFO_CDRW}},
    {Profile::DvdRom, {DISCINFO_DVDROM}},
    {Profile::DvdR, {DISCINFO_DVDR}},
    {Profile::DvdRam, {DISCINFO_DVDRAM}},
    {Profile::DvdRwRestrictedOverwrite, {DISCINFO_DVDDASHRW_RESTRICTED_OVERWRITE}},
    {Profile::DvdRwSequential, {DISCINFO_DVDDASHRW_SEQUENTIAL_WRITE}},
    {Profile::DvdRDualLayer, {DISCINFO_DVDR | DISCINFO_DUALLAYER}},
    {Profile::DvdRLayerJump, {DISCINFO_LAYERJUMP | DISCINFO_DUALLAYER}},
    {Profile::DvdRwDualLayer, {DISCINFO_DVDDASHRW_RESTRICTED_OVERWRITE | DISCINFO_DUALLAYER}},
    {Profile::DvdPlusRw, {DISCINFO_DVDPLUSRW}},
    {Profile::DvdPlusR, {DISCINFO_DVDPLUSR}},
    {Profile::DvdPlusRwDualLayer, {DISCINFO_DVDPLUSRW | DISCINFO_DUALLAYER}},
    {Profile::DvdPlusRDualLayer, {DISCINFO_DVDPLUSR | DISCINFO_DUALLAYER}},
    {Profile::BdRom, {.ex = DISCEXINFO_BDROM}},
    {Profile::BdRSequential, {.ex = DISCEXINFO_BDR}},
    {Profile::BdRRandom, {.ex = DISCEXINFO_BDR}},
    {Profile::BdRe, {.ex = DISCEXINFO_BDRE}},
    {Profile::HdDvdRom, {.ex = DISCEXINFO_HDDVDROM}},
    {Profile::HdDvdR, {.ex = DISCEXINFO_HDDVDR}},
    {Profile::HdDvdRam, {.ex = DISCEXINFO_HDDVDRAM}},
    {Profile::HdDvdRw, {.ex = DISCEXINFO_HDDVDRW}},
    {Profile::HdDvdRDualLayerDraft, {.ex = DISCEXINFO_HDDVDR | DISCEXINFO_HDDVD_DUALLAYER}},
    {Profile::HdDvdRDualLayer, {.ex = DISCEXINFO_HDDVDR | DISCEXINFO_HDDVD_DUALLAYER}},
    {Profile::HdDvdRwDualLayer, {.ex = DISCEXINFO_HDDVDRW | DISCEXINFO_HDDVD_DUALLAYER}},
};

struct MediumTypes {
    uint8_t first;
    uint8_t last;
    uint32_t info;
};

// Both ends of a range are included: 0x18 is a CD-R, and 0x19 is nothing. 0x44 falls between the
// two DVD-ROM rows and gives no bits.
constexpr MediumTypes kMediumTypes[] = {
    {0x01, 0x08, DISCINFO_CDROM},
    {0x10, 0x18, DISCINFO_CDR},
    {0x1B, 0x1B, DISCINFO_DVDPLUSR},
    {0x20, 0x28, DISCINFO_CDRW},
    {0x2B, 0x2B, DISCINFO_DVDPLUSR | DISCINFO_DUALLAYER},
    {0x40, 0x43, DISCINFO_DVDROM},
    {0x45, 0x47, DISCINFO_DVDROM},
};

// Returns the first match, or empty words that change nothing when ORed into others.
template <class Key, size_t Count>
DiscWords Find(const Row<Key> (&table)[Count], Key key) {
    const auto* row = std::ranges::find(table, key, &Row<Key>::key);
    return row != std::end(table) ? row->words : DiscWords{};
}

constexpr uint32_t If(bool condition, uint32_t bits) {
    return condition ? bits : 0;
}

/// The flags that formats 0x09 and 0xC0 share.
struct Protection {
    // All three flags are in byte 4, the first one after the reply's header.
    explicit Protection(ByteView reply)
        : persistent(reply.Bit(4, 1)), cartridge(reply.Bit(4, 2)), mediaSpecific(reply.Bit(4, 3)) {}

    bool persistent;
    bool cartridge;
    bool mediaSpecific;
};

} // namespace

uint32_t DiscWords::MediaClass() const {
    // Tested first, since a BD or HD DVD may still carry DVD bits before `KeepExactKind` has run.
    // Words without any kind end up as CD.
    if (IsBd() || IsHdDvd())
        return MEDIACLASS_BLUE;
    return IsDvd() ? MEDIACLASS_DVD : MEDIACLASS_CD;
}

void DiscWords::KeepExactKind() {
    // A CD-RW with disc type 0x00 and medium type 0x20 arrives as both CD-ROM and CD-RW, and
    // leaves as CD-RW alone.
    if (info & (DISCINFO_CDRW | DISCINFO_HIGHSPEEDCDRW))
        info &= ~(DISCINFO_CDROM | DISCINFO_CDR);
    if (info & DISCINFO_CDR)
        info &= ~DISCINFO_CDROM;
    // Any recordable DVD outranks DVD-ROM. This must come before the next test, which then sees
    // the DVD-ROM bit only when nothing more exact was found.
    if (info & DISCINFO_ANY_DVD & ~DISCINFO_DVDROM)
        info &= ~(DISCINFO_DVDROM | DISCINFO_CDROM | DISCINFO_CDR);
    if (info & DISCINFO_DVDROM)
        info &= ~DISCINFO_ANY_CD;
    // Blue discs outrank every CD and DVD answer, so this comes last.
    if (IsBd() || IsHdDvd())
        info &= ~(DISCINFO_ANY_CD | DISCINFO_ANY_DVD);
}

DiscWords WordsOf(const DiscInformation& disc) {
    return {Find(kDiscTypes, disc.discType).info | If(disc.erasable, DISCINFO_ERASABLE) |
            If(disc.status == DiscStatus::Empty, DISCINFO_ISEMPTY) |
            If(disc.status == DiscStatus::Incomplete, DISCINFO_ISAPPENDABLE) |
            If(disc.lastSessionState == SessionState::Incomplete, DISCINFO_ISSESSIONAPPENDABLE)};
}

DiscWords WordsOf(const PhysicalFormat& format) {
    // `layers` counts from zero here, so 1 means two layers. The BD table above takes the plain
    // number, where 2 means two.
    return Find(kBookTypes, format.bookType) |= {If(format.layers == 1, DISCINFO_DUALLAYER)};
}

DiscWords WordsOf(const Atip& atip) {
    // `|` binds more tightly than `?:`, so the high speed bit can only come with a rewritable
    // disc.
    return {atip.rewritable ? DISCINFO_CDRW | If(atip.highSpeed, DISCINFO_HIGHSPEEDCDRW) : DISCINFO_CDR};
}

DiscWords WordsOf(Profile profile) {
    return Find(kProfiles, profile);
}

DiscWords WordsOfMediumType(uint8_t mediumType) {
    for (const MediumTypes& row : kMediumTypes) {
        if (mediumType >= row.first && mediumType <= row.last)
            return {row.info};
    }
    return {};
}

// Any of the three protections that are not the cartridge's sets the general bit. A byte 4 of 0x05
// has the one until power down and the cartridge's, and sets both bits.
DiscWords WordsOfWriteProtection(ByteView reply) {
    const Protection protection(reply);
    const bool untilPowerDown = reply.Bit(4, 0);
    return {
        If(untilPowerDown || protection.persistent || protection.mediaSpecific, DISCINFO_ISWRITEPROTECTED) |
        If(protection.cartridge, DISCINFO_IS_HW_WRITEPROTECTED)};
}

// A disc that may only be written inside its cartridge, byte 7 being 1, does not count as
// write-protected for that alone. The cartridge's flag counts only when the disc is in a cartridge
// or needs one. So a byte 4 of 0x0C with a byte 7 of 1 gives just the hardware bit, and 0x04 alone
// gives nothing.
DiscWords WordsOfRamMediumStatus(ByteView reply) {
    const Protection protection(reply);
    const bool inCartridge = reply.Bit(4, 7);
    const bool needsCartridge = protection.mediaSpecific && reply.U8(7) == 1;
    return {If(protection.persistent || (protection.mediaSpecific && !needsCartridge),
               DISCINFO_ISWRITEPROTECTED) |
            If(protection.cartridge && (inCartridge || needsCartridge), DISCINFO_IS_HW_WRITEPROTECTED)};
}

DiscWords WordsOfBdDiscDefinition(ByteView reply) {
    constexpr size_t kInnerSpareSizeAt = 44, kOuterSpareSizeAt = 52;
    // Spare blocks in either area are enough, but the sizes count only when the reply carries the
    // `DS` signature.
    const bool hasSpare = reply.Be32(kInnerSpareSizeAt) > 0 || reply.Be32(kOuterSpareSizeAt) > 0;
    return {.ex = If(reply.Matches(4, "DS") && hasSpare, DISCEXINFO_BDRE_SPARE)};
}

void ApplyBdDiscInformation(DiscWords& words, ByteView reply) {
    constexpr size_t kDiscTypeAt = 12, kLayersAt = 16;
    // The number of layers is the upper half of byte 16, so 0x20 means two.
    words |= Find(kBdLayerCounts, reply.Bits(kLayersAt, 4, 4));
    const uint32_t recordable = If(reply.Matches(kDiscTypeAt, "BDR"), DISCEXINFO_BDR) |
                                If(reply.Matches(kDiscTypeAt, "BDW"), DISCEXINFO_BDRE);
    // Only a BD-ROM bit is replaced. Words that already say BD-R or BD-RE stay, as does a BD-ROM
    // whose reply names neither recordable type.
    if ((words.ex & DISCEXINFO_BDROM) && recordable)
        words.ex = (words.ex & ~DISCEXINFO_BDROM) | recordable;
}

} // namespace tessaly
