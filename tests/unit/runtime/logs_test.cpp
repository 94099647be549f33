/*
 * Tests the shared log that goes to a host's sink, the log file, and the text dumps written
 * through them. SharedLog attaches a recording sink to the module-wide log and detaches everything
 * again, since both log destinations outlive a single test. Log feeds both destinations from one
 * call, and one test closes the file log while threads are still writing to it. The remaining
 * tests use log objects of their own.
 */
#include "runtime/dumps.h"
#include "runtime/file_log.h"
#include "runtime/log.h"
#include "runtime/windows_version.h"
#include "support/callbacks.h"
#include "support/test_data.h"

#include <gmock/gmock.h>
#include <thread>

namespace tessaly::test {
namespace {

using testing::MatchesRegex;

class SharedLog : public testing::Test {
protected:
    void Attach(uint32_t flags) { ShareLog.AttachSink(&sink, SHARE_LOG_SOURCE_ID, flags); }
    // Detaching comes first, so that a count of one proves that the log released the sink, which
    // is destroyed with the fixture.
    void TearDown() override {
        ShareLog.AttachSink(nullptr, 0, 0);
        SetDiscManagerLog(nullptr);
        EXPECT_EQ(sink.References(), 1u);
    }

    SinkRecord sink;
};

TEST_F(SharedLog, AFailureBecomesTheLastErrorAndASuccessLeavesIt) {
    // No sink is attached yet, so the entry is refused and the refusal becomes the last error.
    EXPECT_EQ(ShareLog.LogStep("lost"), E_INVALIDARG);
    EXPECT_EQ(ModuleLastError, E_INVALIDARG);
    Attach(0);
    Attach(0);
    // Attaching the same sink twice leaves one reference of the log besides the sink's own.
    EXPECT_EQ(sink.References(), 2u);
    sink.answer = E_ABORT;
    EXPECT_EQ(ShareLog.LogStep("refused"), E_ABORT);
    sink.answer = S_OK;
    EXPECT_EQ(ShareLog.LogStep("taken"), S_OK);
    EXPECT_EQ(ModuleLastError, E_ABORT);
}

TEST_F(SharedLog, EachFrontEndMarksItsEntries) {
    Attach(0);
    // Dropped without an error, since the verbose flag is not set; the list of entries below lacks
    // it.
    EXPECT_EQ(ShareLog.LogVerbose("unwanted"), S_OK);
    Attach(SHARE_LOG_VERBOSE);
    // The percent sign arrives in an argument. Formatting the finished text a second time would
    // read it as a placeholder.
    ShareLog.LogVerbose("%s", "100%s");
    // Text is cut to 2047 characters, which the expected entry shows.
    ShareLog.LogSubStep("%s", std::string(3000, 'x').c_str());
    ShareLog.LogError(nullptr, 7, "plain");
    ShareLog.LogTimedError("engine", 8, "timed");

    using testing::FieldsAre;
    const std::nullopt_t none = std::nullopt;
    EXPECT_THAT(sink.entries,
                testing::ElementsAre(FieldsAre(0x10006, 0, false, none, none, 3, "100%s"),
                                     FieldsAre(0x10006, 0, true, none, none, 2, std::string(2047, 'x')),
                                     FieldsAre(0x10006, 1, false, none, 7, 3, "plain"),
                                     FieldsAre(0x10006, 1, true, "engine", 8, 3, "timed")));
}

TEST_F(SharedLog, OneCallWritesBothLogs) {
    const TempFolder folder;
    auto file = MakeRef<CXFileBaseLogUtil>();
    file->Open(folder.Path("log"), false, true, true, false);
    SetDiscManagerLog(file);
    Attach(0);
    // The Log call must stay on the very next line, because the sink is expected to report that
    // line number.
    const int line = __LINE__ + 1;
    Log({.owner = "drive %d", .share = Share::LogError, .source = "agent"}, "code %d", 5);
    file->Close();
    // The placeholder in the owner's name stays as it is; only the message is formatted. The
    // shared log gets the message without the owner.
    EXPECT_EQ(LoadText(folder.Path("log")), "0001:    code 5 [drive %d]\r\n");
    EXPECT_EQ(sink.Text(), "code 5\n");
    EXPECT_EQ(sink.entries.at(0).line, line);
}

TEST_F(SharedLog, LinesOfSeveralThreadsStayWholeWhileTheLogIsClosed) {
    const TempFolder folder;
    {
        const auto file = MakeRef<CXFileBaseLogUtil>();
        file->Open(folder.Path("log"), false, false, false, false);
        // The local reference ends with this block, so afterwards the file log lives on through
        // the module's reference and those of running calls.
        SetDiscManagerLog(file);
    }
    std::atomic<int> written = 0;
    {
        std::vector<std::jthread> writers;
        for (int count = 0; count < 4; ++count) {
            writers.emplace_back([&] {
                for (int lines = 0; lines < 200; ++lines, ++written)
                    Log({}, "0123456789");
            });
        }
        // Waits until lines have demonstrably been written, so that the log is taken away from
        // busy threads. The writers are joined at the end of the block, before the file is read.
        while (written < 100)
            std::this_thread::yield();
        SetDiscManagerLog(nullptr);
    }
    const std::string text = LoadText(folder.Path("log"));
    std::string whole;
    // A line has 12 bytes, so the 100 lines awaited above make at least 1200. A torn, mixed or
    // missing line makes the texts differ.
    while (whole.size() < std::max<size_t>(text.size(), 1200))
        whole += "0123456789\r\n";
    EXPECT_EQ(text, whole);
    EXPECT_TRUE(DeleteFileA(folder.Path("log").c_str()));
}

TEST(FileLog, NumbersStampsAndIndents) {
    const TempFolder folder;
    CXFileBaseLogUtil log;
    EXPECT_EQ(log.WriteLine(0, "never opened", TRUE, FALSE), E_FAIL);
    ASSERT_EQ(log.Open(folder.Path("log"), false, true, true, false), S_OK);
    log.WriteLine(0, "a", TRUE, FALSE);
    log.WriteText(1, "b\n", TRUE, FALSE);
    log.WriteLine(1, "c", TRUE, FALSE);
    // The numbering starts again after this plain line: the next numbered one is 0001, not 0003.
    log.WriteLine(0, "d", FALSE, FALSE);
    log.WriteFormatted(0, TRUE, TRUE, "%c", 'e');
    log.Close();
    // The call succeeds and reopens the file, but its text is missing from the expected content.
    // The next entry is written, cut to 1023 characters.
    EXPECT_EQ(log.WriteFormatted(0, FALSE, FALSE, "lost, but reopens"), S_OK);
    log.WriteFormattedEx(0, FALSE, FALSE, FALSE, "%s", std::string(2000, 'f').c_str());
    log.Close();
    EXPECT_THAT(
        LoadText(folder.Path("log")),
        MatchesRegex("0001:    a\r\n    b\r\n0002:        c\r\nd\r\n"
                     "0001:    \\[\\d\\d\\d\\d/\\d\\d/\\d\\d\\]\\[\\d\\d:\\d\\d:\\d\\d\\..\\d\\]    e\r\n" +
                     std::string(1023, 'f')));
}

TEST(FileLog, NamesTheWindowsEdition) {
    const struct {
        DWORD platform, major, minor;
        BYTE productType;
        const char* servicePack;
        const char* banner;
    } cases[] = {
        {1, 4, 0, 0, " C", "Microsoft Windows 95 OSR2 "},
        {1, 4, 10, 0, " A", "Microsoft Windows 98 SE "},
        {2, 4, 0, 0, "SP6", "Microsoft Windows NT Advanced Server version 4.0 SP6 (Build 2600)\n\n"},
        {2, 5, 1, 1, "SP3", "Microsoft Windows XP Professional SP3 (Build 2600)\n\n"},
        {2, 5, 2, 3, "", "Microsoft Windows Server 2003 Server  (Build 2600)\n\n"},
        {2, 10, 0, 1, "", "Professional  (Build 2600)\n\n"},
    };
    for (const auto& row : cases) {
        // The build number carries an extra high word, of which the banner must show nothing:
        // 0x10000 + 2600 appears as 2600. A product type of zero stands for a system that does not
        // supply one; the text ServerNT then makes the NT row a server.
        WindowsVersion version = {
            {0, row.major, row.minor, 0x10000 + 2600, row.platform}, row.productType != 0, "ServerNT"};
        version.info.wProductType = row.productType;
        CopyText(version.info.szCSDVersion, row.servicePack);
        EXPECT_EQ(DescribeWindows(version), row.banner);
    }
}

TEST(Dumps, NameTheSetBitsInOrderAndPadAShortHexLine) {
    TextLog log;
    // Three bits are set but two names are expected, so lines and bits need not match one to one.
    DumpDiscInfoFlags(0, &log, 0x08040200);
    DumpDeviceInfoFlags(1, &log, nullptr, 0x80000001);
    // The bytes 25 73 spell a placeholder and must come out as plain characters. The line break 0A
    // is shown as a dot, and the short second line is padded to the width of the first.
    HexDumpToLog(0, log, Hex("41 20 25 73 0A"), 4);
    EXPECT_EQ(log.text, "Disc information flag (0x8040200):\n"
                        "    [DISCINFO_CDR]\n"
                        "    [DISCINFO_ISEMPTY]\n"
                        "    Device [Unknown name] information flag (0x80000001):\n"
                        "        [DEVINFO_TAO]\n"
                        "        [DEVINFO_ALLOC]\n"
                        "41 20 25 73         A . % s\n"
                        "0A                  .      \n");
}

} // namespace
} // namespace tessaly::test
