/*
 * Turns a drive's capabilities page and its MMC features into three words of flag bits, mostly by
 * walking constant tables. The page gives the first words, and the features then only add to them.
 * Within the feature step the table of rules runs first, because the test for reading dual layer
 * DVD-R looks at bits that the page and the rules have set. Restricting the words to a disc is the
 * one step that clears bits, so it belongs after the others, which could set them again. No state
 * is kept between calls.
 */
#include "device/capability_words.h"

#include "tessaly/flags.h"

#include <optional>

namespace tessaly {
namespace {

// When bit `bit` of byte `at` is set in the page, `words` is added to the result.
struct PageBit {
    uint8_t at;
    uint8_t bit;
    CapabilityWords words;
};

// Offsets count from the page code, so byte 2 is the first one after the page's length. The rows
// are independent and their bits are ORed, so their order does not matter. Byte 3 with the value
// 0x03 matches two rows and gives CD-R writing, CD-RW writing and erasing.
constexpr PageBit kCapabilitiesPageBits[] = {
    {2, 0, {.rw = DEVRWINFO_READ_CDR}},
    {2, 1, {.rw = DEVRWINFO_READ_CDRW}},
    {2, 3, {.rw = DEVRWINFO_READ_DVDROM}},
    {2, 4, {.rw = DEVRWINFO_READ_DVDR}},
    {2, 5, {.rw = DEVRWINFO_READ_DVDRAM}},
    {3, 0, {.rw = DEVRWINFO_WRITE_CDR}},
    {3, 1, {.info = DEVINFO_ERASEDISC, .rw = DEVRWINFO_WRITE_CDRW}},
    {3, 2, {.info = DEVINFO_TESTWRITE}},
    {3, 4, {.rw = DEVRWINFO_WRITE_DVDR}},
    {3, 5, {.rw = DEVRWINFO_WRITE_DVDRAM}},
    {4, 7, {.info = DEVINFO_BUFFERUNDERRUNFREE}},
    {5, 0, {.rw = DEVRWINFO_READ_CDROM}},
};

/// Each revision of MMC made the capabilities page longer.
uint32_t MmcLevel(uint8_t pageLength) {
    // Only the longest form is open-ended: a length of 30 counts like 28. The two shorter ones
    // must match exactly, so 26 gives no level at all.
    if (pageLength >= 28)
        return DEVINFO_MMC | DEVINFO_MMC2 | DEVINFO_MMC3;
    if (pageLength == 24)
        return DEVINFO_MMC | DEVINFO_MMC2;
    return pageLength == 20 ? DEVINFO_MMC : 0;
}

// The mechanism sits in the top three bits of byte 6: 0x29 shifted down by five is 1, a tray.
// Other mechanisms than caddy and tray set no bit.
uint32_t LoadingMechanism(ByteView page) {
    constexpr uint8_t kCaddy = 0, kTray = 1;
    const uint8_t mechanism = page.Bits(6, 5, 3);
    return mechanism == kCaddy ? DEVINFO_CADDYLOAD : mechanism == kTray ? DEVINFO_TRAYLOAD : 0;
}

/// Holds when a bit of `mask` is set in one of `count` bytes from `at`; always, for no bytes.
struct Condition {
    uint8_t at = 0;
    uint8_t count = 0;
    uint8_t mask = 0;
};

// With a `count` of 0 no byte is looked at, so a rule with this condition rests on the feature's
// presence and length alone.
constexpr Condition kPresent;

// `Bit(4, 3)` tests mask 0x08 in byte 4. A descriptor starts with a header of four bytes, so byte
// 4 is the first one that belongs to the feature itself.
constexpr Condition Bit(uint8_t at, unsigned bit) {
    return {at, 1, static_cast<uint8_t>(1 << bit)};
}

/// The BD features give each kind of disc eight bytes of class and version bits.
constexpr Condition AnyClass(uint8_t at) {
    // `AnyClass(16)` covers bytes 16 to 23 and holds as soon as one of them is not zero.
    return {at, 8, 0xFF};
}

/// The additional lengths for which a rule knows the descriptor's layout.
struct Lengths {
    // Both ends are included, and the defaults let every length pass. In the table `{4}` means
    // four or more, and `{4, 4}` means exactly four.
    uint8_t least = 0;
    uint8_t most = 0xFF;
};

// The order of the rules matters. Those of one feature stand together, since the drive is asked
// again whenever the feature changes from one rule to the next. A feature named in `needs` must
// have its own rules further up, or it is not yet known to be present and the dependent rule is
// skipped.
struct FeatureRule {
    Feature feature;
    Condition condition;
    CapabilityWords words;
    Lengths lengths = {};
    /// The rule counts only for a drive that has this feature too.
    std::optional<Feature> needs = {};
};

// clang-format off
constexpr FeatureRule kFeatureRules[] = {
    {Feature::WriteProtect, Bit(4, 1), {.rw = DEVRWINFO_WRITE_SUPPORTWRITEPROTECTED}, {4, 4}},
    {Feature::DvdPlusRw, kPresent,  {.rw = DEVRWINFO_READ_DVDPLUSRW}},
    {Feature::DvdPlusRw, Bit(4, 0), {.rw = DEVRWINFO_WRITE_DVDPLUSRW}},
    {Feature::DvdPlusR, kPresent,  {.rw = DEVRWINFO_READ_DVDPLUSR}},
    {Feature::DvdPlusR, Bit(4, 0), {.rw = DEVRWINFO_WRITE_DVDPLUSR}},
    {Feature::DvdPlusRDualLayer, kPresent,  {.rw = DEVRWINFO_READ_DVDPLUSR_DUALLAYER},  {}, Feature::DvdPlusR},
    {Feature::DvdPlusRDualLayer, Bit(4, 0), {.rw = DEVRWINFO_WRITE_DVDPLUSR_DUALLAYER}, {}, Feature::DvdPlusR},
    {Feature::DvdRWrite, kPresent,  {.rw = DEVRWINFO_WRITE_DVDR | DEVRWINFO_READ_DVDR | DEVRWINFO_READ_DVDDASHRW}},
    {Feature::DvdRWrite, Bit(4, 1), {.info = DEVINFO_ERASEDISC, .rw = DEVRWINFO_WRITE_DVDDASHRW}},
    {Feature::DvdRWrite, Bit(4, 2), {.info = DEVINFO_TESTWRITE}},
    {Feature::DvdRWrite, Bit(4, 3), {.rw = DEVRWINFO_WRITE_DVDR_DUALLAYER}},
    {Feature::DvdRWrite, Bit(4, 6), {.info = DEVINFO_BUFFERUNDERRUNFREE}},
    {Feature::LayerJump, kPresent, {.rw = DEVRWINFO_WRITE_LAYERJUMP | DEVRWINFO_WRITE_DVDR}},
    {Feature::MountRainier, kPresent,  {.rw = DEVRWINFO_READ_MOUNTRAINIER}},
    {Feature::MountRainier, Bit(4, 0), {.rw = DEVRWINFO_WRITE_MOUNTRAINIER}},
    {Feature::IncrementalStreaming, kPresent,  {.rw = DEVRWINFO_WRITE_INCREMENTAL}},
    {Feature::IncrementalStreaming, Bit(4, 0), {.info = DEVINFO_BUFFERUNDERRUNFREE}},
    {Feature::RestrictedOverwrite, kPresent, {.rw = DEVRWINFO_WRITE_RESTRICTEDOVERWRITE}},
    {Feature::CdRead, Bit(4, 0), {.rw = DEVRWINFO_READ_CDTEXT}},
    {Feature::BdRead, kPresent,     {.ex = DEVEXINFO_READ_BDRE}},
    {Feature::BdRead, AnyClass(16), {.ex = DEVEXINFO_READ_BDR}},
    {Feature::BdRead, AnyClass(24), {.ex = DEVEXINFO_READ_BDROM}},
    {Feature::Formattable, kPresent, {.info = DEVINFO_ERASEDISC, .ex = DEVEXINFO_WRITE_BDRE}, {}, Feature::BdRead},
    {Feature::BdWrite, kPresent,     {.ex = DEVEXINFO_WRITE_BDRE}},
    {Feature::BdWrite, AnyClass(16), {.ex = DEVEXINFO_WRITE_BDR}},
    {Feature::BdRPseudoOverwrite, kPresent, {.ex = DEVEXINFO_BDR_PSEUDO_OVERWRITE}},
    {Feature::HdDvdRead, kPresent,  {.ex = DEVEXINFO_READ_HDDVD},             {4}},
    {Feature::HdDvdRead, Bit(4, 0), {.ex = DEVEXINFO_READ_HDDVDR},            {4}},
    {Feature::HdDvdRead, Bit(5, 0), {.ex = DEVEXINFO_READ_HDDVDRW},           {4}},
    {Feature::HdDvdRead, Bit(6, 0), {.ex = DEVEXINFO_READ_HDDVDRAM},          {4}},
    {Feature::HdDvdRead, Bit(8, 0), {.ex = DEVEXINFO_READ_HDDVDR_DUALLAYER},  {8, 8}},
    {Feature::HdDvdRead, Bit(9, 0), {.ex = DEVEXINFO_READ_HDDVDRW_DUALLAYER}, {8, 8}},
    {Feature::HdDvdWrite, Bit(4, 0), {.ex = DEVEXINFO_WRITE_HDDVDR},            {4}},
    {Feature::HdDvdWrite, Bit(5, 0), {.ex = DEVEXINFO_WRITE_HDDVDRW},           {4}},
    {Feature::HdDvdWrite, Bit(6, 0), {.ex = DEVEXINFO_WRITE_HDDVDRAM},          {4}},
    {Feature::HdDvdWrite, Bit(8, 0), {.ex = DEVEXINFO_WRITE_HDDVDR_DUALLAYER},  {8, 8}},
    {Feature::HdDvdWrite, Bit(9, 0), {.ex = DEVEXINFO_WRITE_HDDVDRW_DUALLAYER}, {8, 8}},
    {Feature::HybridDisc, kPresent, {.ex = DEVEXINFO_HYBRID}, {4, 4}},
    {Feature::DvdPlusRwDualLayer, kPresent,  {.ex = DEVEXINFO_READ_DVDPLUSRW_DUALLAYER},  {4, 4}},
    {Feature::DvdPlusRwDualLayer, Bit(4, 0), {.ex = DEVEXINFO_WRITE_DVDPLUSRW_DUALLAYER}, {4, 4}},
};
// clang-format on

struct ProfileRule {
    Profile profile;
    uint32_t ex;
};

// Each profile here stands for both reading and writing, so one match sets a pair of bits.
constexpr ProfileRule kProfileRules[] = {
    {Profile::HdDvdRDualLayerDraft, DEVEXINFO_READ_HDDVDRW | DEVEXINFO_WRITE_HDDVDRW},
    {Profile::HdDvdRDualLayer, DEVEXINFO_READ_HDDVDRW | DEVEXINFO_WRITE_HDDVDRW},
    {Profile::HdDvdRwDualLayer, DEVEXINFO_READ_HDDVDRW_DUALLAYER | DEVEXINFO_WRITE_HDDVDRW_DUALLAYER},
    {Profile::DvdRwDualLayer, DEVEXINFO_READ_DVDDASHRW_DUALLAYER | DEVEXINFO_WRITE_DVDDASHRW_DUALLAYER},
};

// Tests presence and length before any byte, because the length tells which layout the bytes have.
// An HD DVD read feature with four additional bytes passes the rules marked `{4}` but not those
// marked `{8, 8}`, whose bytes 8 and 9 lie beyond its end.
bool Holds(const FeatureRule& rule, FeatureDescriptor feature) {
    const auto [at, count, mask] = rule.condition;
    const uint8_t length = feature.AdditionalLength();
    if (!feature.Present() || length < rule.lengths.least || length > rule.lengths.most)
        return false;
    return count == 0 || std::ranges::any_of(feature.bytes.Sub(at, count).Span(),
                                             [bits = mask](uint8_t byte) { return byte & bits; });
}

// Asks for a feature once and applies its whole run of rules to that answer. The descriptor need
// only stay valid until the next question, so nothing may use it after `source` is called again;
// `present` therefore keeps the feature's code and not its descriptor.
void ApplyFeatureRules(CapabilityWords& words, const FeatureSource& source) {
    std::vector<Feature> present;
    std::optional<Feature> asked;
    FeatureDescriptor feature;
    for (const FeatureRule& rule : kFeatureRules) {
        // The test comes before the question, so a drive without BD reading is not even asked for
        // the Formattable feature here.
        if (rule.needs && std::ranges::count(present, *rule.needs) == 0)
            continue;
        // `asked` starts empty, which differs from any feature, so the first rule always asks.
        if (asked != rule.feature) {
            asked = rule.feature;
            feature = source(rule.feature);
            if (feature.Present())
                present.push_back(rule.feature);
        }
        if (Holds(rule, feature))
            words |= rule.words;
    }
}

/// The first version of the DVD Read feature has no flags; then what else the drive does decides.
bool ReadsDualLayerDvdR(FeatureDescriptor dvdRead, uint32_t rw) {
    // In the longer version, with four additional bytes, the flag in byte 6 is the whole answer,
    // even when it is clear and the drive writes such discs.
    if (dvdRead.AdditionalLength() == 4)
        return dvdRead.bytes.Bit(6, 0);
    // The feature counts here only together with DVD-ROM reading from the capabilities page. A
    // drive that writes dual layer or layer-jump discs is taken to read them, whether or not it
    // has the feature.
    return (dvdRead.Present() && (rw & DEVRWINFO_READ_DVDROM)) ||
           (rw & (DEVRWINFO_WRITE_DVDR_DUALLAYER | DEVRWINFO_WRITE_LAYERJUMP));
}

/// Only the first listed profile that has a rule counts.
uint32_t WordOfProfiles(FeatureDescriptor profileList) {
    for (const Profile profile : ListedProfiles(profileList)) {
        // The drive's order decides, not the table's. If it lists BD-RE and then dual layer
        // DVD-RW, the first has no rule and is passed over, and the second gives its bits.
        const auto* rule = std::ranges::find(kProfileRules, profile, &ProfileRule::profile);
        if (rule != std::end(kProfileRules))
            return rule->ex;
    }
    return 0;
}

} // namespace

// `page` must begin at the page code and not at the mode header before it, since byte 1 is taken
// as the page's length.
CapabilityWords WordsOfCapabilitiesPage(ByteView page) {
    CapabilityWords words{.info = MmcLevel(page.U8(1)) | LoadingMechanism(page)};
    for (const PageBit& row : kCapabilitiesPageBits) {
        if (page.Bit(row.at, row.bit))
            words |= row.words;
    }
    return words;
}

void AddFeatureWords(CapabilityWords& words, const FeatureSource& source) {
    ApplyFeatureRules(words, source);
    // `words.rw` must already hold the bits of the feature rules, or a drive that shows dual layer
    // writing only through its features would be missed.
    if (ReadsDualLayerDvdR(source(Feature::DvdRead), words.rw))
        words.ex |= DEVEXINFO_READ_DVDR_DUALLAYER;
    words.ex |= WordOfProfiles(source(Feature::ProfileList));
}

// The first branch wins when a word has bits of both, and it already covers test writing. Any
// other disc leaves the words as they are, and `rw` and `ex` are not touched at all.
void RestrictToDisc(CapabilityWords& words, uint32_t discInfo) {
    if (discInfo & (DISCINFO_DVDPLUSRW | DISCINFO_DVDRAM | DISCINFO_DVDPLUSR))
        words.info &= ~(DEVINFO_TESTWRITE | DEVINFO_BUFFERUNDERRUNFREE | DEVINFO_ERASEDISC);
    else if (discInfo & DISCINFO_DVDDASHRW_RESTRICTED_OVERWRITE)
        words.info &= ~DEVINFO_TESTWRITE;
}

} // namespace tessaly
