// The diagnostics that look at a disc through a disc manager.

#include "coclasses/burn_com.h"

#include "cdformat/block_size.h"
#include "device/dumps/dumps.h"
#include "model/cdtext/pack_types.h"
#include "model/sources/wav_header.h"
#include "runtime/component_loader.h"
#include "runtime/win32_file.h"
#include "tessaly/disc_manager.h"

namespace tessaly {
namespace {

constexpr rows::Name kTrackKinds[] = {
    {BLOCKTYPE_AUDIO, "AUDIO"},
    {BLOCKTYPE_MODE1, "MODE1"},
    {BLOCKTYPE_MODE2, "MODE2"},
    {BLOCKTYPE_MODE2_FORM1, "MODE2_FORM1"},
    {BLOCKTYPE_MODE2_FORM2, "MODE2_FORM2"},
    {BLOCKTYPE_MODE2_MIXED, "MODE2_FORM_MIX"},
    {rows::kOther, "UNKNOWN"},
};

/// Runs `work` on a closed drive, as a disc manager needs it, and reopens one that was open.
template <class Work>
HRESULT WithDriveClosed(IQVDeviceBase& drive, Work work) {
    // A drive that is already closed needs no reopening, so the result of the work is passed
    // straight on.
    if (!drive.IsOpen())
        return work();
    RETURN_IF_FAILED(drive.Close());
    // The work runs inside Guard because an exception leaving this function here would skip the
    // reopening below.
    const HRESULT result = Guard(work);
    // If the drive can't be reopened, that failure replaces the result of the work.
    RETURN_IF_FAILED(drive.Open());
    return result;
}

// Gives an address as a time followed by the block number in braces. The cast to a signed type
// matters for addresses before block 0: 0xFFFFFF6A is printed as -150.
std::string Address(uint32_t lba) {
    CXMsfTime time;
    time.SetLba(static_cast<int32_t>(lba));
    return Format("%s{%d}", time.Format().c_str(), static_cast<int32_t>(lba));
}

/// Empty for a disc without CD-Text.
std::string TrackTexts(IQVAccess_CDText& texts, int32_t track) {
    std::string line;
    for (const uint32_t packType : {TITLE, PERFORMER, SONGWRITER}) {
        char item[CDTEXT_ITEM_SIZE] = {};
        // Only E_NO_CDTEXT ends the search, and it also discards items already collected. After
        // any other answer the item is still added, from a buffer that is zeroed anew on each
        // pass.
        if (texts.GetCDTextItem(track, 0, packType, item, nullptr) == E_NO_CDTEXT)
            return {};
        line += " [" + Printable(std::string(FieldText(item))) + "]";
    }
    return line;
}

// Logs one line for a track. The index counts from 0.
HRESULT ListTrack(IQVAudioCDManager2& tracks, IQVAccess_CDText& texts, int32_t index, const Report& report) {
    ComPtr<IQVTrackInfo> track;
    RETURN_IF_FAILED(tracks.GetTrackInfo(index, track.GetAddressOf()));
    const uint32_t start = track->GetStartAddress();
    // The end address is that of the last block, so a track at 0 with 300 blocks ends at 299.
    // CD-Text uses number 0 for the whole disc and starts its tracks at 1, hence index + 1.
    report.Print("[%02d] Track_%02d [%s] session#(%d) sa=[%s] ea=[%s]%s", index, track->GetTrackNumber(),
                 rows::NameOf(kTrackKinds, track->GetTrackKind()), track->GetSession(),
                 Address(start).c_str(), Address(start + track->GetLength() - 1).c_str(),
                 TrackTexts(texts, index + 1).c_str());
    return S_OK;
}

// All five pointers are interfaces of one manager object, so the single OpenDisc call serves the
// size estimate, the track list and the texts. They are queried before the disc is opened, and a
// missing one ends the dump.
HRESULT DumpManagerView(IQVDeviceBase& drive, const Report& report) {
    ComPtr<IQVDiscManager3> manager;
    ComPtr<IQVAudioCDManager2> tracks;
    ComPtr<IQVAudioCDManager> disc;
    ComPtr<IQVDiscManager4> sizes;
    ComPtr<IQVAccess_CDText> texts;
    RETURN_IF_FAILED(CreateComponent(CLSID_OVXDiscManager, manager));
    RETURN_IF_FAILED(QueryCom(manager.Get(), tracks));
    RETURN_IF_FAILED(QueryCom(manager.Get(), disc));
    RETURN_IF_FAILED(QueryCom(manager.Get(), sizes));
    RETURN_IF_FAILED(QueryCom(manager.Get(), texts));
    RETURN_IF_FAILED(manager->OpenDisc(&drive, 0, 0));

    uint32_t freeBlocks = 0, usedBlocks = 0;
    // The estimate is optional: if it fails, its line is left out and the track list still
    // follows.
    if (SUCCEEDED(sizes->EstimateCopySize(&drive, &freeBlocks, &usedBlocks, 0)))
        report.Print("CDMgr4::GetCapacityInfo(FreeBlock = %d, Consumed block = %d", freeBlocks, usedBlocks);
    report.Write("=== Track information ===");
    // The first track that can't be listed ends the dump, without the closing line.
    for (int32_t index = 0; index < disc->GetTrackCount(); ++index)
        RETURN_IF_FAILED(ListTrack(*tracks.Get(), *texts.Get(), index, report.Deeper()));
    report.Write("=== end of Track information ===");
    return S_OK;
}

// The plain dump runs with the drive as the caller left it. The manager's view follows only for
// the full selection, and with the drive closed meanwhile.
HRESULT DumpTocAndTracks(IQVDeviceBase* drive, uint32_t selection, int32_t level, IXLogUtil& log) {
    RETURN_IF_FAILED(DumpTocPmaAtip(drive, level, &log));
    if ((selection & DEVDUMP_TOCPMAATIP_FULL) == 0)
        return S_OK;
    const Report report = ReportTo(log, level);
    report.Write("=== Dumping data from CDiscmanager ===");
    RETURN_IF_FAILED(WithDriveClosed(*drive, [&] { return DumpManagerView(*drive, report.Deeper()); }));
    report.Write("=== End of Dumping data from CDiscmanager ===");
    return S_OK;
}

// Copies in pieces of 27 sectors. With sectors of 2352 bytes a piece is 63504 bytes, so 100000
// bytes go over as 63504 and then 36496. A size of 0 copies nothing and succeeds.
HRESULT CopySamples(IQVDataSource& source, uint32_t size, CXWin32File& file, const Report& report) {
    constexpr uint32_t kPieceSize = 27 * kRawSectorSize;
    std::vector<uint8_t> piece;
    for (uint32_t offset = 0; offset < size; offset += kPieceSize) {
        const uint32_t wanted = std::min(kPieceSize, size - offset);
        piece.resize(wanted);
        if (const HRESULT result = source.Seek(SEEK_FROM_START, offset); FAILED(result)) {
            report.Print("Fail to seek data at %d", offset);
            return Fail(result);
        }
        uint32_t read = 0;
        // A short read counts as a failure even when the call succeeds, because the header already
        // written states the full size. It is reported as E_FILE_READ.
        if (const HRESULT result = source.Read(piece.data(), wanted, &read);
            FAILED(result) || read != wanted) {
            report.Print("Fail to read data from %d about %d bytes", offset, wanted);
            return Fail(FAILED(result) ? result : E_FILE_READ);
        }
        RETURN_IF_FAILED(file.Write(piece));
    }
    return S_OK;
}

HRESULT SaveAudioTrack(IQVAudioCDManager& disc, int32_t index, const Report& report) {
    constexpr uint32_t kChannels = 2;
    IQVDataSource* created = nullptr;
    RETURN_IF_FAILED(disc.CreateTrackSource(index, &created, nullptr));
    ComPtr<IQVDataSource> source;
    // Attach takes over the reference that CreateTrackSource returned, without adding another.
    source.Attach(created);
    RETURN_IF_FAILED(source->Open());
    // Placed after the successful open, so a source that did not open is not closed.
    const ScopeExit close([&] { source->Close(); });
    uint64_t bytes = 0;
    RETURN_IF_FAILED(source->GetSize(&bytes));
    const auto size = static_cast<uint32_t>(bytes);
    // Index 0 becomes number 1, and so the file wav_01.wav.
    const int32_t number = index + 1;
    report.Print("Track:#%d, %u bytes, %u blocks", number, size, size / kRawSectorSize);

    CXWin32File file;
    RETURN_IF_FAILED(file.Create(Format("c:\\wav_%02d.wav", number)));
    // The header comes before the samples and states their length, so the size has to be known
    // before copying starts.
    RETURN_IF_FAILED(file.Write(EncodeWavHeader(kChannels, size)));
    RETURN_IF_FAILED(CopySamples(*source.Get(), size, file, report));
    RETURN_IF_FAILED(file.Commit(E_FILE_WRITE));
    report.Print("Ok to save track #%02d", number);
    return S_OK;
}

HRESULT SaveAudioTracks(IQVDeviceBase& drive, const Report& report) {
    ComPtr<IQVAudioCDManager> disc;
    ComPtr<IQVAudioCDManager2> tracks;
    RETURN_IF_FAILED(CreateComponent(CLSID_OVXAudioCDManager, disc));
    RETURN_IF_FAILED(QueryCom(disc.Get(), tracks));
    // A failure is not returned at once. It keeps the loop below from running, so the list stays
    // empty and the message is logged before the code goes back.
    const HRESULT opened = disc->OpenDisc(&drive, 0);

    std::vector<int32_t> audio;
    // Collects the audio indexes first, so that their total can be logged before the first one is
    // saved. On a disc with a data track followed by two audio tracks the list is 1 and 2, which
    // are saved as wav_02.wav and wav_03.wav.
    for (int32_t index = 0; SUCCEEDED(opened) && index < disc->GetTrackCount(); ++index) {
        ComPtr<IQVTrackInfo> track;
        RETURN_IF_FAILED(tracks->GetTrackInfo(index, track.GetAddressOf()));
        if (track->IsAudio())
            audio.push_back(index);
    }
    if (audio.empty()) {
        report.Write("Not a valid audio cd");
        // A disc that didn't open returns its own error; one that opened but has no audio track
        // returns E_WRONG_MEDIA.
        return Fail(FAILED(opened) ? opened : E_WRONG_MEDIA);
    }
    report.Write("=========== Test CXAudioCDManager ==============");
    report.Print("Total audio track = %d", static_cast<int32_t>(audio.size()));
    for (const int32_t index : audio)
        RETURN_IF_FAILED(SaveAudioTrack(*disc.Get(), index, report.Deeper()));
    return S_OK;
}

} // namespace

// Adds a line to the log when the dump fails, and still returns the failure to the caller.
HRESULT COVXBurnCom::TestTocPmaAtip(IQVDeviceBase* drive, uint32_t selection, int32_t level, IXLogUtil* log) {
    if (!log)
        return Fail(E_INVALIDARG);
    const HRESULT result = DumpTocAndTracks(drive, selection, level, *log);
    if (FAILED(result))
        ReportTo(*log, level).Write("Fail to test TOC_PMA_ATIP information (some error occurs)");
    return result;
}

HRESULT COVXBurnCom::TestAudioCDManager(IQVDeviceBase* drive, uint32_t /*selection*/, int32_t level,
                                        IXLogUtil* log) {
    if (!drive || !log)
        return Fail(E_INVALIDARG);
    // The lambda runs while the drive is closed, so the audio manager can open the disc itself.
    return WithDriveClosed(*drive, [&] { return SaveAudioTracks(*drive, ReportTo(*log, level)); });
}

} // namespace tessaly
