/*
 * Keeps a track's settings and answers questions about it from three places: its own fields, its
 * data source, and the record of an already recorded track. The source decides the block type,
 * from which the control bits, sector type and sector mode follow; the record supplies lengths,
 * and the start address unless one was set. The free functions at the end compare neighbouring
 * tracks by sector mode to find the gaps that a change of kind needs between them.
 */
#include "model/session/track.h"

#include "cdformat/msf.h"
#include "model/sources/file_source.h"

#include <cstring>
#include <memory>

namespace tessaly {
namespace {

constexpr uint32_t kFourChannelMode = 1;
/// ECMA-130's shortest post-gap, 2 seconds.
constexpr uint32_t kPostGapBlocks = 2 * kFramesPerSecond;

// The parts of an ISRC (ISO 3901).
constexpr size_t kIsrcOwner = 2;
// Offsets into the text, each part ending where the next begins: in "USABC2412345" the country is
// "US", the owner "ABC", the year "24" and the serial "12345".
constexpr size_t kIsrcYear = 5;
constexpr size_t kIsrcSerial = 7;

/// The data block type of the write-parameters page, by `SourceBlockType`.
constexpr uint32_t kSectorTypes[] = {0, 0, 8, 9, 10, 12, 13, 8, 9};

// Accepts the bare form only. Lower case is refused, and "US-ABC-24-12345" fails by its length
// alone. From the year on, only digits pass.
bool IsIsrc(std::string_view text) {
    constexpr std::string_view kDigits = "0123456789";
    constexpr std::string_view kCapitalsAndDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    return text.size() == ISRC_LENGTH && text.find_first_not_of(kCapitalsAndDigits) == text.npos &&
           text.find_first_not_of(kDigits, kIsrcYear) == text.npos;
}

template <class Output, class Value>
HRESULT Answer(Output* output, const Value& value) {
    SetOptional(output, value);
    return S_OK;
}

// Picks the length by how far recording has come. With free blocks left, the next writable address
// marks the end; without a last recorded address, the record's own length has to do. Otherwise the
// last address is itself part of the track, hence the 1: from 1000 to 5999 makes 5000 blocks.
uint32_t RecordedLength(IQVTrackInfo& record) {
    if (record.GetFreeBlocks() > 0)
        return record.GetNextWritableAddress() - record.GetStartAddress();
    if (record.GetLastRecordedAddress() == ADDRESS_NOT_VALID)
        return record.GetLength();
    return record.GetLastRecordedAddress() + 1 - record.GetStartAddress();
}

} // namespace

CXTrack::CXTrack() {
    InitSectorTables();
}

HRESULT CXTrack::SetDataSource(IQVDataSource* source) {
    // No sector holds a block of an unknown type; refused here, it costs no disc.
    if (source && source->GetBlockType() > BLOCKTYPE_MODE2_RAW)
        return Fail(E_INVALIDARG);
    // A null source gets here too and detaches the old one. The position belongs to the previous
    // source, so it goes back to the start.
    m_source = source;
    m_position = 0;
    return S_OK;
}

HRESULT CXTrack::SetSourceFile(const char* path, uint32_t blockType, uint32_t subChannelType) {
    if (!path)
        return Fail(E_FILE_OPEN);
    return Guard([&] {
        const Ref<CXISOFileDataSource> source =
            blockType == BLOCKTYPE_AUDIO ? MakeRef<CXWavDataSource>() : MakeRef<CXISOFileDataSource>();
        // The source is attached only once it has taken the file, so a failure here leaves the
        // track's earlier source in place.
        RETURN_IF_FAILED(source->SetFile(path, blockType, subChannelType));
        return SetDataSource(source.Get());
    });
}

// The result alone tells whether there is a source; CXTrackManager::LayoutTracks calls this with
// null just for that.
HRESULT CXTrack::GetDataSource(IQVDataSource** source) {
    SetOptional(source, m_source.Get());
    return m_source ? S_OK : E_INVALIDARG;
}

// From a host, 0 means no address of its own and brings back the record's start. A layout that
// really puts a track at 0 uses Place instead.
void CXTrack::SetStartAddress(uint32_t lba) {
    m_start = lba != 0 ? std::optional(lba) : std::nullopt;
}

uint32_t CXTrack::GetStartAddress() {
    return m_start.value_or(m_record ? m_record->GetStartAddress() : 0);
}

HRESULT CXTrack::SetISRC(const char* isrc) {
    // Looking one character beyond the full length makes an overlong text fail the length test
    // instead of passing as its first part, without measuring the rest of it.
    m_isrcValid = isrc && IsIsrc({isrc, strnlen(isrc, ISRC_LENGTH + 1)});
    // A refused text clears only the flag. The characters stored earlier remain, and the getters
    // below copy them regardless, so IsISRCValid has to be asked first.
    if (!m_isrcValid)
        return E_FAIL;
    std::copy_n(isrc, ISRC_LENGTH, m_isrc.begin());
    return S_OK;
}

// Copies exactly `length` characters and adds no terminator; the caller's buffer needs room for
// that many.
HRESULT CXTrack::CopyIsrcPart(size_t offset, size_t length, char* part) const {
    if (!part)
        return E_FAIL;
    Isrc().copy(part, length, offset);
    return S_OK;
}

HRESULT CXTrack::GetISRCCountry(char* country) {
    return CopyIsrcPart(0, kIsrcOwner, country);
}

HRESULT CXTrack::GetISRCOwner(char* owner) {
    return CopyIsrcPart(kIsrcOwner, kIsrcYear - kIsrcOwner, owner);
}

HRESULT CXTrack::GetISRCYear(char* year) {
    return CopyIsrcPart(kIsrcYear, kIsrcSerial - kIsrcYear, year);
}

HRESULT CXTrack::GetISRCSerial(char* serial) {
    return CopyIsrcPart(kIsrcSerial, ISRC_LENGTH - kIsrcSerial, serial);
}

HRESULT CXTrack::GetISRCText(char* isrc) {
    return isrc ? CopyIsrcPart(0, ISRC_LENGTH, isrc) : Fail(E_INVALIDARG);
}

uint8_t CXTrack::GetControlNibble() {
    return static_cast<uint8_t>((m_copyPermitted ? CONTROL_COPY_PERMITTED : 0) |
                                (m_preEmphasis ? CONTROL_PREEMPHASIS : 0) |
                                (m_channelMode == kFourChannelMode ? CONTROL_FOUR_CHANNELS : 0) |
                                (GetBlockType() != BLOCKTYPE_AUDIO ? CONTROL_DATA : 0));
}

uint32_t CXTrack::GetSectorType() {
    const uint32_t blockType = GetBlockType();
    return blockType < std::size(kSectorTypes) ? kSectorTypes[blockType] : 0;
}

HRESULT CXTrack::SetTrackInfo(IQVTrackInfo* record) {
    m_record = record;
    return S_OK;
}

HRESULT CXTrack::GetStartAddress(uint32_t* lba) {
    return Answer(lba, GetStartAddress());
}

HRESULT CXTrack::GetLastAddress(uint32_t* lba) {
    // The last address is inclusive: a record that starts at 1000 and has 5000 blocks ends at
    // 5999.
    return Answer(lba, m_record ? m_record->GetStartAddress() + m_record->GetLength() - 1 : 0);
}

HRESULT CXTrack::HasFreeBlocks(uint32_t* has) {
    return Answer(has, m_record && m_record->GetFreeBlocks() > 0);
}

// Stays 0 without a record, which is how PostGapBlocks tells a new track from a copied one.
HRESULT CXTrack::GetLength(uint64_t* blocks) {
    return Answer(blocks, m_record ? RecordedLength(*m_record) : 0);
}

HRESULT CXTrack::HasLastRecordedAddress(uint32_t* has) {
    return Answer(has, m_record && m_record->GetLastRecordedAddress() != ADDRESS_NOT_VALID);
}

HRESULT CXTrack::SetPregapSource(IQVDataSource* source) {
    if (!source)
        return Fail(E_INVALIDARG);
    return Guard([&] {
        Ref<CXTrack> content = MakeRef<CXTrack>();
        // The new track is filled before it replaces the old one, so a refused source leaves the
        // earlier pregap content untouched.
        RETURN_IF_FAILED(content->SetDataSource(source));
        m_pregapContent = std::move(content);
        return S_OK;
    });
}

HRESULT CXTrack::AddItem(CDTextItem* item) {
    if (!item)
        return Fail(E_INVALIDARG);
    // The track owns the item from here on and deletes it even when storing it fails. It must come
    // from new, and the caller may not use it afterwards.
    const std::unique_ptr<CDTextItem> owned(item);
    return Guard([&] {
        m_cdText.SetItem(std::move(*owned));
        return S_OK;
    });
}

HRESULT CXTrack::RemoveItem(uint32_t packType, int32_t block) {
    m_cdText.RemoveItem(packType, static_cast<uint32_t>(block));
    return S_OK;
}

BOOL CXTrack::HasItem(int32_t block) {
    return m_cdText.HasBlock(static_cast<uint32_t>(block));
}

const CDTextItem* CXTrack::FindItem(int32_t block, uint32_t packType) {
    return m_cdText.GetItem(static_cast<uint32_t>(block), packType);
}

HRESULT CXTrack::SetLanguage(int32_t block, uint32_t code) {
    return m_cdText.SetLanguage(static_cast<uint32_t>(block), code) ? S_OK : Fail(E_INVALIDARG);
}

uint32_t CXTrack::GetLanguage(int32_t block) {
    return m_cdText.GetLanguage(static_cast<uint32_t>(block));
}

uint8_t SectorModeOf(IQVTrack& track) {
    constexpr uint8_t kAudio = 0xFF;
    // Indexed by block type: 3 to 6 and 8 are mode 2, while 2 and 7 are mode 1. The audio mark
    // differs from every data mode, so comparing two results also separates audio from data. A
    // track without a source has type 0 and counts as audio.
    constexpr uint8_t kModes[] = {kAudio, 0, 1, 2, 2, 2, 2, 1, 2};
    const uint32_t blockType = track.GetBlockType();
    return blockType < std::size(kModes) ? kModes[blockType] : kAudio;
}

uint32_t PostGapBlocks(IQVTrack& track, IQVTrack& next) {
    uint64_t copied = 0;
    if (ITrack* recorded = Borrow<ITrack>(&track);
        recorded && SUCCEEDED(recorded->GetLength(&copied)) && copied > 0)
        return 0;
    const bool isData = track.GetBlockType() != BLOCKTYPE_AUDIO;
    // A mode 1 track before audio or mode 2 gets the post-gap; before another mode 1 track it gets
    // none, and neither does audio before data.
    return isData && SectorModeOf(track) != SectorModeOf(next) ? kPostGapBlocks : 0;
}

uint32_t PregapOfEarlierKind(IQVTrack& earlier, IQVTrack& track, uint32_t pregap) {
    constexpr uint32_t kEarlierPart = kFramesPerSecond;
    const bool isData = track.GetBlockType() != BLOCKTYPE_AUDIO;
    const bool changes = isData && SectorModeOf(earlier) != SectorModeOf(track);
    // At 75 blocks a second, a pregap of 225 is split into 75 of the earlier kind and 150 of the
    // track's own. One of 224 is too short for both parts and stays whole in the track's own mode.
    return changes && pregap >= kEarlierPart + kPregapFrames ? kEarlierPart : 0;
}

IQVTrack* PregapContentOf(IQVTrack& track) {
    IQVTrackPregap* pregap = Borrow<IQVTrackPregap>(&track);
    return pregap ? pregap->GetPregapContent() : nullptr;
}

} // namespace tessaly
