/*
 * Takes a command, checks that the drive is in a state to accept it, and calls its handler from
 * the kCommands table. The state lives in one Drive that the handlers share and that Recorder's
 * other methods change or query between commands. A change of medium or a reset reaches the host
 * as a unit attention, which Dispatch, Reload and PowerOnReset raise.
 */
#include "sim/recorder/recorder.h"

#include "sim/recorder/commands.h"
#include "sim/recorder/performance.h"

#include <utility>

namespace tessaly::sim {
namespace {

/// What a command needs; each level includes those before it.
enum class Needs { Nothing, NoOperation, Medium, NoRecording };

struct Row {
    Opcode opcode;
    Needs needs;
    command::Handler* handler;
};

// The row's needs do the work: TestUnitReady succeeds when Dispatch lets it through.
void NothingToDo(Drive&, Request&) {}

// Commands that continue or end a recording, such as Write10, SynchronizeCache and
// CloseTrackSession, stop at Needs::Medium; NoRecording would refuse them while one is running. An
// opcode without a row is refused as invalid.
constexpr Row kCommands[] = {
    {Opcode::Write10, Needs::Medium, command::Write},
    {Opcode::Write12, Needs::Medium, command::Write},
    {Opcode::Read10, Needs::NoRecording, command::Read},
    {Opcode::Read12, Needs::NoRecording, command::Read},
    {Opcode::ReadCd, Needs::NoRecording, command::ReadCd},
    {Opcode::ReadSubChannel, Needs::NoRecording, command::ReadSubChannel},
    {Opcode::TestUnitReady, Needs::Medium, NothingToDo},
    {Opcode::RezeroUnit, Needs::Medium, NothingToDo},
    {Opcode::Seek, Needs::NoRecording, NothingToDo},
    {Opcode::StartStopUnit, Needs::NoOperation, command::StartStopUnit},
    {Opcode::PreventAllowRemoval, Needs::NoOperation, command::PreventAllowRemoval},
    {Opcode::GetEventStatus, Needs::Nothing, command::GetEventStatus},
    {Opcode::GetConfiguration, Needs::Nothing, command::GetConfiguration},
    {Opcode::ModeSense10, Needs::NoOperation, command::ModeSense},
    {Opcode::ModeSelect10, Needs::NoOperation, command::ModeSelect},
    {Opcode::GetPerformance, Needs::NoOperation, command::GetPerformance},
    {Opcode::SetCdSpeed, Needs::NoOperation, command::SetCdSpeed},
    {Opcode::SetStreaming, Needs::NoOperation, command::SetStreaming},
    {Opcode::ReadBufferCapacity, Needs::NoOperation, command::ReadBufferCapacity},
    {Opcode::ReadDiscInformation, Needs::Medium, command::ReadDiscInformation},
    {Opcode::ReadTrackInformation, Needs::Medium, command::ReadTrackInformation},
    {Opcode::ReadCapacity, Needs::Medium, command::ReadCapacity},
    {Opcode::ReadToc, Needs::Medium, command::ReadToc},
    {Opcode::ReadDiscStructure, Needs::Medium, command::ReadDiscStructure},
    {Opcode::SendDiscStructure, Needs::NoRecording, command::SendDiscStructure},
    {Opcode::ReadFormatCapacities, Needs::NoOperation, command::ReadFormatCapacities},
    {Opcode::FormatUnit, Needs::NoRecording, command::FormatUnit},
    {Opcode::Blank, Needs::NoRecording, command::Blank},
    {Opcode::SendOpcInformation, Needs::NoRecording, command::SendOpcInformation},
    {Opcode::SendCueSheet, Needs::NoRecording, command::SendCueSheet},
    {Opcode::ReserveTrack, Needs::NoRecording, command::ReserveTrack},
    {Opcode::SynchronizeCache, Needs::Medium, command::SynchronizeCache},
    {Opcode::CloseTrackSession, Needs::Medium, command::CloseTrackSession},
};

} // namespace

// The base is built first and reads options.unit before the options are moved into the drive.
Recorder::Recorder(RecorderOptions options)
    : ScsiUnit(options.unit), m_drive(std::make_unique<Drive>(std::move(options))) {}

Recorder::Recorder(Medium medium, RecorderOptions options) : Recorder(std::move(options)) {
    // Set directly and not through Insert, which would raise a unit attention.
    m_drive->medium = std::move(medium);
}

// Defined here because the unique_ptr needs the complete Drive to delete it, and the header just
// declares that type.
Recorder::~Recorder() = default;

void Recorder::Dispatch(Request& request) {
    Drive& drive = *m_drive;
    const Row* row = std::ranges::find(kCommands, request.Code(), &Row::opcode);
    Require(row != std::end(kCommands), sense::kInvalidOpcode, "not a command of this drive");
    // Needs are compared by rank, so the order of the enumerators matters. GetEventStatus and
    // GetConfiguration need nothing and pass even during an operation.
    if (row->needs >= Needs::NoOperation && drive.operation.pollsLeft > 0)
        throw Refusal{drive.Poll(), "an immediate command is still in progress"};
    if (row->needs >= Needs::Medium) {
        Require(drive.HasMedium(), drive.trayOpen ? sense::kNoMediumTrayOpen : sense::kNoMediumTrayClosed,
                "no medium");
    }
    if (row->needs >= Needs::NoRecording)
        Require(!drive.IsRecording(), sense::kCommandSequenceError, "a recording has not been flushed");

    row->handler(drive, request);
    // Raised after the handler, so the command that changed the medium still completes; the
    // exchange clears the flag so that one change is reported once.
    if (std::exchange(drive.mediumChanged, false))
        RaiseUnitAttention();
}

host::Reply Recorder::CurrentSense(const host::Reply& last) {
    // A running operation takes precedence over the sense data of the last command.
    if (m_drive->operation.pollsLeft > 0)
        return m_drive->Poll();
    return last;
}

bool Recorder::IgnoresAttention(Opcode opcode) const {
    return opcode == Opcode::GetConfiguration || opcode == Opcode::GetEventStatus;
}

void Recorder::Insert(Medium medium) {
    // The old medium goes first, so its recording and operation do not carry over to the new one.
    Remove();
    m_drive->medium = std::move(medium);
    Reload();
}

void Recorder::Reload() {
    m_drive->trayOpen = false;
    RaiseUnitAttention();
}

void Recorder::PowerOnReset() {
    m_drive->Reset();
    RaiseUnitAttention(sense::kPowerOnOrReset);
}

void Recorder::Remove() {
    // Stop runs while the medium is still there. Clearing the operation lets later commands meet
    // the missing medium and not an operation in progress.
    m_drive->Stop();
    m_drive->operation = {};
    m_drive->medium.reset();
}

Medium& Recorder::Disc() {
    return m_drive->medium.value();
}

const Medium& Recorder::Disc() const {
    return m_drive->medium.value();
}

bool Recorder::IsTrayOpen() const {
    return m_drive->trayOpen;
}

bool Recorder::IsLocked() const {
    return m_drive->locked;
}

bool Recorder::IsRecording() const {
    return m_drive->IsRecording();
}

RecorderOptions& Recorder::Options() {
    return m_drive->options;
}

WriteParameters Recorder::CurrentWriteParameters() const {
    return m_drive->Parameters();
}

uint32_t Recorder::ReadSpeed() const {
    // The request is kept as given and mapped on every call, so the answer follows the speeds
    // offered now.
    return NearestSpeed(m_drive->Speeds(), m_drive->readSpeed);
}

uint32_t Recorder::WriteSpeed() const {
    return NearestSpeed(m_drive->Speeds(), m_drive->writeSpeed);
}

const WriteStatistics& Recorder::Statistics() const {
    return m_drive->pacer.Statistics();
}

} // namespace tessaly::sim
