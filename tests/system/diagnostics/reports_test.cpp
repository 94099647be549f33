/*
 * Runs the device dump against simulated discs, drives and a tape and checks its text and its
 * result. The fixture's Dump empties the log before each call, so a check sees the output of the
 * latest call alone. Whole reports are compared with expected files in the binary folder, and
 * shorter checks look for single lines. Many tests end by checking that the drive is idle, since a
 * dump has to hand back whatever it took.
 */
#include "sim/tape/tape_drive.h"
#include "support/callbacks.h"
#include "support/rig.h"
#include "tessaly/diagnostics.h"
#include "tessaly/results.h"

#include <gmock/gmock.h>

#include <fstream>

namespace tessaly::test {
namespace {

using sim::MediumKind;
using testing::HasSubstr;
using testing::Not;

constexpr uint32_t kOfDrive =
    DEVDUMP_PROFILE | DEVDUMP_FEATURE | DEVDUMP_PERFORMANCE | DEVDUMP_BUFFERCAPACITY | DEVDUMP_DEVICEINFO;
constexpr uint32_t kOfDisc = DEVDUMP_READCAPACITY | DEVDUMP_DISCINFO | DEVDUMP_READDISCINFORMATION;

class Reports : public testing::Test {
protected:
    HRESULT Dump(IQVDeviceBase* agent, uint32_t selection, uint32_t level = 0) {
        log.text.clear();
        return diagnostics->DumpDeviceInfo(agent, selection, level, &log);
    }

    /// Leaves a report that differs beside the expected one, for a diff.
    void ExpectReport(const std::string& name) const {
        const std::string path = BinFolder() + "expected\\" + name;
        std::string expected = LoadText(path + ".txt");
        // The log ends its lines with a plain newline, so the carriage returns of the stored text
        // are dropped before the comparison.
        std::erase(expected, '\r');
        if (log.text != expected)
            std::ofstream(path + ".actual", std::ios::binary) << log.text;
        EXPECT_TRUE(log.text == expected) << "see " << path << ".actual";
    }

    Library library;
    ComPtr<XOVIDeviceParse> diagnostics = library.Create<XOVIDeviceParse>(CLSID_OVXBurnCom);
    TextLog log;
};

TEST_F(Reports, BlankCdR) {
    Rig rig(library, sim::BlankDisc(MediumKind::CdR));
    EXPECT_EQ(Dump(rig.agent, kOfDrive | kOfDisc | DEVDUMP_TOCPMAATIP), S_OK);
    ExpectReport("blank_cd_r");
    EXPECT_TRUE(rig.IsIdle());
}

TEST_F(Reports, PressedAudioCd) {
    // Pack type 0x80 holds titles and 0x81 performers, the album's text first and then one for
    // each of the two tracks. The percent signs in a title must be printed as they are.
    const Bytes texts =
        sim::MakeCdText({{0x80, {"Album", "100%s %n", "Two"}}, {0x81, {"All", "Ann", "Bob"}}});
    Rig rig(library,
            sim::MakeCd({.tracks = {{.length = 450}, {.control = CONTROL_PREEMPHASIS, .length = 300}},
                         .cdTextPacks = texts}));
    // The agent is opened beforehand: a dump must leave open what it found open, so the test
    // closes it itself.
    ASSERT_EQ(rig.agent->Open(), S_OK);
    EXPECT_EQ(Dump(rig.agent, DEVDUMP_READCAPACITY | DEVDUMP_READDISCINFORMATION | DEVDUMP_TOCPMAATIP_FULL),
              S_OK);
    ExpectReport("pressed_audio_cd");
    EXPECT_TRUE(rig.agent->IsOpen());
    rig.agent->Close();
    EXPECT_TRUE(rig.IsIdle());
}

TEST_F(Reports, DualLayerDvd) {
    Rig rig(library, sim::DataDisc(MediumKind::DvdPlusRDl, Noise(2048), sim::Closure::Appendable, 1600));
    EXPECT_EQ(Dump(rig.agent, kOfDisc | DEVDUMP_DVDSTRUCTURE | DEVDUMP_FORMATCAPACITY, 1), S_OK);
    ExpectReport("dual_layer_dvd");
}

TEST_F(Reports, TapeContentGoesToAFileOfItsOwn) {
    const std::string path = "c:\\Orvane_DLT_DDPInfo.txt";
    // Tape labels are 80 bytes long and padded with spaces.
    const auto label = [](std::string text) {
        text.resize(80, ' ');
        return Bytes(text.begin(), text.end());
    };
    CallJournal journal({"tracewell.dll"});
    RigOf<sim::TapeDrive> rig(library);
    // A small labelled tape, where an empty block is a filemark. HDR2 announces blocks and records
    // of 128 bytes, which the data block matches, and two marks in a row end the tape.
    rig.drive->Load({.blocks = {label("VOL1"),
                                label("HDR1"),
                                label("HDR2F0012800128"),
                                {},
                                Noise(128),
                                {},
                                label("EOF1"),
                                label("EOF2"),
                                {},
                                {}},
                     .writeProtected = true});
    EXPECT_EQ(Dump(rig.agent, kOfDrive | DEVDUMP_READCAPACITY | DEVDUMP_TESTDLT), S_OK);
    ExpectReport("tape");
    EXPECT_THAT(journal.Calls(), testing::ElementsAre("Open(" + path + ", 0, 1, 1, 1)"));
    EXPECT_THAT(LoadText(path), HasSubstr("E O F 2"));
    // The content goes to a fixed path outside the test's folders, so it is removed here. remove()
    // answers true if the file was there.
    EXPECT_TRUE(std::filesystem::remove(path));

    // When the file's writer cannot be opened, its own error comes back from the dump, and both
    // the writer and the drive are released.
    journal.FailCalls("Open", E_ACCESSDENIED);
    EXPECT_EQ(Dump(rig.agent, DEVDUMP_TESTDLT), E_ACCESSDENIED);
    EXPECT_TRUE(journal.AllReleased());
    EXPECT_TRUE(rig.IsIdle());
}

TEST_F(Reports, BdListsAUnitForEachLayer) {
    Rig rig(library, sim::BlankDisc(MediumKind::BdRDl));
    EXPECT_EQ(Dump(rig.agent, DEVDUMP_DVDSTRUCTURE), S_OK);
    for (const char* line : {"total DIUnit:2, buflen=4098\n", "CurrentLayer:1, NumOfDIUnit:2\n",
                             "BDLayerTypeID: BDR\n", "Format(0x30) for bdmedia PAC"})
        EXPECT_THAT(log.text, HasSubstr(line));
    EXPECT_THAT(log.text, Not(HasSubstr("for Layer #")));
}

TEST_F(Reports, AnXaVolumeMakesAForm1TrackMixed) {
    Bytes volume(20 * 2048);
    // Makes a new disc from the current state of `volume` on each call, so the second call sees
    // the descriptor written in between.
    const auto contentType = [&] {
        Rig rig(library,
                sim::MakeCd({.tracks = {{.format = sim::SectorFormat::XaForm1, .content = volume}}}));
        Dump(rig.agent, DEVDUMP_TOCPMAATIP);
        return log.text;
    };
    EXPECT_THAT(contentType(), HasSubstr("Track content type: Mode-2, Form-1 (2048 bytes)"));
    // An ISO 9660 volume descriptor starts at sector 16, byte 32768, and the XA signature sits
    // 1024 bytes into it. With both in place the same Form-1 track is reported as mixed.
    std::ranges::copy(std::string_view("\001CD001\001"), &volume[16 * 2048]);
    std::ranges::copy(std::string_view("CD-XA001"), &volume[16 * 2048 + 1024]);
    EXPECT_THAT(contentType(), HasSubstr("Track content type: Mode-2, MIX (2332 bytes)"));
}

TEST_F(Reports, WriteModeTrialsFollowTheDriveAndKeepTheHostsSettings) {
    Rig rig(library, sim::BlankDisc(MediumKind::CdR));
    auto* client = rig.Agent<IQVDeviceClient>();
    // Set before the trials, so that the checks at the end show whether these values were put
    // back.
    client->SetTestWrite(1);
    client->SetBufferUnderrunFree(1);
    client->SetWriteSpeed(1412);
    rig.drive->FailOpcode(sim::Opcode::ModeSelect10, sim::kForGood);
    EXPECT_TRUE(FAILED(Dump(rig.agent, DEVDUMP_TESTWRITEMODE)));
    EXPECT_THAT(
        log.text,
        HasSubstr("    !--! Fail: write in [TAO]-[M1-2048(8)]-[CDDA/CDROM]-[DATA]\n    Error! Sense Key: "));
    EXPECT_THAT(log.text, Not(HasSubstr("@@@@")));
    // Three lines frame the report, and each of the 80 trials leaves two, the failed mode and its
    // sense. A refused mode therefore does not end the series: 3 + 160 = 163 lines.
    EXPECT_EQ(std::ranges::count(log.text, '\n'), 3 + 2 * 80);

    rig.drive->ClearFaults();
    Dump(rig.agent, DEVDUMP_TESTWRITEMODE);
    for (const char* mode : {"[TAO]-[M1-2048(8)]-[CDDA/CDROM]-[DATA]", "[SAO]-[MIX-2332(13)]-[CD-XA]-[DATA]",
                             "[RAW]-[RAW2448(3)]-[CDDA/CDROM]-[AUDIO]"})
        EXPECT_THAT(log.text, HasSubstr(std::string("\n@@@@ OK: write in ") + mode));
    EXPECT_EQ(client->GetTestWrite(), 1);
    EXPECT_EQ(client->GetBufferUnderrunFree(), 1);
    EXPECT_EQ(client->GetWriteSpeed(), 1412u);
    // The trials set up write modes without writing, so the disc is still blank.
    EXPECT_TRUE(rig.drive->Disc() == sim::BlankDisc(MediumKind::CdR));
}

TEST_F(Reports, RefusalsSayWhy) {
    Rig rig(library, sim::BlankDisc(MediumKind::CdR));
    EXPECT_EQ(Dump(nullptr, DEVDUMP_PROFILE), E_INVALIDARG);
    EXPECT_EQ(diagnostics->DumpDeviceInfo(rig.agent, DEVDUMP_PROFILE, 0, nullptr), E_INVALIDARG);
    EXPECT_EQ(Dump(rig.agent, 0), S_OK);
    EXPECT_EQ(log.text, "");
    // A recorder is no tape: the heading is already in the log when the refusal comes, and no
    // closing line follows.
    EXPECT_EQ(Dump(rig.agent, DEVDUMP_TESTDLT), E_NOTIMPL);
    EXPECT_EQ(log.text, "===== Begin of Test DLT =====\n");
    // This passes the bare device object instead of the agent around it, and the dump needs an
    // interface that only the agent offers.
    EXPECT_EQ(Dump(rig.device.Get(), DEVDUMP_PROFILE), E_NOINTERFACE);
    EXPECT_EQ(log.text, " == FAILED! can not get IQVDeviceClient interface ==\n");
    // A failed part is still closed with its end line, and its error becomes the result of the
    // whole dump.
    EXPECT_EQ(Dump(rig.agent, DEVDUMP_TOCPMAATIP_FULL), E_DISC_EMPTY);
    EXPECT_THAT(log.text,
                HasSubstr("Fail to test TOC_PMA_ATIP information (some error occurs)\n===== End of"));
    EXPECT_TRUE(rig.IsIdle());

    // Stands last, because the drive stays shut from here on.
    rig.drive->RefuseOpen();
    EXPECT_TRUE(FAILED(Dump(rig.agent, DEVDUMP_PROFILE)));
    EXPECT_EQ(log.text, " == FAILED! Can not open drive!! ==\n");
}

} // namespace
} // namespace tessaly::test
