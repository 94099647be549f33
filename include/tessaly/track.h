#pragma once

// Tracks and track records. Both are hand-counted.

#include "tessaly/data_source.h"

/// One CD-Text value. Opaque: it belongs to the session or track that holds it.
struct CDTextItem;

inline constexpr uint32_t ISRC_LENGTH = 12;
/// What an address reads as when the disc has none.
inline constexpr uint32_t ADDRESS_NOT_VALID = 0xFFFFFFFF;

TESSALY_INTERFACE(IQVTrackInfo, "{DBDCCA64-598A-42DA-BBE0-4231601196A3}")
/// What is known of one track of a parsed disc or image. Addresses are LBAs, lengths blocks.
struct IQVTrackInfo : IUnknown {
    /// The CONTROL_ bits.
    virtual uint8_t GetControlNibble() = 0;
    /// A `SourceBlockType`.
    virtual uint32_t GetTrackKind() = 0;
    /// The first block after the pregap.
    virtual uint32_t GetStartAddress() = 0;
    virtual uint32_t GetLength() = 0;
    /// Sessions and tracks count from 1.
    virtual uint32_t GetSession() = 0;
    virtual uint32_t GetTrackNumber() = 0;
    virtual uint32_t GetPregap() = 0;
    /// ADDRESS_NOT_VALID unless the track can be added to.
    virtual uint32_t GetNextWritableAddress() = 0;
    virtual uint32_t GetFreeBlocks() = 0;
    virtual BOOL IsPacketTrack() = 0;
    /// ADDRESS_NOT_VALID unless the drive tells it.
    virtual uint32_t GetLastRecordedAddress() = 0;
    /// Whether CONTROL_DATA is clear.
    virtual BOOL IsAudio() = 0;
    /// The mode of a data track's sectors.
    virtual uint8_t GetDataMode() = 0;
    /// Copies ISRC_LENGTH characters, without a terminator.
    virtual void GetISRC(char* isrc) = 0;
};

TESSALY_INTERFACE(IQVTrack, "{C73D63E8-98B7-4A71-9658-1858F4D7F24E}")
/// One track of a session. The session owns it.
struct IQVTrack : IUnknown {
    /// The track keeps a reference; null empties it. A block type above BLOCKTYPE_MODE2_RAW is
    /// refused (E_INVALIDARG).
    virtual HRESULT SetDataSource(IQVDataSource* source) = 0;
    /// A WAV file of CD audio (44.1 kHz, 16-bit stereo PCM, else E_INVALIDARG) for BLOCKTYPE_AUDIO;
    /// for any other type a file, or split set, of such blocks.
    virtual HRESULT SetSourceFile(const char* path, uint32_t blockType, uint32_t subChannelType) = 0;
    /// Adds no reference. E_INVALIDARG when there is none.
    virtual HRESULT GetDataSource(IQVDataSource** source) = 0;
    /// The first block after the pregap. Every layout sets it.
    virtual void SetStartAddress(uint32_t lba) = 0;
    virtual uint32_t GetStartAddress() = 0;
    /// In blocks; 0 leaves the choice to the layout, which a host's layout then stores here. A burn's
    /// layout is its own, and leaves the host's value.
    virtual void SetPregap(uint32_t blocks) = 0;
    virtual uint32_t GetPregap() = 0;
    /// A value kept for the caller.
    virtual void SetTrackValue(uint32_t value) = 0;
    virtual uint32_t GetTrackValue() = 0;
    /// Those of the source; 0 without one.
    virtual uint32_t GetBlockType() = 0;
    virtual uint32_t GetSubChannelType() = 0;
    /// Five upper-case letters or digits, then seven digits; E_FAIL for anything else.
    virtual HRESULT SetISRC(const char* isrc) = 0;
    /// Whether the last `SetISRC` succeeded.
    virtual BOOL IsISRCValid() = 0;
    /// These copy 2, 3, 2 and 5 characters, without a terminator.
    virtual HRESULT GetISRCCountry(char* country) = 0;
    virtual HRESULT GetISRCOwner(char* owner) = 0;
    virtual HRESULT GetISRCYear(char* year) = 0;
    virtual HRESULT GetISRCSerial(char* serial) = 0;
    /// Permitted at first.
    virtual void SetCopyPermitted(BOOL permitted) = 0;
    virtual BOOL GetCopyPermitted() = 0;
    /// Off at first.
    virtual void SetPreEmphasis(BOOL on) = 0;
    virtual BOOL GetPreEmphasis() = 0;
    /// 0 for two channels, 1 for four.
    virtual void SetChannelMode(uint32_t mode) = 0;
    virtual uint32_t GetChannelMode() = 0;
    /// The CONTROL_ bits that follow from the settings above and the block type.
    virtual uint8_t GetControlNibble() = 0;
    /// The data block type of the write-parameters page.
    virtual uint32_t GetSectorType() = 0;
};

TESSALY_INTERFACE(IQVTrack2, "{3E8F9EED-83E2-4D04-8F0C-3FEADFE9BF68}")
struct IQVTrack2 : IUnknown {
    /// Copies ISRC_LENGTH characters, without a terminator.
    virtual HRESULT GetISRCText(char* isrc) = 0;
};

TESSALY_INTERFACE(IQVTrack3, "{1FAA828B-7300-49CB-B595-174B1060889E}")
struct IQVTrack3 : IUnknown {
    /// Attaches the record of the track that this one copies.
    virtual HRESULT SetTrackInfo(IQVTrackInfo* record) = 0;
};

TESSALY_INTERFACE(ITrack, "{1E1B36F4-F724-4A95-B878-BAF09242EF23}")
/// A copied track as it lay on its source disc; zeros without an attached record.
struct ITrack : IUnknown {
    /// The track's own start address once it has one, and the record's until then.
    virtual HRESULT GetStartAddress(uint32_t* lba) = 0;
    virtual HRESULT GetLastAddress(uint32_t* lba) = 0;
    /// 1 or 0.
    virtual HRESULT HasFreeBlocks(uint32_t* has) = 0;
    /// The recorded blocks.
    virtual HRESULT GetLength(uint64_t* blocks) = 0;
};

TESSALY_INTERFACE(ITrack1, "{3C4F8227-F274-4B5E-9ADC-8A8B96AF4267}")
struct ITrack1 : ITrack {
    using Extends = ITrack;

    /// 1 when the drive told where the recorded blocks end, else 0.
    virtual HRESULT HasLastRecordedAddress(uint32_t* has) = 0;
};

TESSALY_INTERFACE(IQVCDText_Access, "{4C2EE72A-B489-44C1-BB6C-ACB013C20C1F}")
/// A track's CD-Text, by language block (0 to 7) and pack type.
struct IQVCDText_Access : IUnknown {
    /// Takes the item over, replacing one of the same block and type.
    virtual HRESULT AddItem(CDTextItem* item) = 0;
    /// Succeeds also when there is no such item.
    virtual HRESULT RemoveItem(uint32_t packType, int32_t block) = 0;
    /// Whether the block has an item of any type.
    virtual BOOL HasItem(int32_t block) = 0;
    /// Null when there is none.
    virtual const CDTextItem* FindItem(int32_t block, uint32_t packType) = 0;
    /// Kept for the caller: a disc is recorded with the session's languages.
    virtual HRESULT SetLanguage(int32_t block, uint32_t code) = 0;
    virtual uint32_t GetLanguage(int32_t block) = 0;
    /// Always true.
    virtual BOOL IsCDTextSupported() = 0;
};

TESSALY_INTERFACE(IQVReadBlock, "{8DDD6030-6C68-4552-A5D6-66CD5577FFA0}")
/// A track, or a whole session with its pregaps, read block by block.
struct IQVReadBlock : IUnknown {
    /// Prepares reading from the first block. Read a track itself or through its session, not both.
    virtual HRESULT Open() = 0;
    virtual HRESULT Close() = 0;
    /// A track takes a SEEK_ origin; a session always counts from its first block.
    virtual HRESULT Seek(uint32_t origin, uint32_t block) = 0;
    /// Reads the next `count` blocks in a READFORM_, giving built sectors the addresses from `lba` on.
    /// `bytes` and `blocks` are optional and tell what was delivered.
    virtual HRESULT ReadBlock(uint32_t readForm, uint32_t subChannelType, uint32_t lba, int32_t count,
                              uint8_t* buffer, uint32_t* bytes, uint32_t* blocks) = 0;
    /// A session adds its count to `*blocks`, so start from 0.
    virtual HRESULT GetBlockCount(uint64_t* blocks) = 0;
    /// Without the 96 bytes of a sub-channel that `ReadBlock` is asked for.
    virtual HRESULT GetBlockSize(uint32_t* bytes) = 0;
};

TESSALY_INTERFACE(IQVReadBlock2, "{B69BEC64-BBA6-4302-9E9E-71E5EC58B870}")
/// The size of the blocks that `IQVReadBlock` delivers: 2352, or 2048.
struct IQVReadBlock2 : IUnknown {
    /// E_INVALIDARG for any other size.
    virtual HRESULT SetBlockSize(uint32_t bytes) = 0;
    virtual HRESULT GetBlockSize(uint32_t* bytes) = 0;
};
