/*
 * Burns an image file, burns a session from a given start address, and writes a session out as an
 * image file. For the last, SessionImage gathers tracks, layout and texts into a SourceRecord, and
 * only then creates the file, writes the tables and copies the sources. Prepare must come before
 * Write, which relies on the text interface borrowed there. An object serves one Write, since its
 * lists and block total only grow.
 */
#include "coclasses/burn_com.h"

#include "cdformat/msf.h"
#include "model/images/file_set.h"
#include "model/images/image_file_manager.h"
#include "model/images/image_formats.h"
#include "model/output/checked_io.h"
#include "model/output/source_copy.h"
#include "model/session/cue_sheet.h"
#include "model/session/track.h"
#include "runtime/files.h"
#include "runtime/share_log.h"
#include "runtime/win32_file.h"
#include "tessaly/disc_manager.h"

#include <objbase.h>

#include <cstring>

namespace tessaly {
namespace {

/// A session in the terms of an image file.
class SessionImage {
public:
    explicit SessionImage(IQVTrackMgr& session) : m_session(session) {}

    HRESULT Prepare(uint32_t burnFlags) {
        IQVSessionParameter* parameters = nullptr;
        RETURN_IF_FAILED(Borrow(&m_session, m_texts));
        RETURN_IF_FAILED(Borrow(&m_session, parameters));
        m_record.sessionCount = 1;
        m_record.discInfo = DISCINFO_CDR;
        if ((burnFlags & BURNPARAM_OPENSESSION) != 0)
            m_record.discInfo |= DISCINFO_ISSESSIONAPPENDABLE;
        // Either the burn flag or the session's own multisession mode marks the disc as
        // appendable.
        if ((burnFlags & BURNPARAM_KEEPDISCOPEN) != 0 || parameters->GetMultiSessionMode() == MS_MULTI)
            m_record.discInfo |= DISCINFO_ISAPPENDABLE;
        return S_OK;
    }

    /// Whatever can be refused is refused before an earlier file of that name is replaced.
    HRESULT Write(const char* path, IKCDRProgress* progress, uint32_t options) {
        const bool withHeader = (options & IMAGEOPTION_NO_HEADER) == 0;
        RETURN_IF_FAILED(ListTracks());
        // The layout gives the tracks the pregaps of a burn; the session keeps the host's.
        std::vector<uint32_t> pregaps;
        // Saved before LayOut, which changes them. The guard below puts them back on failure as
        // well, while the records keep the values of the layout.
        std::ranges::transform(m_tracks, std::back_inserter(pregaps), &IQVTrack::GetPregap);
        const ScopeExit restorePregaps([&] {
            for (size_t index = 0; index < m_tracks.size(); ++index)
                m_tracks[index]->SetPregap(pregaps[index]);
        });
        if (withHeader)
            RETURN_IF_FAILED(LayOut());
        // Comes after LayOut, because each record copies the start address and pregap that the
        // layout has set.
        for (size_t index = 0; index < m_tracks.size(); ++index)
            RETURN_IF_FAILED(AddTrack(index, withHeader));
        if (withHeader)
            RETURN_IF_FAILED(DescribeDisc());
        CXWin32File file;
        RETURN_IF_FAILED(CreateOutput(path, file));
        // Declared after the file, so it is destroyed first, while the handle it writes to is
        // still open.
        WriteBehind output(file.Handle());
        // The tables hold the start and length of each track, so they can be encoded only after
        // all tracks are added.
        if (withHeader)
            RETURN_IF_FAILED(WriteBehindChecked(EncodeImageTables(m_record), &output));

        // A header has one block size for all tracks, that of a sector.
        const bool ownForm = !withHeader && (options & IMAGEOPTION_OWN_BLOCK_FORMAT) != 0;
        ProgressShares shares(progress, m_totalBlocks);
        for (size_t index = 0; index < m_sources.size(); ++index) {
            // The share is the record's length, which includes the post-gap written after the
            // source.
            const ProgressRange share = shares.Next(m_record.tracks[index].length);
            RETURN_IF_FAILED(CopySourceToFile(output, m_sources[index], share,
                                              ownForm ? BlockForm::Own : BlockForm::Sector));
            RETURN_IF_FAILED(WritePostGap(output, m_postGaps[index]));
        }
        // Finish has to precede Commit, as it completes the pending writes. Commit is called even
        // if Finish failed, but success needs both.
        const HRESULT behind = output.Finish();
        return SUCCEEDED(file.Commit(E_FILE_WRITE)) && SUCCEEDED(behind) ? S_OK : Fail(E_FILE_WRITE);
    }

private:
    HRESULT ListTracks() {
        uint32_t count = 0;
        RETURN_IF_FAILED(m_session.GetTrackCount(&count));
        m_record.trackCount = count;
        m_tracks.resize(count);
        for (int32_t index = 0; IQVTrack * &track : m_tracks)
            RETURN_IF_FAILED(Required(m_session.GetTrack(index++, &track), track));
        return S_OK;
    }

    /// Where a burn of the session at once, on a blank disc, puts each track and its pregap.
    HRESULT LayOut() {
        IQVTrackMgr2* cueSheets = nullptr;
        // An empty session, or one without this interface, is accepted and keeps the addresses it
        // has.
        if (m_tracks.empty() || !(cueSheets = Borrow<IQVTrackMgr2>(&m_session)))
            return S_OK;
        CueSheetEntry* entries = nullptr;
        // The layout starts one pregap before block 0; with 150 frames the argument is -150,
        // passed as 0xFFFFFF6A. Only the effect on the tracks is wanted, so the returned entries
        // are freed unread.
        RETURN_IF_FAILED(cueSheets->GetCueSheetEx(static_cast<uint32_t>(-kPregapFrames), 0, &entries, nullptr,
                                                  kCueUserData, FALSE, 0));
        CoTaskMemFree(entries);
        return S_OK;
    }

    /// The post-gap that a burn adds at a change of kind lies, as on a copied disc, in its track.
    static HRESULT WritePostGap(WriteBehind& output, uint32_t blocks) {
        const std::vector<uint8_t> zeros(kRawSectorSize);
        for (uint32_t block = 0; block < blocks; ++block)
            RETURN_IF_FAILED(WriteBehindChecked(zeros, &output));
        return S_OK;
    }

    // Adds one entry each to m_postGaps, m_sources and the record's tracks. Write uses one index
    // for all three, so they must stay in step.
    HRESULT AddTrack(size_t index, bool withPostGap) {
        IQVTrack& track = *m_tracks[index];
        IQVDataSource* source = nullptr;
        RETURN_IF_FAILED(Required(track.GetDataSource(&source), source));
        uint64_t size = 0;
        RETURN_IF_FAILED(source->GetSize(&size));
        const uint32_t blockSize = source->GetBlockSize();
        // Zero is tested before the division. The upper limit leaves room for rounding up and for
        // a post-gap of up to kPregapFrames: the largest quotient allowed, UINT32_MAX -
        // kPregapFrames - 1, then still ends at UINT32_MAX.
        if (blockSize == 0 || size / blockSize >= UINT32_MAX - kPregapFrames)
            return Fail(E_BLOCK_SIZE);

        const bool hasNext = index + 1 < m_tracks.size();
        // The gap depends on the kinds of this track and the next, so the last track has none.
        // Without a header none is added at all.
        m_postGaps.push_back(withPostGap && hasNext ? PostGapBlocks(track, *m_tracks[index + 1]) : 0);
        // Must stay before the record, which takes its track number from the size of this list and
        // so counts from 1.
        m_sources.push_back(source);
        // The length is rounded up to whole blocks: 705601 bytes in blocks of 2352 give 301, and a
        // post-gap of 150 makes it 451.
        TrackRecord record{.control = track.GetControlNibble(),
                           .kind = track.GetBlockType(),
                           .dataMode = static_cast<uint8_t>(track.GetBlockType()),
                           .start = track.GetStartAddress(),
                           .length =
                               static_cast<uint32_t>(DivideRoundingUp(size, blockSize)) + m_postGaps.back(),
                           .session = 1,
                           .number = static_cast<uint32_t>(m_sources.size()),
                           .pregap = track.GetPregap()};
        // A track without the interface or without a valid ISRC leaves the field of the record as
        // it was.
        if (auto* isrc = Borrow<IQVTrack2>(&track); isrc && track.IsISRCValid())
            RETURN_IF_FAILED(isrc->GetISRCText(record.isrc.data()));
        m_totalBlocks += record.length;
        m_record.tracks.push_back(record);
        return S_OK;
    }

    HRESULT DescribeDisc() {
        RETURN_IF_FAILED(m_session.GetMCN(m_record.mcn.data()));
        uint32_t splitPoint = 0;
        if (auto* layers = Borrow<IQVTrackMgrEx>(&m_session))
            RETURN_IF_FAILED(layers->GetDLSplitPoint(&splitPoint));
        // A split point of 0 means that there is none, and is recorded as kNoAddress.
        m_record.splitAddress = splitPoint != 0 ? splitPoint : kNoAddress;

        m_record.ResetTexts();
        for (uint32_t block = 0; block < kCDTextBlocks; ++block) {
            m_record.texts.front().SetLanguage(block,
                                               m_session.GetCDTextLanguage(static_cast<int32_t>(block)));
            for (size_t track = 0; track < m_record.texts.size(); ++track) {
                for (const CDTextPackLabel& type : kCDTextPackLabels)
                    TakeTextItem(track, block, type.packType);
            }
        }
        return S_OK;
    }

    // An item that can't be read or is empty is skipped without an error, so a session without
    // CD-Text can still be written.
    void TakeTextItem(size_t track, uint32_t block, uint32_t packType) {
        std::array<uint8_t, CDTEXT_ITEM_SIZE> item = {};
        // Passes the size of the buffer in and receives the length of the item.
        int32_t length = item.size();
        const HRESULT result = m_texts->GetCDTextItemRaw(
            static_cast<int32_t>(track), static_cast<int32_t>(block), packType, item.data(), &length);
        if (SUCCEEDED(result) && length > 0)
            m_record.texts[track].SetItem(
                CDTextItem::Binary(packType, block, ByteView(item).Sub(0, length).Span()));
    }

    /// With the session's own files open meanwhile, Windows refuses to replace one of them.
    HRESULT CreateOutput(const char* path, CXWin32File& file) const {
        std::vector<IQVDataSource*> opened;
        const ScopeExit close([&opened] { std::ranges::for_each(opened, &IQVDataSource::Close); });
        for (IQVDataSource* source : m_sources) {
            // Only sources that did open are remembered, and so closed again on return, before
            // copying starts.
            if (source->GetSourceKind() == SOURCEKIND_FILE && SUCCEEDED(source->Open()))
                opened.push_back(source);
        }
        // The length is tested first, so a path that is too long never reaches Create.
        if (!PathFits(std::strlen(path)) || FAILED(file.Create(path, FILE_SHARE_READ)))
            return Fail(E_FILE_CREATE);
        return DeleteStaleDescription(path);
    }

    IQVTrackMgr& m_session;
    IQVTrackMgr3* m_texts = nullptr;
    SourceRecord m_record;
    // These tracks, like the sources below, are plain pointers that this class does not release,
    // so the session must outlive it.
    std::vector<IQVTrack*> m_tracks;
    std::vector<IQVDataSource*> m_sources;
    std::vector<uint32_t> m_postGaps;
    uint64_t m_totalBlocks = 0;
};

} // namespace

HRESULT COVXBurnCom::BurnImageFile(const char* imagePath, IQVDeviceBase* agent, IKCDRProgress* progress,
                                   uint32_t burnFlags, uint32_t option) {
    return Guard([&] {
        CXDiscImageFileManager image;
        RETURN_IF_FAILED(image.ParseDiscContent(imagePath));
        char folder[MAX_PATH + 1] = {};
        // When the buffer is too small, GetTempPathA returns the size it needs and no usable path,
        // so the folder is set to empty.
        if (GetTempPathA(sizeof folder, folder) >= sizeof folder)
            folder[0] = '\0';
        return Record(image.CopyToDisc(
            agent,
            {.progress = progress, .workingFolder = folder, .burnFlags = burnFlags, .option = option}));
    });
}

HRESULT COVXBurnCom::BurnEx(IQVTrackMgr* session, IQVDeviceBase* agent, IKCDRProgress* progress,
                            uint32_t burnFlags, uint32_t option, uint32_t startAddress) {
    // Unlike the short Burn, this one puts the start address to use, even when it is 0.
    return Burn(session, agent, progress, burnFlags, option, TRUE, startAddress, FALSE, TRUE);
}

HRESULT COVXBurnCom::WriteImageFile(IQVTrackMgr* session, const char* path, IKCDRProgress* progress, uint32_t,
                                    uint32_t burnFlags, uint32_t imageOptions) {
    if (!session || !path)
        return Fail(E_INVALIDARG);
    return Guard([&] {
        SessionImage image(*session);
        RETURN_IF_FAILED(image.Prepare(burnFlags));
        if (progress)
            progress->SetStage(PROGRESS_WRITING_IMAGE_FILE);
        ShareLog.LogSubStep("Begin to write disc image file");
        return image.Write(path, progress, imageOptions);
    });
}

} // namespace tessaly
