/*
 * Carries out the commands that put data on a simulated disc. A WRITE ends up in Record, which
 * hands the blocks to a recording already under way or else picks overwriting, a new CD recording
 * or incremental writing. The recording kept in the drive links commands: SEND CUE SHEET and
 * RESERVE TRACK can set one up, and later WRITEs continue it. A broken rule throws, and nothing is
 * rolled back, so Overwrite and WriteIncrementally finish their checks before they change the
 * medium.
 */
#include "sim/recorder/commands.h"
#include "sim/recorder/layout.h"
#include "sim/recorder/mode_pages.h"

namespace tessaly::sim {
namespace {

// Looks at the last track only. An open track with a reservation does not count, since its end is
// already fixed.
bool HasIncompleteTrack(const Medium& medium) {
    return !medium.tracks.empty() && !medium.tracks.back().closed && medium.tracks.back().reserved == 0;
}

void RequireAppendable(const Medium& medium) {
    Require(IsAppendable(medium), sense::kInvalidAddressForWrite, "the disc is finalized or spoiled");
}

/// DVD-R takes incremental recording and disc-at-once, and no other write type.
bool IsDiscAtOnce(const Drive& drive) {
    // Refuses as well as answers: a write type that a DVD-R cannot take throws here, so callers
    // need no check of their own. Other media yield false whatever the mode page says.
    const Medium& medium = drive.Disc();
    if (medium.Type().model != Model::DvdMinus)
        return false;
    const WriteType type = drive.Parameters().writeType;
    Require(type == WriteType::SessionAtOnce || type == WriteType::Incremental, sense::kIllegalModeForTrack,
            "a DVD-R takes write type 0 or 2");
    Require(type == WriteType::SessionAtOnce || !medium.minimallyBlanked, sense::kIllegalModeForTrack,
            "after a minimal BLANK a DVD-RW takes only disc-at-once");
    return type == WriteType::SessionAtOnce;
}

RecordedTrack& AddIncrementalTrack(Medium& medium) {
    medium.tracks.push_back(NextTrack(medium));
    medium.tracks.back().incremental = true;
    return medium.tracks.back();
}

void Store(Medium& medium, const Blocks& blocks) {
    // Set even when the data is discarded, as the disc's state must change the same way with or
    // without stored contents.
    medium.layerSplitFixed = medium.Type().layers > 1;
    if (blocks.keep)
        medium.StoreBlocks(blocks.address, blocks.data);
}

// The drive keeps a begun ECC block in its buffer, so a WRITE may have any length.
void WriteIncrementally(Medium& medium, const Blocks& blocks) {
    RequireAppendable(medium);
    blocks.RequireBlockSize(cd::kDataSize);
    // Several reserved tracks can be open at once, so the address decides which one the WRITE
    // continues.
    const auto open = std::ranges::find_if(medium.tracks, [&](const RecordedTrack& track) {
        return !track.closed && track.NextWritable() == blocks.address;
    });
    const bool begins = open == medium.tracks.end();
    // With an incomplete last track, the address demanded is the one the search has just failed to
    // match, so no second track starts behind it.
    if (begins)
        blocks.RequireAddress(
            (HasIncompleteTrack(medium) ? medium.tracks.back() : NextTrack(medium)).NextWritable());
    // A reserved track must not run into its neighbour; an unreserved one may grow up to the
    // disc's capacity.
    blocks.RequireEndBy(!begins && open->reserved > 0 ? open->End() : medium.capacity);

    RecordedTrack& track = begins ? AddIncrementalTrack(medium) : *open;
    // Measured from the start rather than added up: a track at 1000 that gets 16 blocks at 1016
    // becomes 32 long.
    track.length = blocks.End() - track.start;
    track.padding = 0;
    Store(medium, blocks);
}

void Overwrite(Medium& medium, const Blocks& blocks) {
    const MediumType& type = medium.Type();
    Require(medium.format != FormatState::Unformatted, sense::kMediumNotFormatted,
            "the medium is not formatted");
    blocks.RequireBlockSize(cd::kDataSize);
    const bool restricted = type.model == Model::RestrictedOverwrite;
    const int32_t unit = medium.IsCd() ? kCdPacketSize : restricted ? type.BlockingFactor() : 1;
    // With a unit of 16, 16 blocks at 32 pass, while address 8 or a count of 10 is refused.
    Require(blocks.address >= 0 && blocks.address % unit == 0 && blocks.count % unit == 0,
            sense::kInvalidAddressForWrite, "not whole packets or ECC blocks");
    // Only restricted overwrite media under a running format may extend the formatted area.
    const bool grows = restricted && medium.format == FormatState::InProgress;
    blocks.RequireEndBy(grows ? medium.capacity : medium.formattedSize);
    // With 1600 blocks formatted, a growing WRITE may start at 1600 but not at 1616.
    Require(blocks.address <= medium.formattedSize, sense::kInvalidAddressForWrite, "it would leave a gap");

    RecordedTrack& track = medium.tracks[0];
    // Writing beyond what was written before restarts a stopped background format.
    if (medium.format == FormatState::Stopped && blocks.End() > track.length)
        medium.format = FormatState::InProgress;
    // Raised only after the comparison above, which needs the old length.
    track.length = std::max(track.length, blocks.End());
    medium.formattedSize = std::max(medium.formattedSize, blocks.End());
    // Rewritten blocks become readable again; the block at End() itself keeps its mark.
    medium.unreadable.erase(medium.unreadable.lower_bound(blocks.address),
                            medium.unreadable.lower_bound(blocks.End()));
    Store(medium, blocks);
}

std::unique_ptr<Recording> BeginCdRecording(const Drive& drive) {
    const Medium& medium = drive.Disc();
    const WriteParameters parameters = drive.Parameters();
    RequireAppendable(medium);
    switch (parameters.writeType) {
    case WriteType::TrackAtOnce:
        return BeginTrackAtOnce(medium, parameters, SubHeaderOf(drive.modePages.at(kWriteParametersPage)));
    case WriteType::Raw:
        return BeginRaw(medium, parameters);
    case WriteType::SessionAtOnce:
        Refuse(sense::kCommandSequenceError, "session-at-once needs a cue sheet first");
    default:
        Refuse(sense::kIllegalModeForTrack, "this drive writes packets only on a formatted CD-RW");
    }
}

void Record(Drive& drive, const Blocks& blocks) {
    Medium& medium = drive.DiscToWrite();
    if (drive.recording) {
        // A recording under way takes every WRITE, whatever the address or the current mode page.
        drive.recording->Write(medium, blocks);
    } else if (medium.Type().IsOverwritable() ||
               (medium.formattedSize > 0 && blocks.address < medium.formattedSize)) {
        Overwrite(medium, blocks);
    } else if (medium.IsCd()) {
        // Stored in the drive only after its first WRITE succeeds, so a refused one leaves no
        // recording behind.
        std::unique_ptr<Recording> recording = BeginCdRecording(drive);
        recording->Write(medium, blocks);
        drive.recording = std::move(recording);
    } else {
        Require(!IsDiscAtOnce(drive), sense::kCommandSequenceError, "disc-at-once needs RESERVE TRACK first");
        WriteIncrementally(medium, blocks);
    }
}

} // namespace

void command::Write(Drive& drive, Request& request) {
    const uint32_t every = drive.options.longWriteEvery;
    // With a setting of 3, three WRITEs pass and the fourth is refused before its data is taken.
    // The count then restarts, so the repeated WRITE goes through.
    if (every > 0 && ++drive.writesSinceBusy > every) {
        drive.writesSinceBusy = 0;
        Refuse(sense::kLongWriteInProgress, "the buffer is full: send the WRITE again");
    }
    const uint32_t count = request.Code() == Opcode::Write10 ? request.U16(7) : request.U32(6);
    if (count == 0)
        return;
    // The sum is taken in 64 bits because it may overflow 32: address 2147483640 plus 16 blocks is
    // refused. Negative addresses pass here and are left to the chosen path.
    Require(count <= INT32_MAX && request.Address(2) + int64_t{count} <= INT32_MAX, sense::kAddressOutOfRange,
            "past any disc");
    const Blocks blocks{request.Address(2), static_cast<int32_t>(count), request.ReceiveAll(),
                        !drive.options.discard};
    drive.CacheWrite();
    Record(drive, blocks);
    drive.pacer.Accept(blocks.data.size(), drive.options.bytesPerSecond);
}

void command::SendCueSheet(Drive& drive, Request& request) {
    const ByteSpan sheet = request.Receive(request.U24(6));
    const Medium& medium = drive.DiscToWrite();
    Require(medium.IsCd(), sense::kCannotWriteIncompatibleFormat, "not a CD");
    Require(drive.Parameters().writeType == WriteType::SessionAtOnce, sense::kCommandSequenceError,
            "a cue sheet needs write type 2");
    // Dropped before the sheet is checked, so a refused sheet also ends the earlier recording.
    drive.recording.reset();
    CheckList(!drive.options.acceptsCueSheet || drive.options.acceptsCueSheet(sheet),
              "this drive is set to refuse the cue sheet");
    drive.recording = BeginSessionAtOnce(medium, drive.Parameters(), sheet);
}

void command::ReserveTrack(Drive& drive, Request& request) {
    Medium& medium = drive.DiscToWrite();
    const Model model = medium.Type().model;
    const int32_t length = request.Address(5);
    Require(model == Model::DvdMinus || model == Model::Sequential, sense::kCannotWriteIncompatibleFormat,
            "no track can be reserved on this medium");
    // The length is read as signed, so a size of 2^31 or more turns negative and is refused too.
    CheckCdb(!request.Has(1, 0x01) && length > 0, "a reservation needs a size");
    if (IsDiscAtOnce(drive)) {
        drive.recording = BeginDiscAtOnce(medium, length);
        return;
    }
    Require(IsAppendable(medium) && !HasIncompleteTrack(medium), sense::kNoMoreTrackReservations,
            "there is no invisible track to reserve from");
    const int32_t factor = medium.Type().BlockingFactor();
    // The free space is rounded down to whole ECC blocks, so rounding the length up still fits:
    // with 1000 free and a factor of 16 the limit is 992, and a request for 990 reserves 992.
    CheckCdb(length <= (medium.capacity - NextTrack(medium).start) / factor * factor,
             "the reservation exceeds the disc");
    AddIncrementalTrack(medium).reserved = RoundUp(length, factor);
}

void command::SendOpcInformation(Drive& drive, Request& request) {
    // The list is taken but not looked at; the command changes nothing on the disc.
    request.Receive(request.U16(7));
    Require(drive.Disc().Type().model != Model::ReadOnly, sense::kCannotWriteIncompatibleFormat,
            "a pressed disc");
}

} // namespace tessaly::sim
