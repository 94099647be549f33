/*
 * Serves the read commands from the sectors stored on the medium. Read and ReadCd go through
 * ForEachBlock, which checks and sends block by block, so a refusal can come after earlier blocks
 * were sent. Read returns user data, ReadCd the chosen sector fields with error bytes and
 * sub-channel, and ReadSubChannel the disc's catalogue number or a track's ISRC.
 */
#include "sim/recorder/commands.h"
#include "sim/recorder/sub_channel.h"

namespace tessaly::sim {
namespace {

using cd::SectorType;

// The main channel selection of READ CD.
constexpr uint8_t kSync = 0x80;
constexpr uint8_t kSubHeader = 0x40;
constexpr uint8_t kHeader = 0x20;
constexpr uint8_t kUserData = 0x10;
constexpr uint8_t kEdcAndEcc = 0x08;
constexpr uint8_t kAnyField = 0xF8;

enum SubChannelSelection { kNoSubChannel = 0, kRawSubChannel = 1, kFormattedQ = 2 };
enum SubChannelFormat : uint8_t { kMcnFormat = 2, kIsrcFormat = 3 };

void RequireReadable(const Medium& medium, int32_t address) {
    // The track test comes first, so an address outside the tracks is reported as such and not as
    // a read error.
    Require(address >= 0 && medium.TrackAt(address), sense::kAddressOutOfRange, "the block is in no track");
    Require(medium.IsReadable(address), sense::kUnrecoveredReadError, "the block is unreadable");
}

/// Calls `send` for each block; a drive delivers those before the first bad one.
template <typename Send>
void ForEachBlock(const Medium& medium, int32_t first, uint32_t count, Send send) {
    // The sum is taken in 64 bits and keeps the casts below in range: from 2147483000, 647 blocks
    // are accepted and 648 refused. A count of 0 sends nothing and succeeds.
    Require(first + int64_t{count} <= INT32_MAX, sense::kAddressOutOfRange, "past any disc");
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t address = first + static_cast<int32_t>(i);
        RequireReadable(medium, address);
        send(address);
    }
}

void SendFields(Request& request, const cd::Sector& sector, SectorType type, uint8_t selection) {
    if (type == SectorType::Audio) {
        // Audio has no fields to pick from, so a bit for any of them sends the whole sector once.
        if (selection & kAnyField)
            request.Send(sector);
        return;
    }
    // Form 2 counts its last four bytes as user data.
    const bool xa = type == SectorType::Form1 || type == SectorType::Form2;
    const size_t dataAt = cd::kBodyAt + (xa ? cd::kSubHeaderSize : 0);
    const bool corrected = type == SectorType::Mode1 || type == SectorType::Form1;
    // In disc order, each field starting where the one before ends. In form 1 they end at 12, 16,
    // 24, 2072 and 2352; mode 1 has no subheader, so that entry is empty and its user data runs
    // from 16 to 2064.
    const std::pair<uint8_t, size_t> fieldEnds[] = {
        {kSync, cd::kSyncSize},        {kHeader, cd::kBodyAt},
        {kSubHeader, dataAt},          {kUserData, corrected ? dataAt + cd::kDataSize : cd::kSectorSize},
        {kEdcAndEcc, cd::kSectorSize},
    };
    size_t begin = 0;
    std::optional<size_t> sentTo;
    for (const auto& [field, end] : fieldEnds) {
        if (selection & field && end > begin) {
            // Header and user data, 0x30, are adjacent in mode 1 but leave a gap from 16 to 24 in
            // form 1, which is refused.
            CheckCdb(sentTo.value_or(begin) == begin, "the fields are not contiguous");
            request.Send(ByteSpan(sector).subspan(begin, end - begin));
            sentTo = end;
        }
        begin = end;
    }
}

size_t SubChannelSize(const RecorderOptions& options, int selection) {
    // A form that the drive does not offer falls through to the check, which accepts just 0.
    if (selection == kRawSubChannel && options.readsRawSubChannel)
        return cd::kSubChannelSize;
    if (selection == kFormattedQ && options.readsFormattedQ)
        return cd::kPqSize;
    CheckCdb(selection == kNoSubChannel, "the drive lacks this sub-channel form");
    return 0;
}

void AddCode(Fields& reply, const std::string& code) {
    constexpr uint8_t kValid = 0x80;
    // An empty code is sent as 15 fill bytes with the valid bit clear.
    reply.U8(BitsIf(!code.empty(), kValid)).Text(code, 15, '\0');
}

} // namespace

void command::Read(Drive& drive, Request& request) {
    const Medium& medium = drive.Disc();
    const uint32_t count = request.Code() == Opcode::Read10 ? request.U16(7) : request.U32(6);
    ForEachBlock(medium, request.Address(2), count, [&](int32_t address) {
        if (!medium.IsCd())
            return request.Send(medium.UserData(address, 1));
        const cd::Sector sector = medium.SectorAt(address);
        const SectorType type = medium.TypeOfSector(address, sector);
        // The type is tested per sector, so a track of mixed forms is read up to its first form 2
        // sector.
        Require(type == SectorType::Mode1 || type == SectorType::Form1, sense::kIllegalModeForTrack,
                "the sector does not hold 2048 bytes of data");
        request.Send(cd::UserDataOf(sector, type));
    });
}

void command::ReadCd(Drive& drive, Request& request) {
    // Unreadable blocks are refused before they are sent, so the error field is zeros in whatever
    // size was asked for.
    static constexpr std::array<uint8_t, 296> kNoErrors{};
    constexpr size_t kErrorFieldSizes[] = {0, 294, 296};
    const Medium& medium = drive.Disc();
    const uint8_t expected = request.U8(1) >> 2 & 0x07;
    const uint8_t selection = request.U8(9);
    const size_t errorField = selection >> 1 & 0x03;
    Require(medium.IsCd(), sense::kCannotReadIncompatibleFormat, "not a CD");
    CheckCdb(expected <= static_cast<uint8_t>(SectorType::Form2) && errorField < std::size(kErrorFieldSizes),
             "reserved sector type or error field");
    const size_t subChannelSize = SubChannelSize(drive.options, request.U8(10) & 0x07);

    ForEachBlock(medium, request.Address(2), request.U24(6), [&](int32_t address) {
        const cd::Sector sector = medium.SectorAt(address);
        SectorType type = medium.TypeOfSector(address, sector);
        // A request for formless sectors takes form 1 and form 2 as well and treats them as having
        // no subheader, so user data runs from 16 to 2352.
        if (expected == static_cast<uint8_t>(SectorType::Formless) && type > SectorType::Formless)
            type = SectorType::Formless;
        Require(expected == 0 || expected == static_cast<uint8_t>(type), sense::kIllegalModeForTrack,
                "the sector is not of the expected type");
        SendFields(request, sector, type, selection);
        request.Send(kNoErrors, kErrorFieldSizes[errorField]);
        if (subChannelSize > 0)
            request.Send(cd::SubChannelAt(medium, address, subChannelSize));
    });
}

void command::ReadSubChannel(Drive& drive, Request& request) {
    constexpr uint8_t kSubQ = 0x40;
    constexpr uint8_t kNoAudioStatus = 0x15;
    constexpr size_t kHeaderSize = 4;
    const Medium& medium = drive.Disc();
    const uint8_t format = request.U8(3);
    Require(medium.IsCd(), sense::kCannotReadIncompatibleFormat, "not a CD");

    Fields reply;
    reply.U8(0).U8(kNoAudioStatus).U16(0).U8(format);
    if (format == kMcnFormat) {
        AddCode(reply.Zeros(3), medium.mcn);
    } else {
        const auto track = std::ranges::find(medium.tracks, request.U8(6), &RecordedTrack::number);
        // A track number that is not on the disc is refused, as is a format other than the two.
        CheckCdb(format == kIsrcFormat && track != medium.tracks.end(), "no such format or track");
        AddCode(reply.U8(cd::kAdrIsrc << 4 | track->control).U8(track->number).U8(0), track->isrc);
    }
    // Without SubQ only the header comes, with a data length of 0.
    const size_t allocation = request.U16(7);
    if (request.Has(2, kSubQ))
        request.Send(reply.SetLength(2, 2).Data(), allocation);
    else
        request.Send(reply.Data(), std::min(allocation, kHeaderSize));
}

} // namespace tessaly::sim
