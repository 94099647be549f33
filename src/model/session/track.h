#pragma once

#include "model/cdtext/cdtext_store.h"
#include "model/session/block_converter.h"
#include "runtime/com/hand_counted.h"
#include "tessaly/track.h"

#include <optional>

TESSALY_INTERFACE(IQVTrackPregap, "{DF3E0C7E-1F54-46E4-AF68-ED3DFE1AAF80}")
/// The pregap of a copied track, where the pause before it holds sound on its source disc. Hand-counted.
struct IQVTrackPregap : IUnknown {
    /// The track keeps a reference. `source` holds the pregap's blocks, of the track's own type.
    virtual HRESULT SetPregapSource(IQVDataSource* source) = 0;
    /// The pregap's blocks, read as a track is; null where the pregap is silence.
    virtual IQVTrack* GetPregapContent() = 0;
};

namespace tessaly {

/// The block sizes of `IQVReadBlock2`.
constexpr bool IsReadableBlockSize(uint32_t bytes) {
    return bytes == kRawSectorSize || bytes == kDataBlockSize;
}

/// The kind of a track's sectors: audio, or data of mode 0, 1 or 2.
uint8_t SectorModeOf(IQVTrack& track);

/// The blocks of zero user data, in the track's own mode and part of it, that end a data track followed
/// by a track of another kind (ECMA-130: at least 2 seconds). A track that copies a recorded one already
/// holds that one's blocks to its end.
uint32_t PostGapBlocks(IQVTrack& track, IQVTrack& next);

/// The first blocks of a pregap that keep the control and mode of the track before. Where a data track
/// follows a track of another kind, ECMA-130 codes the first part of its pregap, at least 1 second, as
/// the earlier track, and only the rest, at least 2 seconds, in the data track's own mode.
uint32_t PregapOfEarlierKind(IQVTrack& earlier, IQVTrack& track, uint32_t pregap);

/// What a writer records in the track's pregap in place of silence; null where it makes silence.
IQVTrack* PregapContentOf(IQVTrack& track);

/// One track of a session: its settings, its CD-Text, and its source read as blocks to record.
class CXTrack final : public HandCounted<IQVTrack, IQVReadBlock, IQVCDText_Access, IQVTrack2, IQVReadBlock2,
                                         IQVTrack3, ITrack1, IQVTrackPregap> {
public:
    CXTrack();

    /// Sets the start address for a layout, where 0 is an address like any other.
    void Place(uint32_t lba) { m_start = lba; }
    /// The pregap, with one that is negative as a signed value taken as none.
    uint32_t PregapBlocks() const { return static_cast<int32_t>(m_pregap) > 0 ? m_pregap : 0; }
    std::string_view Isrc() const { return {m_isrc.data(), m_isrc.size()}; }
    CXCDTextStore& CDText() { return m_cdText; }

    HRESULT SetDataSource(IQVDataSource* source) override;
    HRESULT SetSourceFile(const char* path, uint32_t blockType, uint32_t subChannelType) override;
    HRESULT GetDataSource(IQVDataSource** source) override;
    void SetStartAddress(uint32_t lba) override;
    uint32_t GetStartAddress() override;
    void SetPregap(uint32_t blocks) override { m_pregap = blocks; }
    uint32_t GetPregap() override { return m_pregap; }
    void SetTrackValue(uint32_t value) override { m_trackValue = value; }
    uint32_t GetTrackValue() override { return m_trackValue; }
    uint32_t GetBlockType() override { return m_source ? m_source->GetBlockType() : 0; }
    uint32_t GetSubChannelType() override { return m_source ? m_source->GetSubChannelType() : 0; }
    HRESULT SetISRC(const char* isrc) override;
    BOOL IsISRCValid() override { return m_isrcValid; }
    HRESULT GetISRCCountry(char* country) override;
    HRESULT GetISRCOwner(char* owner) override;
    HRESULT GetISRCYear(char* year) override;
    HRESULT GetISRCSerial(char* serial) override;
    void SetCopyPermitted(BOOL permitted) override { m_copyPermitted = permitted != 0; }
    BOOL GetCopyPermitted() override { return m_copyPermitted; }
    void SetPreEmphasis(BOOL on) override { m_preEmphasis = on != 0; }
    BOOL GetPreEmphasis() override { return m_preEmphasis; }
    void SetChannelMode(uint32_t mode) override { m_channelMode = mode; }
    uint32_t GetChannelMode() override { return m_channelMode; }
    uint8_t GetControlNibble() override;
    uint32_t GetSectorType() override;

    HRESULT GetISRCText(char* isrc) override;
    HRESULT SetTrackInfo(IQVTrackInfo* record) override;

    HRESULT GetStartAddress(uint32_t* lba) override;
    HRESULT GetLastAddress(uint32_t* lba) override;
    HRESULT HasFreeBlocks(uint32_t* has) override;
    HRESULT GetLength(uint64_t* blocks) override;
    HRESULT HasLastRecordedAddress(uint32_t* has) override;

    HRESULT SetPregapSource(IQVDataSource* source) override;
    IQVTrack* GetPregapContent() override { return m_pregapContent.Get(); }

    HRESULT AddItem(CDTextItem* item) override;
    HRESULT RemoveItem(uint32_t packType, int32_t block) override;
    BOOL HasItem(int32_t block) override;
    const CDTextItem* FindItem(int32_t block, uint32_t packType) override;
    HRESULT SetLanguage(int32_t block, uint32_t code) override;
    uint32_t GetLanguage(int32_t block) override;
    BOOL IsCDTextSupported() override { return TRUE; }

    HRESULT Open() override;
    HRESULT Close() override;
    HRESULT Seek(uint32_t origin, uint32_t block) override;
    /// Delivers blocks as `ReadFormat` describes them, fewer than `count` only at the track's end. A
    /// partial last block is filled with zeros; a source that ends before its size is E_FILE_READ.
    HRESULT ReadBlock(uint32_t readForm, uint32_t subChannelType, uint32_t lba, int32_t count,
                      uint8_t* buffer, uint32_t* bytes, uint32_t* blocks) override;
    HRESULT GetBlockCount(uint64_t* blocks) override;
    HRESULT GetBlockSize(uint32_t* bytes) override;
    HRESULT SetBlockSize(uint32_t bytes) override;

private:
    HRESULT CopyIsrcPart(size_t offset, size_t length, char* part) const;
    HRESULT ReadBlocks(const ReadFormat& wanted, uint32_t lba, ByteSpan output, uint32_t& made);
    HRESULT ReadSource(ByteSpan blocks, uint64_t sourceSize);

    Ref<IQVDataSource> m_source;
    Ref<IQVTrackInfo> m_record;
    /// A track of its own, so that the pregap is read in every form that the track is.
    Ref<CXTrack> m_pregapContent;
    /// Without one, the track starts where its record does.
    std::optional<uint32_t> m_start;
    uint32_t m_pregap = 0;
    uint32_t m_trackValue = 0;
    CXCDTextStore m_cdText;
    std::array<char, ISRC_LENGTH> m_isrc{};
    bool m_isrcValid = false;
    bool m_copyPermitted = true;
    bool m_preEmphasis = false;
    uint32_t m_channelMode = 0;

    uint32_t m_blockSize = kRawSectorSize;
    /// In bytes of the source.
    uint64_t m_position = 0;
    /// Source blocks on their way to blocks of another size; kept until `Close`.
    std::vector<uint8_t> m_staging;
};

} // namespace tessaly
