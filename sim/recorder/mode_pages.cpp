/*
 * Builds, reports and changes the drive's mode pages, each held as its raw bytes: code, length of
 * the rest, then the fields. MODE SENSE picks its answer from `Pages()`, which gives the current
 * values, the defaults or a mask of the changeable bits. MODE SELECT splits its list into pages
 * and passes each to `SelectPage()`, which compares it with the current one under that mask before
 * it is stored in `drive.modePages`. The write parameters page is also decoded and checked against
 * the drive's options and the medium. The capabilities page is computed from the drive's state
 * each time and never stored.
 */
#include "sim/recorder/mode_pages.h"

#include "sim/recorder/commands.h"
#include "sim/recorder/performance.h"

namespace tessaly::sim {
namespace {

constexpr uint8_t kErrorRecoveryPage = 0x01;
constexpr uint8_t kCachingPage = 0x08;
constexpr uint8_t kCapabilitiesPage = 0x2A;
constexpr uint8_t kLinkProtectionPage = 0x30;
constexpr uint8_t kAllPages = 0x3F;

constexpr size_t kHeaderSize = 8;
constexpr size_t kPageHeaderSize = 2;

// In the order of the two-bit field of MODE SENSE, from which the value is cast.
enum PageControl { kCurrent, kChangeable, kDefault, kSaved };

// The write parameters page.
constexpr size_t kWriteTypeAt = 2;
constexpr size_t kTrackModeAt = 3;
constexpr size_t kBlockTypeAt = 4;
constexpr size_t kSessionFormatAt = 8;
constexpr size_t kSubHeaderAt = 48;
constexpr uint8_t kTestWrite = 0x10;
constexpr uint8_t kUnderrunProtection = 0x40;

Fields BeginPage(uint8_t code) {
    return Fields().U8(code).U8(0);
}

// The length byte does not count the two header bytes: a page of 12 bytes says 10.
Bytes EndPage(Fields& page, size_t size) {
    return page.PadTo(size).SetLength(1, 1).Data();
}

// Each builder gives the page's default values or, with `mask`, the bits that can be changed.

Bytes ErrorRecoveryPage(bool mask) {
    constexpr uint8_t kRetries = 8;
    return EndPage(BeginPage(kErrorRecoveryPage).U8(BitsIf(mask, 0xF7)).U8(mask ? 0xFF : kRetries), 12);
}

Bytes WriteParametersPage(bool mask) {
    constexpr size_t kSize = 52;
    Fields page = BeginPage(kWriteParametersPage);
    // Every field passes the mask, so bad values are left for `CheckWriteParameters()` to refuse.
    if (mask)
        return EndPage(page.Append(Bytes(kSize - kPageHeaderSize, 0xFF)), kSize);
    constexpr uint8_t kMode1Blocks = 8;
    page.U8(static_cast<uint8_t>(WriteType::TrackAtOnce)).U8(kControlData).U8(kMode1Blocks);
    // Puts the pause length into bytes 14 and 15.
    return EndPage(page.PadTo(14).U16(cd::kPregap), kSize);
}

// The write cache starts out disabled, so that a host has to enable it.
Bytes CachingPage(bool mask) {
    constexpr uint8_t kWriteCacheAndReadCache = 0x05;
    return EndPage(BeginPage(kCachingPage).U8(BitsIf(mask, kWriteCacheAndReadCache)), 12);
}

Bytes LinkProtectionPage(bool mask) {
    // By default byte 2 is 1 and byte 3 is 0, while the mask has them the other way round: byte 2
    // is fixed, and only the lowest bit of byte 3 can be switched.
    return EndPage(BeginPage(kLinkProtectionPage).U8(!mask).U8(mask), 16);
}

Bytes CapabilitiesPage(const Drive& drive) {
    constexpr uint8_t kReadsEverything = 0x3F;
    constexpr uint8_t kWritesCdAndDvd = 0x33;
    constexpr uint8_t kCanTestWrite = 0x04;
    constexpr uint8_t kMultiSessionAndXa = 0x70;
    constexpr uint8_t kUnderrunFree = 0x80;
    constexpr uint8_t kAudioAndCodes = 0x77;
    constexpr uint8_t kTrayWithEjectAndLock = 0x29;
    constexpr uint8_t kLockState = 0x02;
    constexpr uint8_t kRwInLeadIn = 0x20;
    const RecorderOptions& options = drive.options;
    const std::vector<uint32_t>& speeds = drive.Speeds();
    // Asking for the highest number there is yields the fastest speed of the list.
    const uint32_t fastest = NearestSpeed(speeds, UINT32_MAX);
    const uint32_t writeSpeed = NearestSpeed(speeds, drive.writeSpeed);

    Fields page = BeginPage(kCapabilitiesPage);
    page.U8(kReadsEverything).U8(kWritesCdAndDvd | BitsIf(options.testWrite, kCanTestWrite));
    page.U8(kMultiSessionAndXa | BitsIf(options.underrunProtection, kUnderrunFree)).U8(kAudioAndCodes);
    page.U8(kTrayWithEjectAndLock | BitsIf(drive.locked, kLockState)).U8(kRwInLeadIn);
    page.U16(fastest).U16(0).U16(kDriveBufferSize / 1024).U16(NearestSpeed(speeds, drive.readSpeed));
    // The write speed stands at byte 28 and the number of descriptors at 30, followed by 4 bytes
    // for each speed. Five speeds make a page of 32 + 20 = 52 bytes, so its length depends on the
    // list.
    page.Zeros(2).U16(fastest).U16(writeSpeed).PadTo(28).U16(writeSpeed).U16(speeds.size());
    for (uint32_t speed : speeds)
        page.U16(0).U16(speed);
    return page.SetLength(1, 1).Data();
}

// A page that a host may change needs its entry here, for its defaults and its mask alike. The
// capabilities page is absent because its builder needs the drive.
constexpr std::pair<uint8_t, Bytes (*)(bool)> kChangeablePages[] = {
    {kErrorRecoveryPage, ErrorRecoveryPage},
    {kWriteParametersPage, WriteParametersPage},
    {kCachingPage, CachingPage},
    {kLinkProtectionPage, LinkProtectionPage},
};

std::map<uint8_t, Bytes> BuildPages(bool mask) {
    std::map<uint8_t, Bytes> pages;
    for (const auto& [code, build] : kChangeablePages)
        pages[code] = build(mask);
    return pages;
}

std::map<uint8_t, Bytes> Pages(const Drive& drive, PageControl control) {
    std::map<uint8_t, Bytes> pages =
        control == kCurrent ? drive.modePages : BuildPages(control == kChangeable);
    Bytes& capabilities = pages[kCapabilitiesPage] = CapabilitiesPage(drive);
    // Code and length stay, so that the mask still reads as a page while no field of it can be
    // changed.
    if (control == kChangeable)
        std::fill(capabilities.begin() + kPageHeaderSize, capabilities.end(), 0);
    // Removed for every page control, so the page can be neither read nor selected, although
    // `drive.modePages` starts out with it.
    if (!drive.options.linkProtectionPage)
        pages.erase(kLinkProtectionPage);
    return pages;
}

// Drives check the track mode against the block type only when recording begins.
void CheckWriteParameters(const WriteParameters& parameters, const RecorderOptions& options) {
    constexpr uint8_t kReservedMultiSession = 2;
    const WriteType type = parameters.writeType;
    const bool subChannel = parameters.blockType >= 1 && parameters.blockType <= 3;
    const bool mainChannel =
        parameters.blockType == 0 || (parameters.blockType >= 8 && parameters.blockType <= 13);
    CheckList(type <= WriteType::Raw, "unknown write type");
    // Raw takes only block types 1 to 3, session-at-once takes these and the main channel types,
    // and the other write types take the main channel types alone. So 1 is refused with
    // track-at-once, and 8 with raw.
    CheckList(type == WriteType::Raw ? subChannel
                                     : mainChannel || (subChannel && type == WriteType::SessionAtOnce),
              "the block type does not go with the write type");
    CheckList(parameters.multiSession != kReservedMultiSession, "reserved multi-session value");
    // Lets 0x00, 0x10 and 0x20 pass; 0x21 fails the first test and 0x30 the second.
    CheckList(parameters.sessionFormat % 0x10 == 0 && parameters.sessionFormat <= kSessionFormatXa,
              "unknown session format");
    // The callback comes last, so it sees only parameters that passed all the other checks.
    CheckList(!options.refusedWriteTypes.contains(type) &&
                  !options.refusedBlockTypes.contains(parameters.blockType) &&
                  (!options.acceptsWriteParameters || options.acceptsWriteParameters(parameters)),
              "this drive is set to refuse these write parameters");
}

// MMC has the drive refuse here what the medium in it cannot record, and not only when it records.
void CheckAgainstMedium(const WriteParameters& parameters, const Drive& drive) {
    constexpr uint8_t kMode1Blocks = 8;
    // Without a medium there is nothing to compare with, and a host may set the page before a disc
    // is in.
    if (!drive.HasMedium())
        return;
    const Medium& medium = drive.Disc();
    CheckList(!parameters.testWrite || medium.Type().HasTestMode(), "the medium has no test write");
    if (medium.Type().model != Model::DvdMinus)
        return;
    const WriteType type = parameters.writeType;
    CheckList(type == WriteType::SessionAtOnce ||
                  (type == WriteType::Incremental && !medium.minimallyBlanked),
              "a DVD-R takes write type 0 or 2, and after a minimal BLANK only 2");
    CheckList(parameters.blockType == kMode1Blocks, "a DVD-R takes blocks of 2048 bytes");
}

// Changes `page` in place, so that `SelectPage()` stores it without the ignored switches. The bits
// have to go before decoding and comparing, or a switch without effect would count as a change.
void SelectWriteParameters(Drive& drive, Bytes& page) {
    // A drive ignores the switch of a function that it lacks.
    page[kWriteTypeAt] &= ~(BitsIf(!drive.options.testWrite, kTestWrite) |
                            BitsIf(!drive.options.underrunProtection, kUnderrunProtection));
    const WriteParameters parameters = DecodeWriteParameters(page);
    CheckWriteParameters(parameters, drive.options);
    CheckAgainstMedium(parameters, drive);
    // Sending the same page again is allowed even during a recording and leaves its state alone.
    if (page == drive.modePages.at(kWriteParametersPage))
        return;
    Require(!drive.IsRecording(), sense::kCommandSequenceError, "the write parameters change in a recording");
    drive.recording.reset();
    // A rehearsal outlasts a change that keeps test write on, and ends with one that selects real
    // writing.
    if (!parameters.testWrite)
        drive.rehearsal.reset();
}

void SelectPage(Drive& drive, Bytes page) {
    const uint8_t code = page[0];
    const std::map<uint8_t, Bytes> current = Pages(drive, kCurrent);
    // The code is compared as a whole byte: with the PS bit set, page 05h arrives as 0x85 and is
    // not found.
    CheckList(current.contains(code), "no such mode page, or its PS bit is set");
    CheckList(page.size() == current.at(code).size(), "the page has another length");
    const Bytes mask = Pages(drive, kChangeable).at(code);
    // XOR leaves the bits that differ, and any of them outside the mask is an error. On the
    // caching page, with mask 0x05, going from 0x00 to 0x04 passes and to 0x10 does not.
    for (size_t i = kPageHeaderSize; i < page.size(); ++i)
        CheckList(((page[i] ^ current.at(code)[i]) & ~mask[i]) == 0, "a field that cannot be changed");
    if (code == kWriteParametersPage)
        SelectWriteParameters(drive, page);
    // An unchanged capabilities page gets this far and is accepted, but there is nothing to store.
    if (drive.modePages.contains(code))
        drive.modePages[code] = std::move(page);
}

} // namespace

std::map<uint8_t, Bytes> DefaultModePages() {
    return BuildPages(false);
}

// `page` includes its two header bytes. Byte 2 as 0x52 means write type 2 with test write and
// underrun protection on; byte 3 as 0xC4 means multi-session 3 and track mode 4.
WriteParameters DecodeWriteParameters(ByteSpan page) {
    return {.writeType = static_cast<WriteType>(page[kWriteTypeAt] & 0x0F),
            .testWrite = (page[kWriteTypeAt] & kTestWrite) != 0,
            .underrunProtection = (page[kWriteTypeAt] & kUnderrunProtection) != 0,
            .multiSession = static_cast<uint8_t>(page[kTrackModeAt] >> 6),
            .trackMode = static_cast<uint8_t>(page[kTrackModeAt] & 0x0F),
            .blockType = static_cast<uint8_t>(page[kBlockTypeAt] & 0x0F),
            .sessionFormat = page[kSessionFormatAt]};
}

cd::SubHeader SubHeaderOf(ByteSpan page) {
    cd::SubHeader subHeader;
    std::ranges::copy(page.subspan(kSubHeaderAt, subHeader.size()), subHeader.begin());
    return subHeader;
}

void command::ModeSense(Drive& drive, Request& request) {
    // Byte 2 holds the page control in its top two bits and the page code in the other six: 0x45
    // asks for the changeable bits of page 05h.
    const auto control = static_cast<PageControl>(request.U8(2) >> 6);
    const uint8_t wanted = request.U8(2) & kAllPages;
    Require(control != kSaved, sense::kSavingNotSupported, "no page can be saved");
    Fields reply;
    reply.Zeros(kHeaderSize);
    for (const auto& [code, page] : Pages(drive, control)) {
        if (wanted == code || wanted == kAllPages)
            reply.Append(page);
    }
    // A reply no longer than the header means that no page matched.
    CheckCdb(reply.Data().size() > kHeaderSize, "no such mode page");
    request.Send(reply.SetLength(0, 2).Data(), request.U16(7));
}

// The mode data length is reserved here, but drives let a host send back the header it read.
void command::ModeSelect(Drive& drive, Request& request) {
    constexpr uint8_t kPageFormat = 0x10;
    constexpr uint8_t kSavePages = 0x01;
    CheckCdb(request.Has(1, kPageFormat) && !request.Has(1, kSavePages), "PF must be set, and SP clear");
    ByteSpan list = request.Receive(request.U16(7));
    // An empty parameter list is no error and changes nothing.
    if (list.empty())
        return;
    Require(list.size() >= kHeaderSize, sense::kParameterListLength, "no mode header");
    CheckList(GetNumber(list, 6, 2) == 0, "a multimedia drive has no block descriptors");
    for (list = list.subspan(kHeaderSize); !list.empty();) {
        // The first test guards the reading of `list[1]` in the second.
        Require(list.size() >= kPageHeaderSize && list.size() >= kPageHeaderSize + list[1],
                sense::kParameterListLength, "the list ends inside a page");
        const ByteSpan page = list.first(kPageHeaderSize + list[1]);
        // Pages take effect one by one, so those before a refused page stay changed.
        SelectPage(drive, Bytes(page.begin(), page.end()));
        list = list.subspan(page.size());
    }
}

} // namespace tessaly::sim
