/*
 * Reports the formats that a disc can take, and carries out formatting and blanking. Formats is
 * the one source for both sides: READ FORMAT CAPACITIES lists its descriptors, and FORMAT UNIT
 * accepts only a type found there, with the matching descriptor as the limit. The disc changes at
 * once; an immediate command then only keeps the drive busy for some polls. FormatUnit and Blank
 * need a medium, while ReadFormatCapacities also answers without one.
 */
#include "sim/recorder/commands.h"
#include "sim/recorder/layout.h"

namespace tessaly::sim {
namespace {

// Six-bit codes that share their byte with two lower bits: 0x26 travels as 0x98 in both
// directions.
enum FormatType : uint8_t {
    kFull = 0x00,
    kFullRewritable = 0x10,
    kQuickGrow = 0x13,
    kQuick = 0x15,
    kFastReformat = 0x19,
    kDvdPlusRw = 0x26,
    kBdWithSpareAreas = 0x30,
    kBdWithoutSpareAreas = 0x31,
};

enum CapacityType : uint8_t { kUnformatted = 1, kFormatted = 2, kNoMedium = 3 };

// The parameter depends on the type: a block size, a packet or ECC block size in blocks, or flags
// for DVD+RW. The block count is signed, so 0xFFFFFFFF from the host reads as -1.
struct FormatDescriptor {
    FormatType type;
    int32_t blocks;
    uint32_t parameter;
};

// Each fixed packet on a CD costs 7 link blocks.
int32_t PacketCapacity(const Medium& medium) {
    // Dividing first drops a packet that would not fit whole: 400 blocks hold 10 packets of 39,
    // which leaves 320 for data.
    return medium.capacity / (kCdPacketSize + 7) * kCdPacketSize;
}

// The default spare areas take 393,216 blocks of a single-layer disc, and as large a share of any other.
int32_t CapacityWithSpareAreas(const Medium& medium) {
    // The product needs 64 bits, as 10,000 blocks are already enough to overflow 32. The share is
    // then rounded up to whole ECC blocks.
    const int64_t spare = int64_t{medium.capacity} * 393'216 / TypeOf(MediumKind::BdRe).capacity;
    return medium.capacity - RoundUp(static_cast<int32_t>(spare), medium.Type().BlockingFactor());
}

std::vector<FormatDescriptor> Formats(const Medium& medium) {
    const MediumType& type = medium.Type();
    const int32_t capacity = medium.capacity;
    if (!type.erasable)
        return {};
    if (medium.IsCd())
        return {{kFull, PacketCapacity(medium), cd::kDataSize},
                {kFullRewritable, PacketCapacity(medium), kCdPacketSize}};
    if (type.model == Model::BackgroundFormat)
        return {{kDvdPlusRw, capacity, 0}};
    if (type.family == Family::Bd) {
        return {{kFull, CapacityWithSpareAreas(medium), cd::kDataSize},
                {kBdWithSpareAreas, CapacityWithSpareAreas(medium), 0},
                {kBdWithoutSpareAreas, capacity, cd::kDataSize}};
    }
    // Random-access media get only this full format. What follows is for the remaining rewritable
    // DVD and HD DVD kinds.
    std::vector<FormatDescriptor> formats = {{kFull, capacity, cd::kDataSize}};
    if (type.model == Model::RandomAccess)
        return formats;

    const auto factor = static_cast<uint32_t>(type.BlockingFactor());
    formats.push_back({kFullRewritable, capacity, factor});
    // Growing needs a complete format that leaves room, and offers just the rest: 400 blocks when
    // 600 of 1000 are formatted.
    if (medium.format == FormatState::Complete && medium.formattedSize < capacity)
        formats.push_back({kQuickGrow, capacity - medium.formattedSize, factor});
    formats.push_back({kQuick, capacity, factor});
    if (type.family == Family::HdDvd)
        formats.push_back({kFastReformat, capacity, factor});
    return formats;
}

void FormatInBackground(Medium& medium, const FormatDescriptor& wanted) {
    constexpr uint32_t kRestart = 0x01;
    CheckList(wanted.blocks == medium.capacity || wanted.blocks == -1, "DVD+RW is formatted whole");
    // Without the flag the disc is formatted afresh and loses its content. With it, only the state
    // changes, so a format that Drive::Stop interrupted goes on with the content kept.
    if (!(wanted.parameter & kRestart)) {
        Format(medium, FormatState::InProgress, medium.capacity);
        return;
    }
    Require(medium.format == FormatState::Stopped, sense::kCommandSequenceError,
            "no stopped format to restart");
    medium.format = FormatState::InProgress;
}

void FormatQuickly(Medium& medium, const FormatDescriptor& wanted, const FormatDescriptor& offered) {
    // Zero blocks pass this check and give a quick format of size 0.
    CheckList(wanted.parameter == offered.parameter && wanted.blocks % offered.parameter == 0,
              "a quick format is given in ECC blocks");
    if (wanted.type != kQuickGrow) {
        Format(medium, FormatState::InProgress, wanted.blocks);
        return;
    }
    // Growing keeps the content, so it avoids Format, which erases. Reopening the track and
    // dropping the sessions gives the same intermediate state as a new quick format. The track
    // exists because growing is offered only on a completely formatted disc.
    medium.format = FormatState::InProgress;
    medium.formattedSize += wanted.blocks;
    medium.tracks[0].closed = false;
    medium.sessions.clear();
}

void ApplyFormat(Medium& medium, const FormatDescriptor& wanted, const FormatDescriptor& offered) {
    if (wanted.type == kDvdPlusRw)
        return FormatInBackground(medium, wanted);
    // Comes after the DVD+RW branch, which accepts -1 as the whole disc; here a negative count is
    // refused.
    CheckList(wanted.blocks >= 0 && wanted.blocks <= offered.blocks, "more blocks than the format offers");
    if (wanted.type == kQuickGrow || wanted.type == kQuick || wanted.type == kFastReformat)
        return FormatQuickly(medium, wanted, offered);

    // For a full format, a count of 0 asks for all that is offered.
    const int32_t size = wanted.blocks > 0 ? wanted.blocks : offered.blocks;
    if (medium.IsCd()) {
        // The offered size is a multiple of the packet size, so rounding up cannot exceed it: 100
        // becomes 128.
        FormatForPackets(medium, RoundUp(size, kCdPacketSize));
        CloseSession(medium, 0, true);
    } else {
        Format(medium, FormatState::Complete, size);
        medium.spareAreas = medium.Type().family == Family::Bd && wanted.type != kBdWithoutSpareAreas;
    }
}

// The Test Write bit governs recording only: formatting and blanking are always real.
Medium& DiscToErase(Drive& drive) {
    Require(!drive.medium->writeProtected, sense::kWriteProtected, "the medium is write-protected");
    // A recording left in place would be finished on the erased disc by the next Flush, and a
    // rehearsal would hide that disc from Disc().
    drive.recording.reset();
    drive.rehearsal.reset();
    return *drive.medium;
}

} // namespace

void command::ReadFormatCapacities(Drive& drive, Request& request) {
    Fields reply;
    reply.U32(0);
    if (drive.HasMedium()) {
        const Medium& medium = drive.Disc();
        // One closed session is enough, whether it came from formatting or recording. The size is
        // then where the last lead-out begins, not the capacity.
        const bool formatted = !medium.sessions.empty();
        reply.U32(formatted ? medium.sessions.back().leadOut : medium.capacity);
        // In the intermediate state the capacity is unknown, which shares its code with "no medium".
        const bool unknown = medium.format == FormatState::InProgress;
        reply.U8(formatted ? kFormatted : unknown ? kNoMedium : kUnformatted).U24(cd::kDataSize);
        for (const FormatDescriptor& format : Formats(medium))
            reply.U32(format.blocks).U8(format.type << 2).U24(format.parameter);
    } else {
        reply.U32(TypeOf(MediumKind::BdReDl).capacity).U8(kNoMedium).U24(cd::kDataSize);
    }
    request.Send(reply.SetLength(3, 1).Data(), request.U16(7));
}

void command::FormatUnit(Drive& drive, Request& request) {
    constexpr uint8_t kListInFormat1 = 0x11;
    constexpr uint8_t kImmediate = 0x02;
    constexpr size_t kHeaderSize = 4;
    constexpr size_t kDescriptorSize = 8;
    // The mask leaves out bit 3 and the top three bits, so they may have any value.
    CheckCdb((request.U8(1) & 0x17) == kListInFormat1, "FmtData and format code 1");
    const std::vector<FormatDescriptor> formats = Formats(*drive.medium);
    Require(!formats.empty(), sense::kCannotFormatIncompatibleMedium, "the medium cannot be formatted");

    const ByteSpan list = request.Receive(kHeaderSize + kDescriptorSize);
    CheckList(GetNumber(list, 2, 2) == kDescriptorSize, "not one format descriptor");
    // After the 4-byte header come the block count in bytes 4 to 7, the type in the upper six bits
    // of byte 8, and the parameter in bytes 9 to 11.
    const FormatDescriptor wanted{static_cast<FormatType>(list[8] >> 2),
                                  static_cast<int32_t>(GetNumber(list, 4, 4)), GetNumber(list, 9, 3)};
    const auto offered = std::ranges::find(formats, wanted.type, &FormatDescriptor::type);
    CheckList(offered != formats.end(), "the medium does not offer this format type");
    // The list is read and the type found before this, so a refusal up to here leaves a recording
    // in progress alone.
    ApplyFormat(DiscToErase(drive), wanted, *offered);
    drive.BeginOperation(list[1] & kImmediate, sense::kFormatInProgress);
}

void command::Blank(Drive& drive, Request& request) {
    constexpr uint8_t kImmediate = 0x10;
    constexpr uint8_t kMinimal = 1;
    const MediumType& type = drive.medium->Type();
    const uint8_t blankingType = request.U8(1) & 0x07;
    // Restricted overwrite is named separately so that such a DVD-RW can be blanked back to
    // sequential recording.
    Require(type.erasable && (type.HasTestMode() || type.model == Model::RestrictedOverwrite),
            sense::kCannotWriteIncompatibleFormat, "the medium cannot be blanked");
    CheckCdb(blankingType <= kMinimal, "only the whole disc can be blanked");

    Medium& medium = DiscToErase(drive);
    medium.Erase();
    if (medium.kind == MediumKind::DvdRwRestricted)
        medium.kind = MediumKind::DvdRwSequential;
    // Must follow the change of kind, so that a restricted disc blanked minimally is marked too. A
    // CD-RW never gets the mark.
    medium.minimallyBlanked = medium.kind == MediumKind::DvdRwSequential && blankingType == kMinimal;
    drive.BeginOperation(request.Has(1, kImmediate), sense::kOperationInProgress);
}

} // namespace tessaly::sim
