#pragma once

#include "model/discs/source_record.h"
#include "model/output/source_copy.h"
#include "runtime/buffer.h"
#include "runtime/identity.h"
#include "runtime/log.h"
#include "runtime/win32_file.h"
#include "tessaly/disc_manager.h"

namespace tessaly {

/// The arguments that every kind of copy takes from the host.
struct CopyJob {
    /// Track positions; null for all tracks in disc order.
    const uint8_t* selection = nullptr;
    int32_t selectionCount = 0;
    IKCDRProgress* progress = nullptr;
    const char* workingFolder = nullptr;
    /// A BURNPARAM word; for files and images, the first option word.
    uint32_t burnFlags = 0;
    /// Passed on to the burn; for files and images, the second option word.
    uint32_t option = 0;

    const char* WorkingFolderText() const { return workingFolder ? workingFolder : "Not specified"; }
};

/// A parsed source, a disc or an image file, and the copies that can be made of it. It serves one thread.
class CXDiscManagerBase : public CXID {
public:
    CXDiscManagerBase(const CXDiscManagerBase&) = delete;
    CXDiscManagerBase& operator=(const CXDiscManagerBase&) = delete;
    virtual ~CXDiscManagerBase();

    // `bytesPerRead` is optional: it offers the size of the source's pieces and takes back the size agreed.
    virtual HRESULT CreateRangeSource(Ref<IQVDataSource>& source, uint32_t* bytesPerRead, int32_t firstBlock,
                                      int32_t lastBlock) = 0;
    virtual HRESULT CreateTrackSource(int32_t index, Ref<IQVDataSource>& source, uint32_t* bytesPerRead) = 0;
    /// The blocks of a track's pregap as the source holds them. E_NOTIMPL where it keeps none.
    virtual HRESULT CreatePregapSource(int32_t index, Ref<IQVDataSource>& source, uint32_t* bytesPerRead);

    /// Records the source on the fly, one burn for each session.
    virtual HRESULT CopyToDisc(IQVDeviceBase* target, const CopyJob& job);
    virtual HRESULT CopyTracksToFiles(const char* pattern, const CopyJob& job);
    virtual HRESULT WriteDiscImage(const char* path, const CopyJob& job);
    /// `results` takes the outcome of each target.
    virtual HRESULT CopyToDiscs(int32_t count, IQVDeviceBase** targets, const CopyJob& job,
                                uint32_t* results);
    /// Every pointer is optional.
    virtual HRESULT EstimateCopySize(uint32_t copyFlags, IQVDeviceBase* target, const char* workingFolder,
                                     uint32_t* capacity, uint32_t* neededBlocks, void** workData);

    /// Reads from `source` for at most 20 seconds; `rate` takes the kB/s it delivered.
    HRESULT TestReadSpeed(IQVDataSource* source, IQVDeviceBase* recorder, IKCDRProgress* progress,
                          int32_t progressBase, double progressRange, uint32_t* rate, uint32_t* speed);

    const SourceRecord& Source() const { return m_source; }
    uint32_t GetSourceKind() const { return m_sourceKind; }
    int32_t GetTrackCount() const { return static_cast<int32_t>(m_source.tracks.size()); }
    /// The record comes with a reference for the caller.
    HRESULT GetTrackInfo(int32_t index, IQVTrackInfo** record);
    /// Thirteen characters. Null changes nothing, and neither does reading a number that is not set.
    void SetMCN(const char* digits);
    HRESULT GetMCN(char* digits) const;

    // CD-Text. Track 0 is the disc, any other a position plus 1. The getters are those of
    // `IQVAccess_CDText3`. A source without stores (`SourceRecord::ResetTexts`) keeps nothing it is given.
    HRESULT GetCDTextItem(int32_t track, int32_t block, uint32_t packType, void* buffer, int32_t* size) const;
    HRESULT GetCDTextItemW(int32_t track, int32_t block, uint32_t packType, void* buffer,
                           int32_t* size) const;
    HRESULT GetCDTextItemInfo(int32_t track, int32_t block, uint32_t packType, uint32_t* characterCode) const;
    const CDTextItem* FindCDTextItem(int32_t track, int32_t block, uint32_t packType) const;
    HRESULT AddCDTextItem(int32_t track, uint32_t packType, int32_t block, const char* text);
    HRESULT AddCDTextItemW(int32_t track, uint32_t packType, int32_t block, ConstByteSpan bytes);
    HRESULT RemoveCDTextItem(int32_t track, uint32_t packType, int32_t block);
    void SetCDTextLanguage(int32_t block, uint32_t code);
    uint32_t GetCDTextLanguage(int32_t block) const;
    /// Takes the languages of all blocks from the text bytes of the third size-information pack.
    HRESULT SetLanguagesFromSizeInfo(uint32_t packIndex, uint32_t packType, ByteView text);

protected:
    /// Opens the disc-manager log, if the user has switched it on since the module was loaded.
    CXDiscManagerBase();

    bool HasTrack(int32_t index) const { return index >= 0 && index < GetTrackCount(); }
    const TrackRecord& Track(int32_t index) const { return m_source.tracks.at(static_cast<size_t>(index)); }
    /// The positions that a job names. E_INVALIDARG when one is not a track's, or when there are none.
    HRESULT SelectTracks(const CopyJob& job, std::vector<int32_t>& positions) const;
    /// `CreateTrackSource` with pieces of the source drive's transfer size. A track whose pregap holds sound
    /// is copied only where `pregap` takes a source of that sound too; E_READ_FAILED elsewhere.
    HRESULT CreateCopySource(int32_t index, Ref<IQVDataSource>& source, Ref<IQVDataSource>* pregap = nullptr);
    HRESULT StoreCDTextItem(int32_t track, CDTextItem item);
    void ReleaseTrackInfos();

    /// Lists the tracks in both logs, but only while the disc-manager log is open.
    void LogTrackContent() const;
    // Both write to both logs; in the file, a section's line ends with the manager's identity.
    static void LogLine(const LogStyle& style, const char* format, ...) TESSALY_PRINTF(2, 3);
    void LogSection(LogStyle style, const char* format, ...) const TESSALY_PRINTF(3, 4);

    SourceRecord m_source;
    uint32_t m_sourceKind = DISCSOURCE_UNPARSED;
    uint32_t m_transferSize = 0x10000;
    const std::string m_idText = IDText();

private:
    class OnTheFlyCopy;

    /// Opens the files that the source is read from, so that no copy can replace one of them.
    virtual std::vector<CXWin32File> HoldSourceFiles() const { return {}; }
    HRESULT SaveTracks(const char* pattern, const CopyJob& job);
    HRESULT SaveImage(const char* path, const CopyJob& job, bool withHeader, BlockForm form);

    IQVTrackInfo* TrackInfo(int32_t index);
    HRESULT CheckCDTextPlace(int32_t track, int32_t block) const;
    HRESULT LookUpCDTextItem(int32_t track, int32_t block, uint32_t packType, const CDTextItem*& item) const;

    /// The records that have been handed out, by position.
    std::map<int32_t, Ref<IQVTrackInfo>> m_trackInfos;
    CXBuffer m_readBuffer;
};

} // namespace tessaly
