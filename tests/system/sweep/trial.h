#pragma once

#include "sim/tape/tape_drive.h"
#include "support/callbacks.h"
#include "support/memory_source.h"
#include "support/rig.h"

#include <deque>

namespace tessaly::test {

/// Whose operations are counted and failed.
enum class Victim {
    Nobody,
    Target,      ///< the commands of the drive that records
    SourceDrive, ///< the commands of the drive that is copied from
    Reads,       ///< the reads of the host's sources, which give an error
    EmptyReads,  ///< the same reads, which deliver nothing and say S_OK
};

struct Fault {
    Victim victim = Victim::Nobody;
    /// The first operation to fail, counted from 0.
    size_t index = 0;
    bool forGood = false;
    /// The drive is reset just before the command, which then meets the unit attention, in place of
    /// failing it. WRITEs are not counted.
    bool reset = false;
};

/// In what a run can go wrong.
enum class Flaw {
    Content,  ///< a track, a file or their bytes
    Layout,   ///< where tracks start, their pauses, or where the layers meet
    Labels,   ///< CD-Text, catalogue number and ISRCs
    Closure,  ///< how tracks, session and disc are closed
    Result,   ///< a failure that no fault explains
    Leftover, ///< what is not handed back
    Progress, ///< percentages that tell another story than the result
};

struct Finding {
    Flaw flaw;
    std::string text;
};

/// One run of a job under one fault. It owns the job's drives and sources, and collects what is wrong.
class Trial {
public:
    Trial(const Library& module, Fault fault) : library(module), m_fault(fault) {}

    Rig& AddRecorder(Victim role, const sim::Medium& disc, sim::RecorderOptions options = {});
    RigOf<sim::TapeDrive>& AddTapeDrive();
    IQVDataSource& AddSource(Bytes content, uint32_t blockType, uint32_t blockSize);

    /// Whether the job claims success. A failure needs a fault to explain it.
    bool Succeeded(HRESULT result);
    /// The same for a drive that a fault of the target must not affect.
    bool BystanderSucceeded(HRESULT result);
    void Expect(Flaw flaw, const testing::AssertionResult& fact);
    void Forbid(bool leftover, const char* what);

    /// For a second run of the job, which gets the same drives and agents, each with a fresh copy of
    /// its disc, and no fault: it must succeed.
    void Again();

    /// For when the job has released its objects: checks that all is handed back, and lets go of it.
    std::vector<Finding> Finish();

    bool Struck() const { return m_operations > m_fault.index; }
    /// The command that was failed first.
    std::optional<sim::Opcode> StruckOpcode() const { return m_struckOpcode; }
    /// The commands counted, in order.
    const std::vector<sim::Opcode>& Counted() const { return m_counted; }

    const Library& library;
    ProgressRecord progress;
    /// For a job whose reports come before each piece of its work, as image writing's, and so stop short
    /// of 100.
    bool reportsBeforeWork = false;

private:
    class Source final : public MemorySource {
    public:
        Source(Trial& trial, Bytes bytes, uint32_t type, uint32_t size)
            : MemorySource(std::move(bytes), type, size), m_trial(trial) {}
        HRESULT Read(uint8_t* buffer, uint32_t count, uint32_t* read) override;

    private:
        Trial& m_trial;
    };

    bool Strikes(Victim victim);
    void CheckProgress();
    void Afflict(sim::ScsiUnit& drive, Victim role, std::function<void()> reset = nullptr);
    template <class Unit>
    void Retire(std::deque<RigOf<Unit>>& rigs);

    const Fault m_fault;
    size_t m_operations = 0;
    std::optional<sim::Opcode> m_struckOpcode;
    std::vector<sim::Opcode> m_counted;
    /// In the second run, the next recorder to be handed out again.
    std::optional<size_t> m_reused;
    std::optional<bool> m_succeeded;
    /// The drive whose latest unlock, or latest flush, was failed.
    const sim::ScsiUnit* m_mayStayLocked = nullptr;
    const sim::ScsiUnit* m_mayStayRecording = nullptr;
    std::deque<Rig> m_recorders;
    std::deque<RigOf<sim::TapeDrive>> m_tapeDrives;
    std::deque<Source> m_sources;
    std::vector<Finding> m_findings;
};

} // namespace tessaly::test
