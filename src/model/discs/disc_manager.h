#pragma once

#include "model/discs/disc_manager_base.h"
#include "model/discs/pause_search.h"
#include "model/discs/toc.h"
#include "model/sources/drive_reading.h"

namespace tessaly {

struct DriveRange;

/// The disc in a drive as a source. It holds the drive open from a successful parse to its own end, so
/// that other jobs see it as busy.
class CXDiscManager final : public CXDiscManagerBase {
public:
    CXDiscManager();
    ~CXDiscManager() override;

    /// Once for each manager. A failure leaves no tracks, and the drive closed.
    HRESULT ParseDiscContent(IQVDeviceBase* recorder, uint32_t parseFlags, uint32_t options);

    HRESULT CreateRangeSource(Ref<IQVDataSource>& source, uint32_t* bytesPerRead, int32_t firstBlock,
                              int32_t lastBlock) override;
    HRESULT CreateTrackSource(int32_t index, Ref<IQVDataSource>& source, uint32_t* bytesPerRead) override;
    HRESULT CreatePregapSource(int32_t index, Ref<IQVDataSource>& source, uint32_t* bytesPerRead) override;
    HRESULT CopyToDisc(IQVDeviceBase* target, const CopyJob& job) override;
    HRESULT CopyTracksToFiles(const char* pattern, const CopyJob& job) override;
    HRESULT WriteDiscImage(const char* path, const CopyJob& job) override;
    HRESULT EstimateCopySize(uint32_t copyFlags, IQVDeviceBase* target, const char* workingFolder,
                             uint32_t* capacity, uint32_t* neededBlocks, void** workData) override;

private:
    /// One way of asking READ CD for a block's Q sub-channel, which ends the reply.
    struct QReadForm {
        uint32_t size;
        uint8_t fields;
        uint8_t selection;
    };

    static constexpr const char* kLogSource = ".\\CXDiscManager";

    // disc_manager.cpp
    HRESULT Parse(IQVDeviceBase* recorder, uint32_t parseFlags);
    /// A source of the blocks of `range` that reads them as the track's.
    HRESULT CreateSourceOf(const TrackRecord& track, DriveRange range, uint32_t* bytesPerRead,
                           Ref<IQVDataSource>& source);
    bool IsPacketWritingSource();
    HRESULT ReadDiscWords();
    HRESULT ReadLayers();
    HRESULT ReadLayout(uint32_t parseFlags);
    HRESULT ParseTracks();
    void KeepWantedTracks(uint32_t parseFlags);
    void SettleSourceKind();
    void CloseRecorder();

    // parse_routes.cpp. A route that fails leaves no tracks.
    HRESULT ParseByTrackInformation();
    HRESULT ParseByToc();
    HRESULT ParseDvdTracks();
    HRESULT ParseByFullToc();
    HRESULT ReadTrackList(bool isDvd);
    bool ReadToc(bool asTime, uint8_t format, uint8_t track);
    void TakeTable(TableOfContents toc);
    void RefineTrackKinds();
    HRESULT AskSkipSubChannel(bool& skip);
    void ReadSubChannelCodes();
    std::string ReadSubChannelCode(SubChannelFormat format, uint32_t track);
    HRESULT ReadCDText();
    /// The reply buffer's bytes that one command may ask for, at most `wanted`.
    uint32_t ReplyLimit(uint32_t wanted) const;
    /// The same, with the buffer cleared.
    uint32_t PrepareReply(uint32_t wanted);

    // track_lengths.cpp
    HRESULT AdjustTrackLength();
    void AdjustDvdTracks();
    void MarkMixedSessions();
    void CheckTrackStart(int32_t index);
    HRESULT MovePause(int32_t index);
    /// For a pause of `pause` blocks that holds more than silence behind a track of another kind: `whole`,
    /// it lies directly before the next track and every block of it was read.
    void MarkPregap(int32_t index, uint32_t pause, bool whole);
    /// Whether the blocks, read whole, hold nothing for a track of either kind; an unreadable one may hold
    /// sound.
    HRESULT IsSilent(int32_t first, uint32_t count, std::array<uint32_t, 2> kinds, bool& silent);
    HRESULT TrimRunOut(int32_t index);
    HRESULT ReadQSubChannel(int32_t lba, QBlock& block);
    bool EndsSession(int32_t index) const;
    /// The unreadable blocks that may end a source of the track: its run-out, where the parse left it.
    uint32_t RunOutOf(int32_t index) const;

    // copy_routes.cpp
    bool IsPacketWritten() const;
    bool IsMultiSessionDvd() const;
    HRESULT CopyByBestRoute(IQVDeviceBase* target, const CopyJob& job);
    HRESULT WithMediumLocked(const std::function<HRESULT()>& work);
    HRESULT SetMediumLock(BOOL lock);
    HRESULT SaveLocked(const std::function<HRESULT()>& save);

    Drive m_drive;
    /// Engaged from the first parse on.
    std::optional<OpenDrive> m_opened;
    DriveBuffer m_reply;
    bool m_parsed = false;
    uint32_t m_options = 0;
    uint32_t m_udfFlags = 0;
    uint32_t m_totalBlocks = 0;
    uint32_t m_usedBlocks = 0;
    uint32_t m_leadOut = 0;
    int32_t m_firstLeadIn = 0;

    /// Decided once, for the pause search and for the drive sources alike.
    Links m_links = Links::None;
    /// For each track, what `RunOutOf` tells.
    std::vector<uint32_t> m_runOuts;
    bool m_qProbed = false;
    /// Null when the drive delivers no Q sub-channel.
    const QReadForm* m_qForm = nullptr;
};

} // namespace tessaly
