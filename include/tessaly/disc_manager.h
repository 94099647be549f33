#pragma once

// The interfaces of CLSID_OVXDiscManager and CLSID_OVXAudioCDManager, which read and copy one source: a
// disc or an image file. COM counting. An object takes one open, whether that succeeds or not; before it,
// every other call gives E_INVALID_STATE.
//
// A `selection` lists track positions, counted from 0; null stands for all tracks. `progress` and
// `workingFolder` are optional. A data source that is handed out is the caller's: end it with one
// `Release`, or with `AddRef` now and `Release` later, also when a track has been given it.
//
// A copy that fails or is cancelled leaves what it has written. Files without a header do not show that
// they are incomplete, so the caller should delete them.

#include "tessaly/device.h"
#include "tessaly/flags.h"
#include "tessaly/track.h"

// The options of an open.
inline constexpr uint32_t OPENOPTION_REQUIRE_CDTEXT = 0x8; ///< fail when a CD's CD-Text cannot be read
inline constexpr uint32_t OPENOPTION_NO_ISRC = 0x10000;
inline constexpr uint32_t OPENOPTION_NO_MCN = 0x20000;
inline constexpr uint32_t OPENOPTION_USER_DATA = 0x40000; ///< a CD's sources give user data, not sectors

// Which tracks of a disc an open takes; all without either.
inline constexpr uint32_t PARSE_AUDIO_ONLY = 0x1; ///< E_WRONG_MEDIA unless the disc is a CD
inline constexpr uint32_t PARSE_DATA_ONLY = 0x2;

// The values of `IQVDiscManager5::GetSourceKind`. A DVD-R, BD-R or HD DVD-R whose last session is open
// reports them without the bits of DISCSOURCE_TRACKS.
inline constexpr uint32_t DISCSOURCE_UNPARSED = 4;
inline constexpr uint32_t DISCSOURCE_TRACKS = 5; ///< copied track by track
inline constexpr uint32_t DISCSOURCE_FILES = 6;  ///< written in packets, or a DVD of several sessions

/// The bytes of a buffer that holds any CD-Text item.
inline constexpr uint32_t CDTEXT_ITEM_SIZE = 1024;

TESSALY_INTERFACE(IQVAudioCDManager, "{C14EAF83-6025-4D23-A08C-D18387090892}")
struct IQVAudioCDManager : IUnknown {
    /// Parses the disc in the agent's drive, which must be closed (E_DEVICE_BUSY) and then stays open
    /// as long as this object lives.
    virtual HRESULT OpenDisc(IQVDeviceBase* agent, uint32_t options) = 0;
    /// The result is the number of tracks.
    virtual HRESULT GetTrackCount() = 0;
    /// `bytesPerRead` is optional: it offers the size of one read of the drive and takes back the size used.
    virtual HRESULT CreateTrackSource(int32_t index, IQVDataSource** source, uint32_t* bytesPerRead) = 0;
    /// Copies to the disc in another agent's drive, which must be blank or overwritable. A disc of
    /// DISCSOURCE_FILES is copied whole by sibling components, and cannot be test-written (E_NOTIMPL).
    virtual HRESULT CopyDisc(IQVDeviceBase* target, const uint8_t* selection, int32_t selectionCount,
                             IKCDRProgress* progress, const char* workingFolder, uint32_t burnFlags,
                             uint32_t option) = 0;
    /// Writes one file a track, named by `pattern` with the track's position in place of its one integer
    /// conversion; a pattern without one serves a single track (else E_INVALIDARG). Audio becomes WAV when
    /// `audioOptions` is 0 or has bit 0. Data keeps its own block format with bit 0 of `dataOptions`, and
    /// else is written as 2352-byte sectors.
    virtual HRESULT CopyTracksToFiles(const char* pattern, const uint8_t* selection, int32_t selectionCount,
                                      IKCDRProgress* progress, const char* workingFolder,
                                      uint32_t audioOptions, uint32_t dataOptions) = 0;
};

TESSALY_INTERFACE(IQVAudioCDManager2, "{E3A67F55-3A91-492B-8169-5AC614CAF1CA}")
struct IQVAudioCDManager2 : IUnknown {
    /// The record comes with a reference for the caller.
    virtual HRESULT GetTrackInfo(int32_t index, IQVTrackInfo** record) = 0;
    /// E_NOTIMPL.
    virtual HRESULT ReservedMethod() = 0;
};

TESSALY_INTERFACE(IQVAccess_CDText, "{8CC4B0CA-1AC8-4697-89BC-DFFD1891EE33}")
/// The source's CD-Text; E_NO_CDTEXT when it has none. Track 0 is the disc, and blocks run from 0 to 7.
struct IQVAccess_CDText : IUnknown {
    /// `size` brings the buffer's bytes (CDTEXT_ITEM_SIZE when null) and takes back the item's, with its
    /// terminator; 0 when there is none. E_CDTEXT_DOUBLE_BYTE for a double-byte item.
    virtual HRESULT GetCDTextItem(int32_t track, int32_t block, uint32_t packType, char* buffer,
                                  int32_t* size) = 0;
};

TESSALY_INTERFACE(IQVAccess_CDText2, "{AE89608A-BBFB-43B7-BEA4-88E9B0B9E1D2}")
struct IQVAccess_CDText2 : IQVAccess_CDText {
    using Extends = IQVAccess_CDText;

    /// For a double-byte item; `size` brings bytes but takes back 16-bit units.
    virtual HRESULT GetCDTextItemW(int32_t track, int32_t block, uint32_t packType, wchar_t* buffer,
                                   int32_t* size) = 0;
};

TESSALY_INTERFACE(IQVAccess_CDText3, "{0A7CE150-B683-4C13-BB77-D4F04B504939}")
struct IQVAccess_CDText3 : IQVAccess_CDText2 {
    using Extends = IQVAccess_CDText2;

    /// 0 for single-byte text, 1 for double-byte text, 2 for plain bytes; untouched without an item.
    virtual HRESULT GetCDTextItemInfo(int32_t track, int32_t block, uint32_t packType,
                                      uint32_t* characterCode) = 0;
};

TESSALY_INTERFACE(IQVDiscManager3, "{0ED02F01-6636-472F-AB45-03688543B808}")
struct IQVDiscManager3 : IUnknown {
    /// CLSID_OVXAudioCDManager ignores `parseFlags`.
    virtual HRESULT OpenDisc(IQVDeviceBase* agent, uint32_t options, uint32_t parseFlags) = 0;
    /// Opens an .IXB, .IXA or .ISO image, with all its tracks.
    virtual HRESULT OpenImageFile(const char* path, uint32_t options, uint32_t parseFlags) = 0;
    /// `burnFlags` is only logged; `imageOptions` holds the IMAGEOPTION_ bits of burn.h.
    virtual HRESULT WriteDiscImage(const char* path, const uint8_t* selection, int32_t selectionCount,
                                   IKCDRProgress* progress, const char* workingFolder, uint32_t burnFlags,
                                   uint32_t imageOptions) = 0;
    /// Reads a closed source of the agent's drive for at most 20 seconds, reporting progress from
    /// `progressBase` over `progressRange`. The optional outputs are the measured rate and the drive's
    /// write speed, both in kB/s.
    virtual HRESULT TestReadSpeed(IQVDeviceBase* agent, IQVDataSource* source, IKCDRProgress* progress,
                                  int32_t progressBase, double progressRange, uint32_t* rate,
                                  uint32_t* speed) = 0;
};

TESSALY_INTERFACE(IQVDiscManager4, "{114F051A-4E35-48B3-853A-84075E1F145A}")
struct IQVDiscManager4 : IUnknown {
    /// The target's free blocks and those that a copy with these BURNPARAM flags needs. Every pointer is
    /// optional, but a source written in packets needs a target.
    virtual HRESULT EstimateCopySize(IQVDeviceBase* target, uint32_t* capacity, uint32_t* neededBlocks,
                                     uint32_t copyFlags) = 0;
};

TESSALY_INTERFACE(IQVDiscManager5, "{BEAD7A89-5FF4-45AF-A1FE-0AEA8F6D1A6B}")
/// Not offered by CLSID_OVXAudioCDManager.
struct IQVDiscManager5 : IUnknown {
    /// As `IQVDiscManager4::EstimateCopySize`. `workData` takes what the UDF reader answers for the working
    /// folder of a packet copy with BURNPARAM_SAVETOFILEFIRST, and else null.
    virtual HRESULT EstimateCopySizeEx(uint32_t copyFlags, IQVDeviceBase* target, const char* workingFolder,
                                       uint32_t* capacity, uint32_t* neededBlocks, void** workData) = 0;
    /// A DISCSOURCE_ value.
    virtual HRESULT GetSourceKind(uint32_t* kind) = 0;
};

TESSALY_INTERFACE(IQVDiscDup, "{0E4CDCC1-2316-4E97-8398-83BF83E1605B}")
/// Not offered by CLSID_OVXAudioCDManager.
struct IQVDiscDup : IUnknown {
    /// Copies to several DVD recorders at once. S_OK tells only that the job ran: the outcome of each
    /// target is in `results`.
    virtual HRESULT CopyToDiscs(int32_t count, IQVDeviceBase** targets, const uint8_t* selection,
                                int32_t selectionCount, IKCDRProgress* progress, const char* workingFolder,
                                uint32_t* results, uint32_t burnFlags, uint32_t option) = 0;
};

TESSALY_INTERFACE(IQVDiscManager6, "{3ADC05A4-4D9E-4B69-AF6C-8BE79C74989C}")
struct IQVDiscManager6 : IUnknown {
    /// A source of the blocks from `firstBlock` up to and including `lastBlock`; E_NOTIMPL for an image.
    virtual HRESULT CreateRangeSource(IQVDataSource** source, uint32_t* bytesPerRead, int32_t firstBlock,
                                      int32_t lastBlock) = 0;
};
