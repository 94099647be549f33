/*
 * Answers GET CONFIGURATION with the drive's profile and the features that the request asks for.
 * Features builds the table anew for each command, since its data depends on the drive's options
 * and on the disc. Each row carries a predicate that tells whether the feature is current for a
 * disc, and GetConfiguration filters the rows by it. The disc is the one the drive sees, so a test
 * write is judged by its rehearsal.
 */
#include "sim/recorder/commands.h"
#include "sim/recorder/layout.h"

namespace tessaly::sim {
namespace {

// The order gives the values of the two-bit request field, so it must not change; the remaining
// value, 3, is refused.
enum RequestType { kAllFeatures, kCurrentFeatures, kOneFeature };

// Bits that the three write features share in their first byte.
constexpr uint8_t kUnderrunFree = 0x40;
constexpr uint8_t kTestWrite = 0x04;

// One row of the table. The data excludes the four bytes of code, flags and length that
// GetConfiguration puts before it.
struct Feature {
    uint16_t code;
    uint8_t version;
    /// Null for a persistent feature.
    bool (*isCurrent)(const Medium&);
    Bytes data;
    // False when the options refuse the write types behind the feature. Such a feature is left out
    // of every reply, whereas one that is merely not current is still listed when all are
    // requested.
    bool offered = true;
};

template <MediumKind... kKinds>
bool IsKind(const Medium& medium) {
    return ((medium.kind == kKinds) || ...);
}

template <Family kFamily>
bool IsFamily(const Medium& medium) {
    return medium.Type().family == kFamily;
}

template <Family kFamily>
bool IsRecordable(const Medium& medium) {
    return IsFamily<kFamily>(medium) && medium.Type().model != Model::ReadOnly;
}

bool HasContent(const Medium& medium) {
    return !medium.tracks.empty();
}

// These media need a format before random writing. Format adds a track, so a disc without tracks
// counts as unformatted.
bool IsRandomWritable(const Medium& medium) {
    const Model model = medium.Type().model;
    return (model == Model::RandomAccess || model == Model::BackgroundFormat) && HasContent(medium);
}

// DVD+R is left out by its model and family together, as other families may share the model. A
// minimally blanked DVD-RW is appendable, yet it does not take incremental writing.
bool IsIncremental(const Medium& medium) {
    const MediumType& type = medium.Type();
    const bool plus = type.model == Model::Sequential && type.family == Family::Dvd;
    return IsAppendable(medium) && !plus && !medium.minimallyBlanked;
}

// Formats tests the same flag, so this feature is current just when FORMAT UNIT has something to
// offer.
bool IsFormattable(const Medium& medium) {
    return medium.Type().erasable;
}

bool IsPacketCd(const Medium& medium) {
    return medium.IsCd() && medium.format == FormatState::Complete;
}

template <Model kModel>
bool HasModel(const Medium& medium) {
    return medium.Type().model == kModel;
}

bool IsAppendableCd(const Medium& medium) {
    return medium.IsCd() && IsAppendable(medium);
}

uint16_t CurrentProfile(const Drive& drive) {
    return drive.HasMedium() ? drive.Disc().Type().profile : 0;
}

Bytes ProfileList(const Drive& drive) {
    // The set drops profiles that several kinds share, and its reversed order lists the highest
    // profile first.
    std::set<uint16_t, std::greater<>> profiles;
    for (const MediumType& type : MediaTable())
        profiles.insert(type.profile);
    Fields list;
    for (uint16_t profile : profiles)
        list.U16(profile).U8(profile == CurrentProfile(drive)).U8(0);
    return list.Data();
}

Bytes CdMastering(const RecorderOptions& options, uint8_t writeBits) {
    constexpr uint8_t kSessionAtOnce = 0x20;
    constexpr uint8_t kRaw = 0x08;
    constexpr uint8_t kRewritableAndRw = 0x03;
    constexpr uint32_t kLongestCueSheet = 0x4000;
    const auto offers = [&](WriteType type) { return !options.refusedWriteTypes.contains(type); };
    // A refused write type loses its bit. With write bits of 0x44 and both types offered the first
    // byte is 0x6F; without raw writing it is 0x67.
    const uint8_t modes =
        BitsIf(offers(WriteType::SessionAtOnce), kSessionAtOnce) | BitsIf(offers(WriteType::Raw), kRaw);
    return Fields().U8(writeBits | modes | kRewritableAndRw).U24(kLongestCueSheet).Data();
}

// The data of each feature is laid out as in MMC, clause 5.3.
std::vector<Feature> Features(const Drive& drive) {
    using enum MediumKind;
    const RecorderOptions& options = drive.options;
    const auto offers = [&](WriteType type) { return !options.refusedWriteTypes.contains(type); };
    const auto write = static_cast<uint8_t>(BitsIf(options.underrunProtection, kUnderrunFree) |
                                            BitsIf(options.testWrite, kTestWrite));
    // Disc() must not be called without a medium, so an empty drive reports a blocking factor of 1
    // and a last block of 0.
    const int32_t factor = drive.HasMedium() ? drive.Disc().Type().BlockingFactor() : 1;
    // An unformatted disc has size 0; without the lower limit, the last block would be sent as
    // 0xFFFFFFFF.
    const int32_t lastBlock = drive.HasMedium() ? std::max(drive.Disc().formattedSize - 1, 0) : 0;
    const Bytes blocking = Fields().U32(cd::kDataSize).U16(factor).U8(1).U8(0).Data();
    // The 8 bytes of classes are reused: bdWritable holds 4 + 8 + 8 = 20 bytes, and the BD read
    // feature appends the classes once more for 28.
    const Bytes bdClasses = Fields().U16(0x0006).Zeros(6).Data();
    const Bytes bdWritable = Fields().U32(0).Append(bdClasses).Append(bdClasses).Data();
    // The rows are sent in this order, so a new one belongs where its code keeps them ascending.
    // The data of each row is a multiple of four bytes long, as the standard requires.
    return {
        {0x0000, 0, nullptr, ProfileList(drive)},
        {0x0001, 1, nullptr, {0, 0, 0, 7, 1, 0, 0, 0}},     // core: serial ATAPI
        {0x0002, 1, nullptr, {0, 0, 0, 0}},                 // morphing
        {0x0003, 0, nullptr, {0x29, 0, 0, 0}},              // a tray that locks
        {0x0010, 0, HasContent, blocking},                  // random readable
        {0x001D, 0, IsFamily<Family::Cd>, {}},              // multi-read
        {0x001E, 2, IsFamily<Family::Cd>, {0x03, 0, 0, 0}}, // CD read: C2, CD-Text
        {0x001F, 1, IsFamily<Family::Dvd>, {1, 0, 1, 0}},   // DVD read: dual layer
        {0x0020, 1, IsRandomWritable, Fields().U32(lastBlock).Append(blocking).Data()},
        {0x0021,
         1,
         IsIncremental,
         {0x3F, 0x01, options.underrunProtection, 1, 16, 0, 0, 0},
         offers(WriteType::Incremental)},
        {0x0023, 0, IsFormattable, {}},
        {0x0026, 0, IsPacketCd, {}}, // restricted overwrite
        {0x002A, 1, IsKind<DvdPlusRw>, {1, 0, 0, 0}},
        {0x002B, 0, IsKind<DvdPlusR, DvdPlusRDl>, {1, 0, 0, 0}},
        {0x002C, 0, HasModel<Model::RestrictedOverwrite>, {0x03, 0, 0, 0}}, // intermediate state, BLANK
        {0x002D,
         2,
         IsAppendableCd,
         {static_cast<uint8_t>(write | 0x02), 0, 0x3F, 0x01},
         offers(WriteType::TrackAtOnce)},
        {0x002E, 1, IsAppendableCd, CdMastering(options, write),
         offers(WriteType::SessionAtOnce) || offers(WriteType::Raw)},
        {0x002F, 2, HasModel<Model::DvdMinus>, {static_cast<uint8_t>(write | 0x0A), 0, 0, 0}}, // -R DL, -RW
        {0x0033, 0, IsKind<DvdRDlLayerJump>, {0, 0, 0, 1, 16, 0, 0, 0}},
        {0x003A, 0, IsKind<DvdPlusRwDl>, {1, 0, 0, 0}},
        {0x003B, 0, IsKind<DvdPlusRDl>, {1, 0, 0, 0}},
        {0x0040, 1, IsFamily<Family::Bd>, Fields().Append(bdWritable).Append(bdClasses).Data()},
        {0x0041, 0, IsRecordable<Family::Bd>, bdWritable},
        {0x0050, 0, IsFamily<Family::HdDvd>, {1, 1, 1, 0}},     // read: -R, -RW, -RAM
        {0x0051, 0, IsRecordable<Family::HdDvd>, {1, 1, 1, 0}}, // write: the same
        {0x0100, 0, nullptr, {}},                               // power management
        {0x0107, 3, nullptr, {0x1F, 0, 0, 0}},                  // real-time streaming
    };
}

} // namespace

void command::GetConfiguration(Drive& drive, Request& request) {
    constexpr uint8_t kPersistent = 0x02;
    const int type = request.U8(1) & 0x03;
    const uint32_t first = request.U16(2);
    CheckCdb(type <= kOneFeature, "reserved request type");

    Fields reply;
    // Four of the zeros hold the place of the length that SetLength fills in at the end. Two more
    // bring the profile to bytes 6 and 7.
    reply.Zeros(6).U16(CurrentProfile(drive));
    for (const Feature& feature : Features(drive)) {
        const bool persistent = !feature.isCurrent;
        // The order of the tests matters: a persistent feature has no predicate to call, and
        // Disc() needs a medium.
        const bool current = persistent || (drive.HasMedium() && feature.isCurrent(drive.Disc()));
        // A request for one feature matches its exact code and reports it even when not current.
        // The others start at the given code, so 0x0020 skips everything below it.
        const bool wanted = type == kOneFeature ? feature.code == first
                                                : feature.code >= first && (current || type == kAllFeatures);
        if (!feature.offered || !wanted)
            continue;
        // The version sits above two flag bits: version 1, persistent and current gives 7; version
        // 2, neither persistent nor current, gives 8.
        reply.U16(feature.code).U8(feature.version << 2 | BitsIf(persistent, kPersistent) | current);
        // The length is a single byte, which limits the data of a feature to 255 bytes.
        reply.U8(feature.data.size()).Append(feature.data);
    }
    request.Send(reply.SetLength(0, 4).Data(), request.U16(7));
}

} // namespace tessaly::sim
