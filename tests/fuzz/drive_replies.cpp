// The replies that describe a drive and its medium. Every decoder gets every input.

#include "fuzz/fuzz_target.h"

#include "device/atip_makers.h"
#include "device/capability_words.h"
#include "device/disc_words.h"
#include "device/mmc/write_page.h"
#include "device/speed_lists.h"
#include "device/tape_sense.h"

namespace tessaly::test {
namespace {

constexpr size_t kListHeaderSize = 8;

/// Whether `part` lies within the bytes that the reply's length field of `lengthSize` bytes vouches for.
bool IsStatedPart(ByteView part, ByteView reply, size_t lengthSize) {
    // The length field does not count itself. With a field of 4 bytes that says 20, the first 24
    // bytes are vouched for.
    const ByteView stated = reply.Sub(0, lengthSize + reply.Be(0, lengthSize));
    // The offset comes from subtracting pointers, so the part has to be a view into the reply and
    // not a copy. An empty part is accepted before that, as it need not point into the reply.
    return part.Empty() || stated.Has(part.Span().data() - reply.Span().data(), part.Size());
}

void CheckFeatures(ByteView reply) {
    // Asking for the code that the list itself begins with makes a match likely for arbitrary
    // input.
    const FeatureDescriptor first = FirstFeature(reply, Feature{reply.Be16(kListHeaderSize)});
    INVARIANT(IsStatedPart(first.bytes, reply, 4));
    // A profile takes four bytes, so 12 additional bytes can list no more than three.
    INVARIANT(ListedProfiles(first).size() * 4 <= first.AdditionalLength());

    CapabilityWords words;
    AddFeatureWords(words, [reply](Feature feature) {
        // Byte 3 is the length after the 4-byte descriptor header, so a value of 8 moves on by 12.
        // Even a length of 0 moves on by 4, which keeps the loop from standing still.
        for (ByteView rest = reply.Sub(kListHeaderSize); !rest.Empty(); rest = rest.Sub(4 + rest.U8(3))) {
            if (Feature{rest.Be16(0)} == feature)
                return FeatureDescriptor{rest.Sub(0, 4 + rest.U8(3))};
        }
        return FeatureDescriptor{};
    });
}

/// The page is edited and sent back, so all that is not changed must stay as the drive gave it.
void CheckWritePage(ByteView page) {
    if (page.Size() < WritePage::kSize)
        return;
    Bytes edited = CopyOf(page);
    const WritePage fields = DecodeWritePage(page);
    // Default values go in first and the decoded ones after them. A field that is written but not
    // decoded correctly would keep its default, and the comparison with the original page would
    // show it.
    EncodeWritePage({}, edited);
    EncodeWritePage(fields, edited);
    INVARIANT(edited == CopyOf(page));
    INVARIANT(!DumpControlBits(fields.trackMode).empty() && !DescribeBlockType(page.U8(4)).empty());
}

void CheckModePages(ByteView reply) {
    const std::optional<size_t> offset = ModePageOffset(reply);
    if (!offset)
        return;
    // The code is read from the page that the offset points to, so the search must find at least
    // that page's two header bytes.
    const ByteView page = FindModePage(reply, reply.Bits(*offset, 0, 6));
    INVARIANT(page.Size() >= 2 && IsStatedPart(page, reply, 2));
    CheckWritePage(page);
    WordsOfCapabilitiesPage(page);

    const CapabilitiesPage capabilities = DecodeCapabilitiesPage(page);
    // The drive's own current speed serves as the request, which ties the request to the same
    // input as the list.
    const uint32_t request = capabilities.currentWriteSpeed;
    const std::optional<uint32_t> chosen = SpeedLists({}, capabilities).ChooseCdWriteSpeed(request);
    INVARIANT(chosen.has_value() == !capabilities.writeSpeeds.empty());
    // An empty optional compares as less than any number, so this also holds when there is no
    // choice.
    INVARIANT(chosen <= request);
    // The choice has to be the fastest speed within the request: with 706, 1764 and 4234 offered
    // and 2000 requested, it is 1764.
    for (const uint32_t offered : capabilities.writeSpeeds)
        INVARIANT(offered > request || offered <= chosen);
}

void CheckPerformance(ByteView reply) {
    constexpr size_t kDescriptorSize = 16, kWriteSpeedAt = 20;
    const std::vector<SpeedDescriptor> descriptors = DecodeSpeedDescriptors(reply);
    INVARIANT(descriptors.size() * kDescriptorSize <= std::min<size_t>(reply.Size(), reply.Be32(0)));
    INVARIANT(DecodeNominalPerformance(reply).speeds.size() == descriptors.size());

    const uint32_t request = reply.Be32(4);
    if (const auto chosen = SpeedLists(descriptors, std::nullopt).ChooseStreaming(request, request)) {
        const uint32_t speed = ByteView(*chosen).Be32(kWriteSpeedAt);
        // Only a request of FFFFh may be answered with a higher speed.
        INVARIANT(speed <= request || request == UINT16_MAX);
        // The speed is either the request passed on unchanged or one that a descriptor lists.
        INVARIANT(speed == request ||
                  std::ranges::count(descriptors, speed, &SpeedDescriptor::writeSpeed) > 0);
    }
}

DiscWords CheckAtip(ByteView reply) {
    const std::optional<Atip> atip = DecodeAtip(reply);
    if (!atip)
        return {};
    const AtipDescription maker = DescribeAtipDisc(atip->leadInStart, atip->rewritable);
    INVARIANT(maker.dye && maker.name);
    // The capacity must not be negative for any number in bytes 12 to 15, even one that turns
    // negative in the cast.
    INVARIANT(GetAtipExtendedCapacity(atip->leadInStart, static_cast<int32_t>(reply.Be32(12))) >= 0);
    return WordsOf(*atip);
}

void CheckMedium(ByteView reply) {
    // One input is read as every kind of reply, and the words are merged. They may therefore claim
    // several kinds of disc at once, which KeepExactKind has to settle; that is why it runs after
    // the last merge.
    DiscWords words = CheckAtip(reply);
    if (const auto disc = DecodeDiscInformation(reply))
        words |= WordsOf(*disc);
    if (const auto format = DecodePhysicalFormat(reply))
        words |= WordsOf(*format);
    for (const DiscWords& more :
         {WordsOf(CurrentProfile(reply)), WordsOfMediumType(ModeMediumType(reply)),
          WordsOfWriteProtection(reply), WordsOfRamMediumStatus(reply), WordsOfBdDiscDefinition(reply)})
        words |= more;
    ApplyBdDiscInformation(words, reply);
    words.KeepExactKind();
    INVARIANT(!(words.IsBd() || words.IsHdDvd()) || !(words.IsCd() || words.IsDvd()));

    // The stated size includes the two bytes of the length field but never exceeds the bytes
    // present.
    const size_t stated = std::min<size_t>(reply.Size(), 2 + reply.Be16(0));
    INVARIANT(!DecodeTrackInformation(reply) || stated >= 20);
    // Each session needs 11 bytes, so 25 stated bytes allow two at most.
    INVARIANT(DecodeSessionPointers(reply).sessions * 11 <= stated);
    INVARIANT(DecodeFormatCapacities(reply).formats.size() * 8 <=
              std::min<size_t>(reply.Size(), reply.U8(3)));
}

void Check(ByteView reply) {
    CheckFeatures(reply);
    CheckModePages(reply);
    CheckPerformance(reply);
    CheckMedium(reply);
    // The sense need not map to an error, and E_FAIL then stands in. A code that is returned must
    // be a failure.
    INVARIANT(FAILED(TapeSenseError(reply.Bits(2, 0, 4), reply.U8(12)).value_or(E_FAIL)));
}

// The modes of one command differ in a few bytes: after 5A the third byte names the page, 05 or
// 2A, and after AD the second byte selects a BD.
std::vector<Bytes> Seeds() {
    return RecorderReplies({
        "23 00 00 00 00 00 00 01 00 00",       // READ FORMAT CAPACITIES
        "43 02 02 00 00 00 00 01 00 00",       // the full TOC
        "43 02 04 00 00 00 00 01 00 00",       // ATIP
        "46 00 00 00 00 00 00 04 00 00",       // GET CONFIGURATION
        "51 00 00 00 00 00 00 01 00 00",       // READ DISC INFORMATION
        "52 01 00 00 00 01 00 01 00 00",       // READ TRACK INFORMATION
        "5A 00 05 00 00 00 00 01 00 00",       // the write parameters
        "5A 00 2A 00 00 00 00 01 00 00",       // the capabilities page
        "AC 00 00 00 00 00 00 00 00 08 03 00", // the write speeds
        "AD 00 00 00 00 00 00 00 00 40 00 00", // the physical format
        "AD 01 00 00 00 00 00 00 00 40 00 00", // the same of a BD
    });
}

} // namespace

const FuzzTarget kDriveRepliesTarget = {"drive_replies", Check, Seeds};

} // namespace tessaly::test
