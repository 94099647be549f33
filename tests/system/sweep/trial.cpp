/*
 * Puts one fault into a job and collects what the job then gets wrong as findings. The hooks on
 * the drives and the sources' reads both ask Strikes, which counts the operations of the fault's
 * one victim and says which of them fail. A caller adds drives and sources, runs the job, reports
 * its result to Succeeded, may call Again for a run that reuses the recorders, and calls Finish
 * last, once the job has let go of its objects.
 */
#include "system/sweep/trial.h"

#include "tessaly/host/result_name.h"

namespace tessaly::test {
namespace {

bool IsWrite(sim::Opcode opcode) {
    return opcode == sim::Opcode::Write10 || opcode == sim::Opcode::Write12;
}

// A clear prevent bit in byte 4 of the CDB means the medium may be removed again: 0x01 there
// locks, 0x00 unlocks.
bool IsUnlock(const host::Command& command) {
    constexpr uint8_t kPrevent = 0x01;
    return sim::Opcode{command.cdb[0]} == sim::Opcode::PreventAllowRemoval && !(command.cdb[4] & kPrevent);
}

} // namespace

HRESULT Trial::Source::Read(uint8_t* buffer, uint32_t count, uint32_t* read) {
    const bool fails = m_trial.Strikes(Victim::Reads);
    // Set afresh at each read, so a fault that strikes once does not linger into the next read. A
    // fault has one victim, so at most one of the two Strikes calls counts the read.
    breaksAt = fails || m_trial.Strikes(Victim::EmptyReads) ? 0 : UINT64_MAX;
    resultAtBreak = fails ? E_READ_FAILED : S_OK;
    return MemorySource::Read(buffer, count, read);
}

Rig& Trial::AddRecorder(Victim role, const sim::Medium& disc, sim::RecorderOptions options) {
    // Each poll costs the host a pause.
    options.busyPolls = 1;
    // In the second run the role is ignored and recorders come back in the order they were first
    // added; at() throws if the job asks for more than it had.
    if (m_reused) {
        Rig& rig = m_recorders.at((*m_reused)++);
        rig.drive->ClearFaults();
        rig.drive->Options() = std::move(options);
        rig.drive->Insert(disc);
        return rig;
    }
    // A deque keeps references to its elements valid as it grows, which the returned rig and the
    // one captured below both rely on.
    Rig& rig = m_recorders.emplace_back(library, disc, std::move(options));
    Afflict(*rig.drive, role, [&rig] { rig.drive->PowerOnReset(); });
    return rig;
}

RigOf<sim::TapeDrive>& Trial::AddTapeDrive() {
    auto& rig = m_tapeDrives.emplace_back(library);
    // Without a reset function, a reset fault leaves a tape drive unhooked.
    Afflict(*rig.drive, Victim::Target);
    return rig;
}

IQVDataSource& Trial::AddSource(Bytes content, uint32_t blockType, uint32_t blockSize) {
    return m_sources.emplace_back(*this, std::move(content), blockType, blockSize);
}

bool Trial::Strikes(Victim victim) {
    if (victim != m_fault.victim)
        return false;
    // With index 2, operations 0 and 1 pass and 2 fails; operation 3 fails only if the fault is
    // for good. Other victims never move the counter.
    const size_t index = m_operations++;
    return m_fault.forGood ? index >= m_fault.index : index == m_fault.index;
}

void Trial::Afflict(sim::ScsiUnit& drive, Victim role, std::function<void()> reset) {
    drive.EnableLog(false);
    // Nobody needs its own test: a Trial without a fault has that victim too, and would otherwise
    // match the role and strike at index 0.
    if (role == Victim::Nobody || role != m_fault.victim || (m_fault.reset && !reset))
        return;
    drive.SetHook([this, &drive, role, reset](const host::Command& command) -> std::optional<host::Reply> {
        const sim::Opcode opcode{command.cdb[0]};
        // Left out before anything is counted, so the index of a reset fault numbers the other
        // commands only.
        if (m_fault.reset && IsWrite(opcode))
            return std::nullopt;
        m_counted.push_back(opcode);
        const bool struck = Strikes(role);
        // A struck unlock or flush excuses what Finish would otherwise report for this drive; a
        // later one that goes through withdraws the excuse.
        if (IsUnlock(command))
            m_mayStayLocked = struck ? &drive : nullptr;
        if (opcode == sim::Opcode::SynchronizeCache)
            m_mayStayRecording = struck ? &drive : nullptr;
        if (!struck)
            return std::nullopt;
        m_struckOpcode = m_struckOpcode.value_or(opcode);
        if (!m_fault.reset)
            return sim::CheckCondition(sim::sense::kInternalFailure);
        // The reset comes first and the command then goes on to the drive itself, so no reply is
        // made up here.
        reset();
        return std::nullopt;
    });
}

bool Trial::Succeeded(HRESULT result) {
    if (FAILED(result) && m_reused)
        m_findings.push_back({Flaw::Result, "the next job fails: " + host::ResultName(result)});
    else if (FAILED(result) && !Struck())
        m_findings.push_back({Flaw::Result, "fails without a fault: " + host::ResultName(result)});
    // One failure sticks: later successes cannot turn the run back into a success.
    m_succeeded = m_succeeded.value_or(true) && SUCCEEDED(result);
    return SUCCEEDED(result);
}

void Trial::Again() {
    m_reused = 0;
}

bool Trial::BystanderSucceeded(HRESULT result) {
    if (FAILED(result) && m_fault.victim == Victim::Target)
        m_findings.push_back({Flaw::Result, "a sound drive fails too: " + host::ResultName(result)});
    return Succeeded(result);
}

void Trial::Expect(Flaw flaw, const testing::AssertionResult& fact) {
    if (!fact)
        m_findings.push_back({flaw, fact.message()});
}

void Trial::Forbid(bool leftover, const char* what) {
    if (leftover)
        m_findings.push_back({Flaw::Leftover, what});
}

// The lock is checked while the rig still holds the drive, since the reference to the unit dies
// with pop_back. If the weak pointer has not expired after that, someone else still owns the
// drive.
template <class Unit>
void Trial::Retire(std::deque<RigOf<Unit>>& rigs) {
    while (!rigs.empty()) {
        const std::weak_ptr<Unit> drive = rigs.back().drive;
        const Unit& unit = *rigs.back().drive;
        Expect(Flaw::Leftover, rigs.back().IsIdle());
        Forbid(unit.IsLocked() && &unit != m_mayStayLocked, "the medium is still locked");
        rigs.pop_back();
        Forbid(!drive.expired(), "an agent or its device object is still held");
    }
}

/// A host draws its bar from the percentages, and one that stops short of 100 hides a success. (Where
/// the job failed, the last stage may still have reached 100: a step without a stage of its own, such as
/// a DVD+RW's closing, can fail after it.)
void Trial::CheckProgress() {
    const std::vector<uint32_t> percents = progress.Percents();
    // A job that never reported a result, or never a percentage, is not judged.
    if (m_succeeded.value_or(false) && !percents.empty() && !reportsBeforeWork) {
        Expect(Flaw::Progress, testing::AssertionResult(percents.back() == 100u)
                                   << "a success whose last percentage is " << percents.back());
    }
}

std::vector<Finding> Trial::Finish() {
    // These checks ask the drives and agents, so they must precede Retire, which destroys them.
    // Sources, progress sink and module follow it, as an agent still alive could hold them.
    for (const Rig& rig : m_recorders) {
        Forbid(rig.drive->IsRecording() && rig.drive.get() != m_mayStayRecording,
               "the drive is still recording");
        Forbid(rig.Agent<IQVDeviceClient>()->GetTestWrite(), "the agent is left in test mode");
    }
    Retire(m_recorders);
    Retire(m_tapeDrives);
    for (const Source& source : m_sources) {
        Forbid(source.open, "a source is still open");
        // The one reference left is the trial's own.
        Forbid(source.References() != 1, "a source is still held");
    }
    Forbid(progress.References() != 1, "the progress sink is still held");
    CheckProgress();
    Forbid(library.CanUnloadNow() != S_OK, "the module cannot be unloaded");
    // The findings are moved out, so Finish serves once.
    return std::move(m_findings);
}

} // namespace tessaly::test
