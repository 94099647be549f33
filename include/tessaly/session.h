#pragma once

// A session to be recorded, from `XOVIBurnDataMgr::CreateBurnData`. It is hand-counted and also
// offers `IQVReadBlock` and `IQVReadBlock2`.

#include "tessaly/track.h"

// Multi-session modes.
inline constexpr uint8_t MS_FINAL = 1; ///< close the disc
inline constexpr uint8_t MS_MULTI = 3; ///< leave it open for another session

// Session formats.
inline constexpr uint8_t SESSIONFORMAT_CDROM = 0x00; ///< also CD-DA
inline constexpr uint8_t SESSIONFORMAT_XA = 0x20;

// CD write methods. When a drive refuses one before anything is written, the burn goes on with a
// plainer method, which keeps the tracks' blocks and may keep no more, or with a session that was to
// close the disc leaving it open. A session with R-W sub-channel data is never given a plainer method.
/// Track by track: no pregaps of the host's, CD-Text, ISRC or catalogue number, and a track with
/// sub-channel data is refused (E_NOTIMPL).
inline constexpr uint8_t WRITEMETHOD_TAO = 1;
/// The whole session behind a cue sheet, with all of those.
inline constexpr uint8_t WRITEMETHOD_DAO = 2;
/// As it is to lie on the disc. Has neither SUBCHANNEL_PACKED data nor a test write (E_NOTIMPL).
inline constexpr uint8_t WRITEMETHOD_RAW = 3;

inline constexpr uint32_t MCN_LENGTH = 13;

/// One row of an MMC cue sheet. For a catalogue number or an ISRC, characters follow `ctlAdr`.
struct CueSheetEntry {
    uint8_t ctlAdr;
    uint8_t track;
    uint8_t index;
    uint8_t dataForm;
    uint8_t scms;
    uint8_t minute;
    uint8_t second;
    uint8_t frame;
};
static_assert(sizeof(CueSheetEntry) == 8);

TESSALY_INTERFACE(IQVTrackMgr, "{8BB3D18D-74A2-45D7-A11D-B46646BBC4CF}")
/// The tracks of a session, its catalogue number and its CD-Text.
struct IQVTrackMgr : IUnknown {
    /// Appends a track. The caller gets no reference, here or from `GetTrack`.
    virtual HRESULT CreateTrack(IQVTrack** track) = 0;
    /// `count` is optional.
    virtual HRESULT GetTrackCount(uint32_t* count) = 0;
    /// `index` counts from 0.
    virtual HRESULT GetTrack(int32_t index, IQVTrack** track) = 0;
    /// Lays the tracks out and fills `entries`, which must hold 2 a track and 2 more.
    virtual HRESULT GetCueSheet(uint32_t startLba, CueSheetEntry* entries, uint32_t* count,
                                uint8_t hostPregapData) = 0;
    /// `IQVTrackMgr2::GetCueSheetEx` with cue form 0.
    virtual HRESULT GetCueSheetEx(uint32_t startLba, uint32_t leadInLength, CueSheetEntry** entries,
                                  uint32_t* bytes, uint32_t variant, uint8_t cdText) = 0;
    /// Gives every track its start address, and with `gaps` above 0 its default pregap.
    virtual HRESULT Layout(uint32_t startLba, int32_t gaps) = 0;
    /// MCN_LENGTH digits; E_FAIL for anything else.
    virtual HRESULT SetMCN(const char* digits) = 0;
    /// Copies MCN_LENGTH characters, without a terminator. E_INVALIDARG when none is set.
    virtual HRESULT GetMCN(char* digits) = 0;
    /// Whether the last `SetMCN` succeeded.
    virtual BOOL IsMCNValid() = 0;

    // CD-Text. Track 0 is the disc, and `packType` a `CDTextPackType` (cd_text.h). A block (0 to 7) is
    // recorded only once it has a language, and only on a blank disc. A block holds 256 packs, three of
    // them its size packs: one with more than 253 packs of 12 bytes of text fails the burn (E_FAIL) before
    // anything is written.

    /// Sets or replaces a single-byte text. E_INVALIDARG for a track or block that does not exist.
    virtual HRESULT SetCDTextItem(int32_t track, uint32_t packType, int32_t block, const char* text) = 0;
    /// Succeeds also when there is no such item.
    virtual HRESULT RemoveCDTextItem(int32_t track, uint32_t packType, int32_t block) = 0;
    /// Whether the disc itself has any item in the block.
    virtual BOOL HasCDTextItem(int32_t block) = 0;
    /// Null when there is none; valid until the item is replaced or removed.
    virtual const CDTextItem* GetCDTextItem(int32_t track, int32_t block, uint32_t packType) = 0;
    /// A language code of EBU Tech 3264, such as 9 for English; 0xFFFFFFFF, as at first, for none.
    virtual HRESULT SetCDTextLanguage(int32_t block, uint32_t code) = 0;
    virtual uint32_t GetCDTextLanguage(int32_t block) = 0;
    /// Always true.
    virtual BOOL IsCDTextSupported() = 0;
};

TESSALY_INTERFACE(IQVSessionParameter, "{F2B9A4AB-45D2-4A3A-83E7-22F72007C414}")
/// How the session is recorded. The setters do not check their values.
struct IQVSessionParameter : IUnknown {
    /// MS_MULTI at first.
    virtual uint8_t GetMultiSessionMode() = 0;
    virtual void SetMultiSessionMode(uint8_t mode) = 0;
    /// SESSIONFORMAT_CDROM at first. Track-at-once writing sets it by the first track.
    virtual uint8_t GetSessionFormat() = 0;
    virtual void SetSessionFormat(uint8_t format) = 0;
    /// WRITEMETHOD_TAO at first.
    virtual void SetWriteMethod(uint8_t method) = 0;
    virtual uint8_t GetWriteMethod() = 0;
    /// The layout's default pregap; 150 blocks at first.
    virtual void SetPregapLength(uint16_t blocks) = 0;
    virtual uint16_t GetPregapLength() = 0;
    /// The READFORM_ that disc-at-once reads with, where the drive is sent user data alone.
    virtual void SetSessionValue1(uint32_t readForm) = 0;
    virtual uint32_t GetSessionValue1() = 0;
    /// A SUBCHANNEL_ type, kept for the caller: a recording goes by that of each track.
    virtual void SetSessionValue2(uint32_t subChannelType) = 0;
    virtual uint32_t GetSessionValue2() = 0;
};

TESSALY_INTERFACE(IQVTrackMgr2, "{FFA8E5BC-ADE1-456D-BA5B-F0B273521E63}")
struct IQVTrackMgr2 : IUnknown {
    /// Lays the tracks out and builds one of eight variants of the cue sheet, with catalogue number
    /// and ISRCs. Bit 1 of `cueForm` gives every track an index 0. Free `*entries` with `CoTaskMemFree`.
    virtual HRESULT GetCueSheetEx(uint32_t startLba, uint32_t leadInLength, CueSheetEntry** entries,
                                  uint32_t* bytes, uint32_t variant, uint8_t cdText, uint32_t cueForm) = 0;
};

TESSALY_INTERFACE(IQVTrackMgr3, "{736D2E98-1351-4E49-8104-12DC7C09AB59}")
struct IQVTrackMgr3 : IUnknown {
    /// `length` brings the buffer's size and takes back the item's, 0 when there is none.
    /// E_CDTEXT_DOUBLE_BYTE for a double-byte item.
    virtual HRESULT GetCDTextItemRaw(int32_t track, int32_t block, uint32_t packType, uint8_t* buffer,
                                     int32_t* length) = 0;
};

TESSALY_INTERFACE(IQVTrackMgr4, "{EEDA9E27-BE4C-4432-AB57-264D7B54A3DE}")
/// The session's place on the disc; both are 1 at first.
struct IQVTrackMgr4 : IUnknown {
    /// Where `GetCueSheetEx` starts counting. On a disc with content a burn goes on from the disc's tracks.
    virtual HRESULT SetFirstTrackNumber(uint32_t number) = 0;
    virtual uint32_t GetFirstTrackNumber() = 0;
    /// From 2 on, `Layout` gives a first track of data no pregap.
    virtual HRESULT SetSessionNumber(uint32_t number) = 0;
    virtual uint32_t GetSessionNumber() = 0;
};

TESSALY_INTERFACE(IQVTrackMgrEx, "{8F48D3C8-BBA8-454E-9700-8CA07B5FE343}")
/// The blocks of layer 0 on a dual-layer disc; 0xFFFFFFFF, as at first, has it computed. A burn refuses
/// with E_INVALIDARG a split that leaves layer 1 more blocks than layer 0 (than layer 0 less 13,056 on an
/// HD DVD-R).
struct IQVTrackMgrEx : IUnknown {
    virtual HRESULT SetDLSplitPoint(uint32_t blocks) = 0;
    virtual HRESULT GetDLSplitPoint(uint32_t* blocks) = 0;
};

TESSALY_INTERFACE(IQVTrackMgrEx2, "{4AA22338-3BB9-4781-98BF-26DE86473498}")
/// Double-byte CD-Text.
struct IQVTrackMgrEx2 : IUnknown {
    /// `length` brings the buffer's size in bytes and takes back the item's 16-bit units, 0 when there
    /// is none. E_CDTEXT_DOUBLE_BYTE for a single-byte item.
    virtual HRESULT GetCDTextItemW(int32_t track, int32_t block, uint32_t packType, wchar_t* buffer,
                                   int32_t* length) = 0;
    /// As `SetCDTextItem`; E_INVALIDARG for more than 511 characters.
    virtual HRESULT SetCDTextItemW(int32_t track, uint32_t packType, int32_t block, const wchar_t* text) = 0;
};
