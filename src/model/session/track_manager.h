#pragma once

#include "cdformat/msf.h"
#include "model/session/cue_sheet.h"
#include "model/session/session_reader.h"
#include "tessaly/session.h"

namespace tessaly {

/// One session to be recorded: its tracks, their layout, its parameters and its CD-Text.
class CXTrackManager final
    : public HandCounted<IQVTrackMgr, IQVSessionParameter, IQVReadBlock, IQVTrackMgr2, IQVTrackMgr3,
                         IQVTrackMgr4, IQVReadBlock2, IQVTrackMgrEx, IQVTrackMgrEx2> {
public:
    /// Gives every track its pregap and start address, and with gaps a data track before a track of
    /// another kind its post-gap. A pregap once given counts as the track's own in later layouts. With
    /// `firstOnly`, only the first track gets one that it did not bring, and a track whose kind of
    /// sector differs from the track's before it.
    HRESULT LayoutTracks(uint32_t startLba, bool firstOnly, int32_t gaps);

    HRESULT CreateTrack(IQVTrack** track) override;
    HRESULT GetTrackCount(uint32_t* count) override;
    HRESULT GetTrack(int32_t index, IQVTrack** track) override;
    HRESULT GetCueSheet(uint32_t startLba, CueSheetEntry* entries, uint32_t* count,
                        uint8_t hostPregapData) override;
    HRESULT GetCueSheetEx(uint32_t startLba, uint32_t leadInLength, CueSheetEntry** entries, uint32_t* bytes,
                          uint32_t variant, uint8_t cdText) override;
    HRESULT GetCueSheetEx(uint32_t startLba, uint32_t leadInLength, CueSheetEntry** entries, uint32_t* bytes,
                          uint32_t variant, uint8_t cdText, uint32_t cueForm) override;
    HRESULT Layout(uint32_t startLba, int32_t gaps) override { return LayoutTracks(startLba, false, gaps); }
    HRESULT SetMCN(const char* digits) override;
    HRESULT GetMCN(char* digits) override;
    BOOL IsMCNValid() override { return !Mcn().empty(); }

    HRESULT SetCDTextItem(int32_t track, uint32_t packType, int32_t block, const char* text) override;
    HRESULT RemoveCDTextItem(int32_t track, uint32_t packType, int32_t block) override;
    BOOL HasCDTextItem(int32_t block) override;
    const CDTextItem* GetCDTextItem(int32_t track, int32_t block, uint32_t packType) override;
    HRESULT SetCDTextLanguage(int32_t block, uint32_t code) override;
    uint32_t GetCDTextLanguage(int32_t block) override;
    BOOL IsCDTextSupported() override { return TRUE; }
    HRESULT GetCDTextItemRaw(int32_t track, int32_t block, uint32_t packType, uint8_t* buffer,
                             int32_t* length) override;
    HRESULT GetCDTextItemW(int32_t track, int32_t block, uint32_t packType, wchar_t* buffer,
                           int32_t* length) override;
    HRESULT SetCDTextItemW(int32_t track, uint32_t packType, int32_t block, const wchar_t* text) override;

    uint8_t GetMultiSessionMode() override { return m_multiSessionMode; }
    void SetMultiSessionMode(uint8_t mode) override { m_multiSessionMode = mode; }
    uint8_t GetSessionFormat() override { return m_sessionFormat; }
    void SetSessionFormat(uint8_t format) override { m_sessionFormat = format; }
    void SetWriteMethod(uint8_t method) override { m_writeMethod = method; }
    uint8_t GetWriteMethod() override { return m_writeMethod; }
    void SetPregapLength(uint16_t blocks) override { m_pregapLength = blocks; }
    uint16_t GetPregapLength() override { return m_pregapLength; }
    void SetSessionValue1(uint32_t readForm) override { m_readForm = readForm; }
    uint32_t GetSessionValue1() override { return m_readForm; }
    void SetSessionValue2(uint32_t subChannelType) override { m_subChannelType = subChannelType; }
    uint32_t GetSessionValue2() override { return m_subChannelType; }

    HRESULT SetFirstTrackNumber(uint32_t number) override;
    uint32_t GetFirstTrackNumber() override { return m_firstTrackNumber; }
    HRESULT SetSessionNumber(uint32_t number) override;
    uint32_t GetSessionNumber() override { return m_sessionNumber; }
    HRESULT SetDLSplitPoint(uint32_t blocks) override;
    HRESULT GetDLSplitPoint(uint32_t* blocks) override;

    HRESULT Open() override { return m_reader.Open(); }
    HRESULT Close() override;
    /// Always from the start, whatever the origin.
    HRESULT Seek(uint32_t /*origin*/, uint32_t block) override { return m_reader.Seek(block); }
    /// Delivers blocks as `ReadFormat` describes them; E_FAIL after the session's last.
    HRESULT ReadBlock(uint32_t readForm, uint32_t subChannelType, uint32_t lba, int32_t count,
                      uint8_t* buffer, uint32_t* bytes, uint32_t* blocks) override;
    HRESULT GetBlockCount(uint64_t* blocks) override;
    HRESULT GetBlockSize(uint32_t* bytes) override;
    HRESULT SetBlockSize(uint32_t bytes) override;

private:
    std::string_view Mcn() const { return m_mcn ? std::string_view(m_mcn->data(), MCN_LENGTH) : ""; }
    uint32_t DefaultPregap(size_t index, bool firstOnly) const;
    CueSession LaidOut(uint32_t startLba) const;
    /// Null, with E_INVALIDARG recorded, when there is no such track.
    CXCDTextStore* FindStore(int32_t track);
    HRESULT StoreItem(int32_t track, CDTextItem item);

    TrackList m_tracks;
    SessionReader m_reader{m_tracks};
    uint32_t m_leadOutLba = 0;
    CXCDTextStore m_discText;
    std::optional<std::array<char, MCN_LENGTH>> m_mcn;

    uint8_t m_sessionFormat = SESSIONFORMAT_CDROM;
    uint8_t m_multiSessionMode = MS_MULTI;
    uint8_t m_writeMethod = WRITEMETHOD_TAO;
    uint16_t m_pregapLength = kPregapFrames;
    uint32_t m_readForm = READFORM_RAW;
    uint32_t m_subChannelType = SUBCHANNEL_NONE;
    uint32_t m_firstTrackNumber = 1;
    uint32_t m_sessionNumber = 1;
    uint32_t m_splitPoint = ADDRESS_NOT_VALID;
    uint32_t m_blockSize = kRawSectorSize;
};

} // namespace tessaly
