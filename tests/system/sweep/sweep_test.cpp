// Fails operation N of each job for every N, once and for good. A run must end promptly, either with a
// failure or with the right result, and hand everything back.

#include "system/discs/source_discs.h"
#include "system/sweep/jobs.h"
#include "system/sweep/process_watch.h"

namespace tessaly::test {
namespace {

using sim::BlankDisc;
using sim::Closure;
using sim::FormatState;
using sim::FormattedDisc;
using sim::Medium;
using sim::Opcode;
using enum sim::MediumKind;
using enum Victim;

/// What a job may get wrong, and still report success, when that one command fails.
struct Tolerance {
    // Compared with the opcode of the struck command. A fault that struck no command has no
    // opcode, which equals none of these, so its findings cannot be excused.
    Opcode failed;
    Flaw flaw;
};

struct Row {
    const char* name;
    // A function instead of a finished job, so that the table itself builds no discs; the fixture
    // calls it once for each test.
    Job (*make)();
    // Each is swept twice, and the job must perform such an operation at least once in each sweep,
    // or the test fails.
    std::vector<Victim> victims;
    std::vector<Tolerance> tolerated = {};
};

// The rows copy this while the table is initialised, so it must stay above them in the same file.
const std::vector kBurn = {Target, Reads, EmptyReads};

constexpr uint8_t kTao = WRITEMETHOD_TAO;
constexpr uint8_t kDao = WRITEMETHOD_DAO;
constexpr uint8_t kRaw = WRITEMETHOD_RAW;
constexpr uint32_t kTest = BURNPARAM_TESTWRITE;
constexpr uint32_t kKeepOpen = BURNPARAM_KEEPDISCOPEN;

sim::CdTrack Data(int32_t blocks, uint32_t session = 1) {
    return Track(SectorFormat::Mode1, blocks, 150, session);
}

// A pregap of 150 blocks is 2 seconds at 75 blocks a second.
sim::CdTrack Audio(int32_t blocks, int32_t pregap = 150) {
    return Track(SectorFormat::Audio, blocks, pregap);
}

/// With a lead-in of a few writes in place of some hundred.
Medium BlankCd() {
    Medium disc = BlankDisc(CdR);
    disc.leadInStart = -250;
    return disc;
}

Medium Cd(std::vector<sim::CdTrack> tracks, Closure closure = Closure::Finalized) {
    return sim::MakeCd({.tracks = std::move(tracks)}, CdR, closure);
}

/// The drive pads the first track to four seconds.
Medium MixedAtOnce() {
    sim::CdTrack first = AtOnce(Audio(30));
    // The disc is laid out with the padded length, so that the second track starts where the
    // padding puts it.
    first.length = sim::cd::kShortestTrack;
    Medium disc = Cd({first, AtOnce(Data(40))});
    // Set back only after the layout: the first track then counts its own 30 blocks, and the
    // second keeps its place behind the padding.
    disc.tracks[0].length = 30;
    return disc;
}

/// ECMA-130 ends a data track that audio follows with a post-gap of 2 seconds of zero user data.
Medium Mixed(Closure closure = Closure::Finalized) {
    sim::CdTrack data = Data(40);
    data.length = 40 + 150;
    return Cd({data, Audio(30)}, closure);
}

/// A pause is only looked for behind a track of four seconds.
Medium Album(int32_t firstLength = 30) {
    // CopyFromAudioCd asks for 300 blocks, which is 4 seconds at 75 blocks a second, so that the
    // one-second pause of 75 blocks is looked for; the other rows keep 30.
    sim::CdContent content{.tracks = {Audio(firstLength), Audio(20, 75)},
                           .mcn = "4006381333931",
                           .cdTextPacks = sim::MakeCdText({{kTitle, {"Album", "One", "Two"}}})};
    content.tracks[1].isrc = "USABC2400001";
    return sim::MakeCd(content, CdR);
}

Recording Appended(uint8_t method, Closure closure = Closure::Appendable, uint32_t flags = 0) {
    const sim::CdTrack first = AtOnce(Data(20));
    // The new track joins session 1 only if that is open and no flag is given, as in
    // CdAppendedTrack. CdClosedFirst passes a flag that closes the session first, and
    // CdAppendedSession starts from a closed one, so both expect session 2.
    const sim::CdTrack second = Data(40, closure == Closure::OpenSession && flags == 0 ? 1 : 2);
    return {Cd({first}, closure), Cd({first, method == kTao ? AtOnce(second) : second}), method, flags};
}

/// A host gets session-at-once only as a fallback.
Recording SessionAtOnce() {
    // The job asks for raw writing and the drive refuses it, which forces the fallback.
    return {BlankCd(), Mixed(), kRaw, 0, {.refusedWriteTypes = {sim::WriteType::Raw}}};
}

Medium TwoSessions() {
    return Cd({Audio(20), AtOnce(XaTrack(20, 0, 2))});
}

Medium DataOn(MediumKind kind, Closure closure = Closure::Finalized, int32_t blocks = 80) {
    return sim::DataDisc(kind, Noise(2048 * blocks, blocks), closure);
}

Recording Dvd(MediumKind kind, uint32_t flags = 0) {
    // Only the flag that keeps the disc open changes the closure. With a test write this disc
    // merely supplies the content, since the target must stay blank.
    return {BlankDisc(kind), DataOn(kind, flags & kKeepOpen ? Closure::Appendable : Closure::Finalized), kTao,
            flags};
}

// The ending is the format state that the disc must be left in. A blank DVD+RW is expected to end
// as Stopped, one formatted beforehand as Complete.
Recording Overwritten(Medium before, FormatState ending = FormatState::Complete) {
    // Reads the kind before the return statement moves the disc away.
    Medium after = DataOn(before.kind);
    after.format = ending;
    return {std::move(before), std::move(after)};
}

Recording TwoTracks(MediumKind kind, uint32_t flags = 0) {
    // The first track of 80 blocks leaves its session open for the second of 48, which finalizes
    // the disc.
    Medium after = DataOn(kind, Closure::OpenSession);
    sim::AddDataTrack(after, Noise(2048 * 48), Closure::Finalized);
    return {BlankDisc(kind), after, kTao, flags};
}

Recording DualLayer() {
    Recording recording = Dvd(DvdPlusRDl);
    // Of the 80 blocks, 48 go before the split and 32 after it. The split is a multiple of 16, the
    // number of sectors in an ECC block of a DVD.
    recording.after.layerSplit = 48;
    recording.after.layerSplitFixed = true;
    return recording;
}

// clang-format off
const Row kRows[] = {
    {"CdTrackAtOnce",     [] { return Burn({BlankCd(), MixedAtOnce(), kTao}); }, kBurn},
    {"CdSessionAtOnce",   [] { return Burn(SessionAtOnce()); }, kBurn},
    {"CdDiscAtOnce",      [] { return Burn({BlankCd(), Mixed(Closure::Appendable), kDao}); }, kBurn},
    {"CdText",            [] { return Burn({BlankCd(), Album(), kDao}); }, kBurn},
    // Without its option bit, a lead-in that cannot be written costs only the text.
    {"CdTextOptional",    [] { return Burn({BlankCd(), Album(), kDao, 0, {}, BURNOPTION_FAIL_ON_FLUSH}); }, {Target},
                          {{Opcode::Write10, Flaw::Labels}}},
    {"CdRaw",             [] { return Burn({BlankCd(), Album(), kRaw}); }, kBurn},
    {"CdAppendedTrack",   [] { return Burn(Appended(kTao, Closure::OpenSession)); }, {Target}},
    {"CdAppendedSession", [] { return Burn(Appended(kDao)); }, {Target}},
    {"CdClosedFirst",     [] { return Burn(Appended(kTao, Closure::OpenSession, BURNPARAM_CLOSEOPENSESSIONFIRST)); }, {Target}},
    {"CdDirect",          [] { return WriteDirectly({BlankCd(), MixedAtOnce()}); }, {Target}},
    {"CdDirectAppended",  [] { return WriteDirectly(Appended(kTao, Closure::OpenSession, BURNPARAM_CLOSEOPENSESSIONFIRST)); }, {Target}},

    {"DvdPlusR",          [] { return Burn(Dvd(DvdPlusR)); }, kBurn},
    {"DvdDualLayer",      [] { return Burn(DualLayer()); }, {Target}},
    {"DvdDiscAtOnce",     [] { return Burn(Dvd(DvdR)); }, kBurn},
    {"DvdIncremental",    [] { return Burn(Dvd(DvdR, kKeepOpen)); }, kBurn},
    {"DvdTracks",         [] { return Burn(TwoTracks(DvdR)); }, kBurn},
    {"DvdRestricted",     [] { return Burn(Overwritten(DataOn(DvdRwRestricted, Closure::Finalized, 16))); }, kBurn},
    {"DvdPlusRw",         [] { return Burn(Overwritten(BlankDisc(DvdPlusRw), FormatState::Stopped)); }, kBurn},
    {"DvdPlusRwFormatted", [] { return Burn(Overwritten(FormattedDisc(DvdPlusRw))); }, {Target}},
    {"DvdRam",            [] { return Burn(Overwritten(BlankDisc(DvdRam))); }, kBurn},
    {"BdR",               [] { return Burn(Dvd(BdR)); }, {Target}},
    {"BdRe",              [] { return Burn(Overwritten(BlankDisc(BdRe))); }, {Target}},
    {"HdDvdRw",           [] { return Burn(Overwritten(BlankDisc(HdDvdRw))); }, {Target}},

    {"TestCdTrackAtOnce", [] { return Burn({BlankCd(), MixedAtOnce(), kTao, kTest}); }, kBurn},
    {"TestCdDiscAtOnce",  [] { return Burn({BlankCd(), Album(), kDao, kTest}); }, kBurn},
    {"TestCdDirect",      [] { return WriteDirectly({BlankCd(), MixedAtOnce(), kTao, kTest}); }, {Target}},
    {"TestCdUnable",      [] { return Burn({BlankCd(), MixedAtOnce(), kTao, kTest, {.testWrite = false}}); }, {Target}},
    {"TestDvdDiscAtOnce", [] { return Burn(Dvd(DvdR, kTest)); }, kBurn},
    {"TestDvdTracks",     [] { return Burn(TwoTracks(DvdR, kTest)); }, kBurn},
    {"TestDvdPlusR",      [] { return Burn(Dvd(DvdPlusR, kTest)); }, {Target}},

    {"CopyFromAudioCd",   [] { return Copy({BlankCd(), Album(300)}); }, {SourceDrive}},
    {"CopyFromDataCd",    [] { return Copy({BlankCd(), Cd({Data(40)}, Closure::Appendable)}); }, {SourceDrive}},
    {"CopyFromSessions",  [] { return Copy({BlankCd(), TwoSessions()}); }, {SourceDrive}},
    {"CopyToSessions",    [] { return Copy({BlankCd(), TwoSessions()}); }, {Target}},
    {"CopyDvdTracks",     [] { return Copy(TwoTracks(DvdR)); }, {SourceDrive}},
    {"CopyDualLayer",     [] { return Copy(DualLayer()); }, {SourceDrive}},
    {"BurnToTwoDrives",   [] { return BurnTwice(Dvd(DvdPlusR)); }, kBurn},
    {"CopyToTwoDrives",   [] { return CopyTwice(Dvd(DvdR)); }, {SourceDrive}},

    {"ImageOfCd",         [] { return WriteDiscImage(Cd({XaTrack(20)})); }, {SourceDrive}},
    {"ImageOfDvd",        [] { return WriteDiscImage(DataOn(DvdRom)); }, {SourceDrive}},
    {"ImageOfSession",    [] { return WriteSessionImage(Album()); }, {Reads, EmptyReads}},
    {"ImageToCd",         [] { return BurnImage({BlankCd(), Mixed()}); }, {Target}},
    {"ImageToDvd",        [] { return BurnImage(Dvd(DvdR)); }, {Target}},

    {"Tape",              [] { return WriteTape(0); }, {Target}},
    {"TapeVerified",      [] { return WriteTape(BURNPARAM_DLT_VERIFYAFTERWRITE); }, {Target}},
    {"EraseCd",           [] { return Erase(DataOn(CdRw)); }, {Target}},
    {"EraseDvd",          [] { return Erase(DataOn(DvdRwSequential)); }, {Target}},
};
// clang-format on

std::string Describe(const Fault& fault) {
    // Indexed by the value of the victim, so the order must be that of the enumerators of Victim.
    constexpr const char* kOperations[] = {"", "command", "source command", "read", "empty read"};
    if (fault.victim == Nobody)
        return "no fault";
    // The inner parentheses make a string of the space and the number first. Without them the
    // space would be added to the pointer as an offset. Index 7 gives, for instance, "read 7
    // once".
    return kOperations[static_cast<size_t>(fault.victim)] + (' ' + std::to_string(fault.index)) +
           (fault.forGood ? " for good" : " once");
}

// Gives an empty text when no command was struck, so that it can be put into any report line.
std::string Describe(std::optional<Opcode> opcode) {
    char text[16] = "";
    if (opcode)
        std::snprintf(text, sizeof text, " (%02Xh)", static_cast<unsigned>(*opcode));
    return text;
}

// Runs one job again and again, each time with a fresh trial and another fault. Findings gather as
// text in the report, which the test body judges.
class Sweep : public testing::TestWithParam<Row> {
protected:
    // Raises the index until a run ends without reaching the fault, which shows that the job has
    // no further operation to fail. If a job reaches indexes 0 to 39, there are 41 runs, checked
    // for handles in batches of 16, 16 and 9.
    void RunEveryFault(Victim victim, bool forGood) {
        constexpr size_t kBatch = 16;
        Fault fault{victim, 0, forGood};
        std::vector<Fault> batch;
        for (bool struck = true; struck; ++fault.index) {
            struck = Run(batch.emplace_back(fault));
            // Without this a row could name a victim that its job does not have, and the sweep
            // would pass with nothing tested.
            if (!struck && fault.index == 0)
                Report(fault, ": never happens");
            // The last run ends the sweep, so it also flushes a batch that is not full.
            if (!struck || batch.size() == kBatch)
                CheckHandles(std::exchange(batch, {}));
        }
    }

    /// The C++ runtime makes a few handles on first need and keeps them. A leak is one that repeats.
    void CheckHandles(const std::vector<Fault>& batch) {
        // Each call compares with the count of the call before and stores the new one, so growth
        // is blamed on the runs in between and not reported again later.
        const auto grew = [this] {
            const size_t before = std::exchange(m_handles, OpenHandles());
            return m_handles > before;
        };
        const auto leaks = [&](const Fault& fault) {
            Run(fault);
            return grew();
        };
        if (!grew())
            return;
        // The batch shows only that some run left a handle, so each fault is run again by itself.
        // The second repeat takes place only if the first one grew the count, and a fault is
        // reported only if both did.
        for (const Fault& fault : batch) {
            if (leaks(fault) && leaks(fault))
                Report(fault, ": a handle is left open");
        }
    }

    void Report(const Fault& fault, const std::string& text) { m_report += Describe(fault) + text + '\n'; }

    /// Whether the job came as far as the fault.
    bool Run(const Fault& fault) {
        // Restarts the clock for this run and gives the watchdog the text to print should the job
        // hang.
        m_watchdog.Watch(Describe(fault));
        // Counted before the trial exists, so that whatever the trial or the job starts and does
        // not end shows up. The watchdog's own thread is already in the count, because its
        // constructor waits for that.
        const int threads = RunningThreads();
        Trial trial(m_library, fault);
        try {
            m_job(trial);
        } catch (const std::exception& error) {
            // An exception becomes a finding like the others, so the checks below still take place
            // and the sweep goes on with the next fault.
            trial.Expect(Flaw::Result, testing::AssertionFailure() << error.what());
        }
        // This check and the next must precede the call of Finish, which hands over the findings.
        trial.Forbid(RunningThreads() != threads, "a thread is still running");
        trial.Forbid(!m_components.AllReleased(), "a component is still held");
        // The next run must be judged by its own components alone.
        m_components.Clear();
        for (const Finding& finding : trial.Finish()) {
            if (!Tolerates(trial.StruckOpcode(), finding.flaw))
                Report(fault, Describe(trial.StruckOpcode()) + ": " + finding.text);
        }
        // Ends the loop over the indexes when false.
        return trial.Struck();
    }

    // Both the command and the flaw must match. In CdTextOptional a failed WRITE may cost the
    // labels, but a wrong result after the same failure is still reported.
    bool Tolerates(std::optional<Opcode> failed, Flaw flaw) {
        for (const Tolerance& tolerance : GetParam().tolerated) {
            if (tolerance.failed == failed && tolerance.flaw == flaw) {
                // The row outlives the test, so the address identifies the entry, and a set counts
                // it once however many faults need it.
                m_needed.insert(&tolerance);
                return true;
            }
        }
        return false;
    }

    Library m_library;
    CallJournal m_components{"quirkbook.dll", "titlescope.dll", "volscan.dll"};
    // Declared before the job, so that the clock already runs while the job's discs are made.
    Watchdog m_watchdog;
    Job m_job = GetParam().make();
    // The count at the last check, which the next one is compared with.
    size_t m_handles = 0;
    std::set<const Tolerance*> m_needed;
    /// Kept for the end, since a test's first failure starts a thread.
    std::string m_report;
};

TEST_P(Sweep, FailsOrSucceedsTruly) {
    // The job must succeed without a fault first, or the findings under faults would say nothing.
    // This run also lets handles that are made once and kept come into being before the first
    // count.
    Run({});
    ASSERT_TRUE(m_report.empty()) << m_report;
    m_handles = OpenHandles();
    for (const Victim victim : GetParam().victims) {
        // A fault that strikes once lets a retry succeed; one for good also strikes the retries,
        // which must then come to an end.
        RunEveryFault(victim, false);
        RunEveryFault(victim, true);
    }
    EXPECT_TRUE(m_report.empty()) << m_report;
    // An entry that excused no finding in the whole sweep fails the test, so that the table cannot
    // keep outdated exceptions.
    EXPECT_EQ(m_needed.size(), GetParam().tolerated.size()) << "the row tolerates more than it must";
}

// The names of the rows become part of the test names, so they must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(, Sweep, testing::ValuesIn(kRows), [](const auto& row) { return row.param.name; });

} // namespace
} // namespace tessaly::test
