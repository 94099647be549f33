// Resets the recorder just before a command of each job, as a power failure or a bus reset would. The
// job must fail or leave exactly the disc asked for, and the next job on the same agent, with a fresh
// disc, must succeed. WRITEs are left out, and of a run of like commands (the polls of a wait, the reads
// of a search) only the first is taken, which keeps every kind of command at every stage.

#include "system/discs/source_discs.h"
#include "system/sweep/jobs.h"
#include "system/sweep/process_watch.h"

namespace tessaly::test {
namespace {

using sim::BlankDisc;
using sim::Closure;
using sim::Medium;
using enum sim::MediumKind;

struct Row {
    const char* name;
    Job (*make)();
};

constexpr uint32_t kKeepOpen = BURNPARAM_KEEPDISCOPEN;

Medium ShortLeadIn(Medium disc) {
    disc.leadInStart = -250;
    return disc;
}

Recording OnCd(uint8_t method, sim::CdTrack track, Closure closure, uint32_t flags = 0) {
    return {ShortLeadIn(BlankDisc(CdR)), sim::MakeCd({.tracks = {track}}, CdR, closure), method, flags};
}

sim::CdTrack Data() {
    return Track(SectorFormat::Mode1, 40, 150);
}

Recording OnDvd(sim::MediumKind kind, uint32_t flags = 0,
                sim::FormatState format = sim::FormatState::Complete) {
    Medium after = sim::DataDisc(kind, Noise(2048 * 80, 80),
                                 flags & kKeepOpen ? Closure::Appendable : Closure::Finalized);
    after.format = format;
    return {BlankDisc(kind), std::move(after), WRITEMETHOD_TAO, flags};
}

/// A drive that takes its time over a flush, and loses the cached blocks to a reset meanwhile.
Recording Slowly(Recording recording) {
    recording.options.flushTakesTime = true;
    return recording;
}

// clang-format off
const Row kRows[] = {
    {"CdTrackAtOnce",     [] { return Burn(OnCd(WRITEMETHOD_TAO, AtOnce(Data()), Closure::Appendable)); }},
    {"TestCdTrackAtOnce", [] { return Burn(OnCd(WRITEMETHOD_TAO, AtOnce(Data()), Closure::Finalized, BURNPARAM_TESTWRITE)); }},
    {"CdDiscAtOnce",      [] { return Burn(OnCd(WRITEMETHOD_DAO, Data(), Closure::Appendable)); }},
    {"CdRaw",             [] { return Burn(OnCd(WRITEMETHOD_RAW, Data(), Closure::Finalized)); }},
    {"CdDirect",          [] { return WriteDirectly(OnCd(WRITEMETHOD_TAO, AtOnce(Data()), Closure::Appendable)); }},
    {"DvdPlusR",          [] { return Burn(OnDvd(DvdPlusR)); }},
    {"DvdIncremental",    [] { return Burn(OnDvd(DvdR, kKeepOpen)); }},
    {"DvdDiscAtOnce",     [] { return Burn(OnDvd(DvdR)); }},
    {"TestDvdDiscAtOnce", [] { return Burn(OnDvd(DvdR, BURNPARAM_TESTWRITE)); }},
    {"DvdPlusRw",         [] { return Burn(OnDvd(DvdPlusRw, 0, sim::FormatState::Stopped)); }},
    {"DvdRam",            [] { return Burn(OnDvd(DvdRam)); }},
    {"BdRe",              [] { return Burn(OnDvd(BdRe)); }},
    {"CdSlowFlush",       [] { return Burn(Slowly(OnCd(WRITEMETHOD_DAO, Data(), Closure::Appendable))); }},
    {"DvdPlusRwSlowFlush", [] { return Burn(Slowly(OnDvd(DvdPlusRw, 0, sim::FormatState::Stopped))); }},
    {"BdReSlowFlush",     [] { return Burn(Slowly(OnDvd(BdRe))); }},
};
// clang-format on

class ResetSweep : public testing::TestWithParam<Row> {
protected:
    /// What is wrong with the run, and with the next job after it.
    std::string Run(const Fault& fault) {
        m_watchdog.Watch("reset before command " + std::to_string(fault.index));
        Trial trial(m_library, fault);
        const auto run = [&] {
            try {
                m_job(trial);
            } catch (const std::exception& error) {
                trial.Expect(Flaw::Result, testing::AssertionFailure() << error.what());
            }
        };
        run();
        m_counted = trial.Counted();
        trial.Again();
        run();
        std::string text;
        for (const Finding& finding : trial.Finish())
            text += finding.text + '\n';
        return text;
    }

    Library m_library;
    Watchdog m_watchdog;
    Job m_job = GetParam().make();
    std::vector<sim::Opcode> m_counted;
};

TEST_P(ResetSweep, FailsOrSucceedsTrulyAndTheNextJobSucceeds) {
    constexpr Fault kNever{.victim = Victim::Target, .index = SIZE_MAX, .reset = true};
    ASSERT_EQ(Run(kNever), "");
    const std::vector<sim::Opcode> commands = m_counted;
    ASSERT_FALSE(commands.empty());
    std::string report;
    for (size_t index = 0; index < commands.size(); ++index) {
        if (index > 0 && commands[index] == commands[index - 1])
            continue;
        char heading[48];
        std::snprintf(heading, sizeof heading, "reset before command %zu (%02Xh): ", index,
                      static_cast<unsigned>(commands[index]));
        if (const std::string found = Run({.victim = Victim::Target, .index = index, .reset = true});
            !found.empty())
            report += heading + found;
    }
    EXPECT_EQ(report, "");
}

INSTANTIATE_TEST_SUITE_P(, ResetSweep, testing::ValuesIn(kRows),
                         [](const auto& row) { return row.param.name; });

} // namespace
} // namespace tessaly::test
