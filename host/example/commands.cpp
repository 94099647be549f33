/*
 * Carries out the example's jobs, each on an agent that the caller has opened. A job creates the
 * Tessaly object it needs, configures it and hands it a console object to report to. Check turns a
 * failed step into an exception, so later steps can rely on earlier ones. Where there is a
 * progress display, the result passes through its Finish before Check sees it, so the status line
 * is ended before an exception leaves.
 */
#include "commands.h"

#include "console.h"
#include "engine.h"
#include "tessaly/cd_text.h"
#include "tessaly/components/class_ids.h"
#include "tessaly/components/dvd_parser.h"
#include "tessaly/diagnostics.h"
#include "tessaly/disc_manager.h"
#include "tessaly/dlt_output.h"

#include <cstdio>
#include <filesystem>

namespace example {
namespace {

constexpr uint32_t kEnglish = 0x09;
// A double, so that lengths keep their fraction: 100 blocks print as 1.3 s, where integer division
// would give 1.
constexpr double kBlocksPerSecond = 75;

/// The drive stays open until the manager is released.
ComPtr<IQVAudioCDManager> OpenDisc(IQVDeviceBase* drive) {
    auto disc = Create<IQVAudioCDManager>(CLSID_OVXDiscManager);
    Check(disc->OpenDisc(drive, 0), "reading the disc");
    return disc;
}

/// As the DVD structure parser that Tessaly uses reads it.
uint8_t ImageRegion(const std::string& image) {
    // Create throws when the parser's library cannot be loaded, so a job that needs the image's
    // region ends here without it.
    const auto parser = Create<IDvdParser>(CLSID_DvdParser, "titlescope.dll");
    Check(parser->Open(image.c_str(), DVDPARSE_TITLE_SETS), "reading the image");
    uint8_t region = 0;
    Check(Query<IDvdVolumeInfo>(parser)->GetRegionCode(&region), "reading the image's region");
    return region;
}

} // namespace

void BurnAudio(IQVDeviceBase* drive, std::span<const std::string> wavFiles, uint32_t burnFlags) {
    const auto burner = Create<XOVIBurnFactory>(CLSID_OVXBurnCom);
    // The session, and through it the tracks, lives only as long as `burner`, which therefore has
    // to stay in scope until Burn returns.
    IQVTrackMgr* session = nullptr; // belongs to the burner
    Check(Query<XOVIBurnDataMgr>(burner)->CreateBurnData(&session), "making a session");
    Borrow<IQVSessionParameter>(session)->SetWriteMethod(WRITEMETHOD_DAO);
    Borrow<IQVSessionParameter>(session)->SetMultiSessionMode(MS_FINAL);
    Check(session->SetCDTextLanguage(0, kEnglish), "setting the language");
    // Item 0 is the disc as a whole; the tracks' items start at 1.
    Check(session->SetCDTextItem(0, tessaly::TITLE, 0, "Recorded with Tessaly"), "setting the disc's title");

    int32_t number = 0;
    for (const std::string& file : wavFiles) {
        IQVTrack* track = nullptr; // belongs to the session
        Check(session->CreateTrack(&track), "adding a track");
        Check(track->SetSourceFile(file.c_str(), BLOCKTYPE_AUDIO, SUBCHANNEL_NONE),
              ("opening " + file).c_str());
        // Drops the folder and the last extension only: `music/Low E.wav` gives "Low E", and
        // `a.b.wav` gives "a.b".
        const std::string title = std::filesystem::path(file).stem().string();
        // Counted up before use, so the first file gets item 1 and does not overwrite the disc's
        // title.
        Check(session->SetCDTextItem(++number, tessaly::TITLE, 0, title.c_str()), "setting a title");
    }
    ConsoleProgress progress;
    Check(progress.Finish(burner->Burn(session, drive, &progress, burnFlags, 0)), "the burn");
}

void BurnImage(IQVDeviceBase* drive, const std::string& image) {
    ConsoleProgress progress;
    const auto burner = Create<XOVIBurnFactory2>(CLSID_OVXBurnCom);
    Check(progress.Finish(burner->BurnImageFile(image.c_str(), drive, &progress, 0, 0)), "the burn");
}

void ReadImage(IQVDeviceBase* drive, const std::string& image) {
    ConsoleProgress progress;
    // The queried pointer holds its own reference, so the disc stays open after the temporary from
    // OpenDisc is gone.
    const auto disc = Query<IQVDiscManager3>(OpenDisc(drive));
    Check(progress.Finish(disc->WriteDiscImage(image.c_str(), nullptr, 0, &progress, nullptr, 0, 0)),
          "writing the image");
}

void CopyDisc(IQVDeviceBase* source, IQVDeviceBase* target) {
    ConsoleProgress progress;
    // The temporary manager lives to the end of the whole statement, so the source stays open
    // throughout the copy.
    Check(progress.Finish(OpenDisc(source)->CopyDisc(target, nullptr, 0, &progress, nullptr, 0, 0)),
          "the copy");
}

void ListTracks(IQVDeviceBase* drive) {
    const auto disc = OpenDisc(drive);
    for (int32_t index = 0; index < disc->GetTrackCount(); ++index) {
        ComPtr<IQVTrackInfo> track;
        Check(Query<IQVAudioCDManager2>(disc)->GetTrackInfo(index, track.GetAddressOf()), "reading a track");
        char title[CDTEXT_ITEM_SIZE] = {}; // stays empty on a disc without CD-Text
        // Tracks are indexed from 0 but CD-Text items from 1, hence the added one: index 0 reads
        // item 1. The result goes unchecked, so a track without a title is still listed.
        Query<IQVAccess_CDText>(disc)->GetCDTextItem(index + 1, 0, tessaly::TITLE, title, nullptr);
        std::printf("  Track %u at block %4u  %.1f s  %s\n", track->GetTrackNumber(),
                    track->GetStartAddress(), track->GetLength() / kBlocksPerSecond, title);
    }
}

void PrintInfo(IQVDeviceBase* drive) {
    constexpr uint32_t kReports = DEVDUMP_PROFILE | DEVDUMP_FEATURE | DEVDUMP_DEVICEINFO | DEVDUMP_DISCINFO |
                                  DEVDUMP_READDISCINFORMATION | DEVDUMP_DVDSTRUCTURE;
    ConsoleLog log;
    Check(Create<XOVIDeviceParse>(CLSID_OVXBurnCom)->DumpDeviceInfo(drive, kReports, 0, &log), "the report");
}

void WriteMaster(IQVDeviceBase* tapeDrive, const std::string& image, std::optional<uint8_t> region) {
    DDPPARAM job;
    // The defaults come first; set after the region, they could replace it.
    SetDdpParamDefaults(job);
    // Tessaly writes this field over the image's byte, so a master would otherwise be free of regions.
    job.region = region ? *region : ImageRegion(image);
    const auto output = Create<IQVDLT_Output>(CLSID_OVXDLTOutput);
    Check(output->Init(image.c_str(), &job), "reading the image");
    ConsoleProgress progress;
    // Borrow throws when the agent offers no sequential access, so OutputToDLT is never called for
    // such a drive.
    Check(progress.Finish(output->OutputToDLT(Borrow<IQVDevice_SeqAccess>(tapeDrive), &progress,
                                              BURNPARAM_DLT_VERIFYAFTERWRITE, 0)),
          "writing the tape");
}

} // namespace example
