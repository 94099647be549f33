/*
 * Copies discs whose files, not sectors, are carried over, with journalled components standing in
 * for the scanner and the writers. The fixture describes the source volume in an ini file and in a
 * folder for the drive, a Manager runs the copy, and the journal gives back the component calls in
 * order. Packet discs go through the volume components entry by entry, while a DVD of several
 * sessions is rebuilt from the files that its drive letter shows. Injected failures then check
 * that errors come back and that components and drives are released.
 */
#include "system/discs/source_discs.h"

namespace tessaly::test {
namespace {

using testing::Contains;
using testing::ElementsAreArray;
using testing::StartsWith;

// None of the successful copies gives this code, so finding it as the result means that the failed
// call's own error was passed on.
constexpr HRESULT kInjected = E_ACCESSDENIED;

// Entries 1 and 3 are reserved names that a copy leaves out. Entry 4 differs from entry 1 in case
// alone and is copied, so the names are compared with regard to case.
constexpr const char* kEntries = "Entry0=notes.txt\nEntry1=Non-Allocatable Space\nEntry2=Photos\n"
                                 "Entry3=.Sys-Reserved-RW-Bitmap.GROW\nEntry4=non-allocatable space\n";

sim::Medium PacketDisc(sim::Closure closure = sim::Closure::OpenSession) {
    return sim::PacketCd(Noise(2048 * 320), closure);
}

sim::Medium TwoSessionDvd() {
    // The first session stays appendable so that the second can be added, and the second finalizes
    // the disc.
    sim::Medium disc = sim::DataDisc(MediumKind::DvdPlusR, Noise(2048 * 32), sim::Closure::Appendable);
    sim::AddDataTrack(disc, Noise(2048 * 32), sim::Closure::Finalized);
    return disc;
}

class ComponentCopy : public testing::Test {
protected:
    // Replaces the whole description, so lines from an earlier call do not remain.
    void DescribeVolume(const std::string& lines) const { folder.Write("volscan.ini", "[Volume]\n" + lines); }

    /// Fails each call of a copy in turn: only those in `tolerated` may leave it successful.
    void SweepCalls(const Manager& manager, const Rig& target, const std::vector<std::string>& tolerated) {
        journal.Clear();
        // An undisturbed copy supplies the list of calls. Each later round repeats it with one
        // failure, which works because the calls before that point come in the same order again.
        Require(manager.CopyTo(target));
        const std::vector<std::string> calls = journal.Calls();
        for (size_t index = 0; index < calls.size(); ++index) {
            journal.Clear();
            journal.FailCall(index, kInjected);
            const bool harmless = std::ranges::any_of(
                tolerated, [&](const auto& name) { return calls[index].starts_with(name); });
            EXPECT_EQ(manager.CopyTo(target), harmless ? S_OK : kInjected) << calls[index];
            EXPECT_TRUE(journal.AllReleased()) << calls[index];
            EXPECT_TRUE(target.IsIdle()) << calls[index];
        }
    }

    // Comes first, because the journal and the library are both built from paths in this folder.
    const Installation folder{"volscan.dll", "volforge.dll", "fstacker.dll", "titlescope.dll"};
    CallJournal journal{{"volscan.dll", "volforge.dll", "fstacker.dll", "titlescope.dll"}, folder.Path()};
    const Library library{folder.ModulePath()};
};

TEST_F(ComponentCopy, APacketDiscIsCopiedEntryByEntry) {
    DescribeVolume(std::string("Flags=0x10080000\nLabel=BACKUP\n") + kEntries);
    folder.Write("drive-R/notes.txt", "");
    const Rig source(library, PacketDisc());
    const Rig target(library, DriveLetter{"T:"}, sim::BlankDisc(MediumKind::CdRw));
    const Manager manager(library, source);
    EXPECT_EQ(manager.Kind(), DISCSOURCE_FILES);
    // A source made of files has no sector image to write, and its copy cannot be run as a test
    // write either.
    EXPECT_EQ(manager.WriteImage(folder.Path("disc.ixb")), E_NOTIMPL);
    EXPECT_EQ(manager.CopyTo(target, BURNPARAM_TESTWRITE), E_NOTIMPL);

    ASSERT_EQ(manager.CopyTo(target, BURNPARAM_DONOTEJECTAFTERBURNING), S_OK);
    // The full order is fixed here. Label and plan are read before the target is attached, the
    // target is set up before the first entry goes in, Write follows the last entry, and the
    // target is detached before the source. Of the five entries, 0, 2 and 4 are copied.
    EXPECT_THAT(journal.Calls(), ElementsAreArray({"GetVolumeFlags(R:)",
                                                   "Source.Attach(R:)",
                                                   "GetVolumeLabel()",
                                                   "Source.GetRoot()",
                                                   "SetWorkFolder(W:\\work)",
                                                   "PlanCopy(T:, 4, 0x10000)",
                                                   "GetEntryCount()",
                                                   "Target.Attach(T:)",
                                                   "Open(R:\\, 0x0)",
                                                   "GetContentKind()",
                                                   "Open2(R:\\, 0x0)",
                                                   "GetVideoInfo(0x0)",
                                                   "SetWriteFlags(0x80000004)",
                                                   "Target.GetRoot()",
                                                   "SetVolumeLabel(BACKUP)",
                                                   "GetEntryCount()",
                                                   "GetEntry(0)",
                                                   "CopyEntry(0, 0, 0, 0)",
                                                   "GetEntry(1)",
                                                   "GetEntry(2)",
                                                   "CopyEntry(2, 0, 0, 0)",
                                                   "GetEntry(3)",
                                                   "GetEntry(4)",
                                                   "CopyEntry(4, 0, 0, 0)",
                                                   "Write(W:\\work, 0, 0xffffffff, 0x81200000, 0)",
                                                   "Target.Detach()",
                                                   "Source.Detach()"}));
    EXPECT_EQ(manager.CopyTo(target, BURNPARAM_SAVETOFILEFIRST), E_PACKET_COPY_FAILED);
    // A failure in attaching the target, in looking for video content or in detaching does not
    // spoil the copy. Any other failing call has to end it with that call's error.
    SweepCalls(manager, target, {"Target.Attach", "Open", "GetVideoInfo", "Target.Detach", "Source.Detach"});
}

TEST_F(ComponentCopy, TheWritersFlagsFollowTheContentAndTheTarget) {
    // `setup` is what SetWriteFlags gets before the files go in, and `closing` is the fourth
    // argument of Write. For VIDEO_RM the first changes with the target while the second stays
    // 0x2000c.
    const struct {
        const char* file;
        MediumKind target;
        const char* setup;
        const char* closing;
    } cases[] = {
        {"plain", MediumKind::DvdPlusR, "0x3", "0xc"},
        {"DVD_RTAV/VR_MANGR.IFO", MediumKind::DvdRwSequential, "0x203", "0xc"},
        {"VIDEO_RM/x", MediumKind::DvdPlusRw, "0x40000103", "0x2000c"},
        {"VIDEO_RM/x", MediumKind::DvdR, "0x1103", "0x2000c"},
        {"VIDEO_RM/x", MediumKind::BdR, "0x40001103", "0x2000c"},
        {"VIDEO_RM/x", MediumKind::BdRe, "0x80000003", "0x2000c"},
    };
    DescribeVolume("Flags=0x10000000\n");
    const Rig source(library, Dvd());
    const Manager manager(library, source);
    for (const auto& row : cases) {
        // Leaves one file on the source, so that this file alone decides the row. Source and
        // manager are kept, so the content has to be looked at anew for each copy.
        std::filesystem::remove_all(folder.Path("drive-R"));
        folder.Write(std::string("drive-R/") + row.file, "");
        const Rig target(library, sim::BlankDisc(row.target));
        journal.Clear();
        ASSERT_EQ(manager.CopyTo(target, BURNPARAM_SAVETOFILEFIRST), S_OK);
        EXPECT_THAT(journal.Calls(),
                    testing::IsSupersetOf<std::string>(
                        {std::string("SetWriteFlags(") + row.setup + ")", "SetVolumeLabel( )",
                         std::string("Write(W:\\work, 0x10000000, 0xffffffff, ") + row.closing + ", 0)"}));
    }
}

TEST_F(ComponentCopy, TheWriterEstimatesAPacketCopy) {
    DescribeVolume(std::string("Flags=0x10200000\n") + kEntries);
    const Rig source(library, PacketDisc());
    const Rig target(library, DriveLetter{"T:"}, sim::BlankDisc(MediumKind::CdRw));
    // The Manager is a temporary that is gone after this line, so the interface pointer has to
    // keep the object alive by itself.
    const auto estimator = Manager(library, source).Get<IQVDiscManager5>();
    uint32_t capacity = 0;
    uint32_t needed = 0;
    // Starts out non-null, so the null expected after the first estimate shows that the call
    // cleared it.
    void* workData = &needed;
    EXPECT_EQ(estimator->EstimateCopySizeEx(0, target.agent, "W:", &capacity, &needed, &workData), S_OK);
    EXPECT_THAT(std::tuple(capacity, needed, workData), testing::FieldsAre(450, 500, nullptr));
    EXPECT_THAT(journal.Calls(), Contains("PlanCopy(T:, 3, 0x10000)"));
    // Both sizes may be left out. With the image saved to a file first, the estimate hands out
    // work data, which it did not do for a direct copy.
    EXPECT_EQ(estimator->EstimateCopySizeEx(BURNPARAM_SAVETOFILEFIRST, target.agent, "W:", nullptr, nullptr,
                                            &workData),
              S_OK);
    EXPECT_NE(workData, nullptr);
    EXPECT_TRUE(journal.AllReleased());
}

TEST_F(ComponentCopy, ADvdOfSeveralSessionsIsRebuiltFromTheFilesAtItsRoot) {
    // The letter C: makes the copy list the real root of the machine's system drive, while the
    // simulated disc supplies the sessions.
    const Rig source(library, DriveLetter{"C:"}, TwoSessionDvd());
    const Rig target(library, DriveLetter{"T:"}, sim::BlankDisc(MediumKind::DvdPlusR));
    const Manager manager(library, source);
    EXPECT_EQ(manager.Kind(), DISCSOURCE_FILES);

    // Only a drive's root will do, and other programs come and go in it: look for what is known to be there.
    const std::string name = "tessaly-" + std::to_string(GetCurrentProcessId()) + ".tmp";
    // The file is deleted when its handle closes, which happens on each way out of the test.
    const std::unique_ptr<void, decltype(&CloseHandle)> file(
        CreateFileA(("C:\\" + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                    FILE_FLAG_DELETE_ON_CLOSE, nullptr),
        CloseHandle);
    if (file.get() == INVALID_HANDLE_VALUE)
        GTEST_SKIP() << "the root of C: cannot be written";
    journal.Clear();
    ASSERT_EQ(manager.CopyTo(target), S_OK);

    std::vector<std::string> calls = journal.Calls();
    EXPECT_THAT(calls, Contains("AddFile(C:\\" + name + ", " + name + ", 0, 0, 0)"));
    // The folder's spelling differs between machines, so case is ignored here.
    EXPECT_THAT(calls, Contains(testing::StrCaseEq("AddFolder(C:\\windows, windows, 0, 1, 0, 0, 0)")));
    EXPECT_THAT(calls.back(), StartsWith("Burn")) << "nothing is added too late";
    // The additions depend on what the root holds, so they are taken out and the fixed frame
    // remains. The project comes with an item of its own, and the copy removes item 0 and counts
    // again before it adds anything.
    std::erase_if(calls, [](const std::string& call) { return call.starts_with("Add"); });
    EXPECT_THAT(calls, testing::ElementsAre("SetRecorder(T:)", "GetProject()", "GetItemCount()",
                                            "RemoveItem(0)", "GetItemCount()", StartsWith("SetVolumeLabel("),
                                            "Burn(W:\\work, 0x1, 0xffffffff, 0)"));

    // Here no failure is tolerated, unlike in the packet copy: each of these calls ends the copy
    // with its own error.
    for (const char* call : {"SetRecorder", "GetProject", "GetItemCount", "RemoveItem", "AddFile",
                             "AddFolder", "SetVolumeLabel", "Burn"}) {
        journal.Clear();
        journal.FailCalls(call, kInjected);
        EXPECT_EQ(manager.CopyTo(target), kInjected) << call;
        EXPECT_TRUE(journal.AllReleased()) << call;
        EXPECT_TRUE(target.IsIdle()) << call;
    }
}

TEST_F(ComponentCopy, NoEmptyDiscIsBurnedForASourceThatWindowsDoesNotShow) {
    const Rig target(library, sim::BlankDisc(MediumKind::DvdPlusR));
    // One letter names a drive that Windows is not expected to have, and the other is no drive
    // letter at all. With no files to list, the copy has to fail.
    for (const char* letter : {"B:", "src"}) {
        const Rig source(library, DriveLetter{letter}, TwoSessionDvd());
        EXPECT_TRUE(FAILED(Manager(library, source).CopyTo(target))) << letter;
    }
    // The journal still holds the calls of both rounds, so this covers the two sources together.
    EXPECT_THAT(journal.Calls(), testing::Not(Contains(StartsWith("Burn"))));
}

} // namespace
} // namespace tessaly::test
