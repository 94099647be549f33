/*
 * Tells three kinds of disc image apart, turns their tables into a `DiscImage`, and writes the
 * .IXB tables back out. `RecogniseImage` settles the format that is then handed to `DecodeImage`,
 * which clears the result, runs the decoder for that format and ends with `CheckTracks`. The
 * decoders fill one `SourceRecord` along with the block size and data offset, and only
 * `CheckTracks` compares the tracks they found with the size of the file. `EncodeImageTables`
 * appends to one vector in the order in which `DecodeIxb` reads, so a change of layout has to be
 * made on both sides.
 */
#include "model/images/image_formats.h"

#include "cdformat/block_size.h"
#include "cdformat/msf.h"
#include "model/images/split_record.h"
#include "runtime/error.h"
#include "runtime/text.h"

namespace tessaly {
namespace {

namespace DiscImageHeader {
constexpr std::string_view kMagic = "OVXDISCIMAGE";
constexpr uint32_t kCurrentVersion = 2;
enum : size_t {
    kTrackCount = 12,
    kSessionCount = 16,
    kMcn = 20,
    kDiscInfo = 33,
    kLayerCount = 37,
    kVersion = 41,
    kBlockSize = 45,  // from version 1
    kLayerBreak = 49, // from version 1
    kDiscExInfo = 53, // from version 2
    kFieldsEnd = 57,
    // The fields end at 57 but the CD-Text begins at 256. The encoder leaves the bytes between as
    // zeros and the decoder skips them.
    kSize = 256,
};
} // namespace DiscImageHeader

namespace DiscImageTrackRecord {
enum : size_t { kControl = 0, kDataMode = 5, kPacket = 34, kIsrc = 42, kSize = 54 };
// Decoding and encoding both walk this table, so a field added here is read and written alike.
// With the control, data mode, packet and ISRC fields it fills the 54 bytes without a gap.
constexpr std::pair<size_t, uint32_t TrackRecord::*> kWords[] = {
    {1, &TrackRecord::kind},          {6, &TrackRecord::start},       {10, &TrackRecord::length},
    {14, &TrackRecord::session},      {18, &TrackRecord::number},     {22, &TrackRecord::pregap},
    {26, &TrackRecord::nextWritable}, {30, &TrackRecord::freeBlocks}, {38, &TrackRecord::lastRecorded},
};
} // namespace DiscImageTrackRecord

namespace CDXAImageTrackTable {
constexpr std::string_view kMagic = "KCDXAIMGtrk";
enum : size_t { kTrackCount = 11, kTimes = 12, kTimeSize = 4, kMinute = 1, kSecond = 2, kFrame = 3 };
} // namespace CDXAImageTrackTable

constexpr size_t kWordSize = 4;
constexpr size_t kLongestItem = 1024;
constexpr uint64_t kFewestIsoBlocks = 16;
/// MMC numbers tracks and sessions with 16 bits.
constexpr uint32_t kMostTracks = 0xFFFF;
/// No CD time code reaches beyond 99:59:74, and no disc of 2048-byte blocks holds more than a BD of four
/// layers.
constexpr uint64_t kMostCdBlocks = uint64_t{100} * kFramesPerMinute;
constexpr uint64_t kMostDiscBlocks = 62'500'864;

// Case does not count: "ovxdiscimage" passes as well.
bool HasMagic(ByteView head, std::string_view magic) {
    return EqualsIgnoringCase(head.Text(0, magic.size()), magic);
}

// Both 0 and `kNoAddress` mean that there is no layer break. The .IXB header and the split record
// of an ISO image share this rule.
std::optional<uint32_t> LayerBreak(uint32_t field) {
    return field != 0 && field != kNoAddress ? std::optional(field) : std::nullopt;
}

/// The format has no other mark for double-byte text.
bool EndsInTwoZeros(ConstByteSpan item) {
    return item.size() >= 2 && item[item.size() - 2] == 0 && item.back() == 0;
}

// The double-byte mark is tested first, whatever the pack type. A binary type is kept as binary
// only if its text and one closing zero do not account for the whole item: 3 characters in 10
// bytes give 4 < 10, so binary; 3 characters in 4 bytes are text.
CDTextItem DecodeItem(uint32_t packType, uint32_t block, ByteView bytes) {
    if (EndsInTwoZeros(bytes.Span()))
        return CDTextItem::DoubleByte(packType, block, bytes.Span());
    const std::string text = bytes.Text(0, kLongestItem - 1);
    if (IsBinaryCDTextPackType(packType) && text.size() + 1 < bytes.Size())
        return CDTextItem::Binary(packType, block, bytes.Span());
    return CDTextItem::Text(packType, block, text);
}

/// Reads the CD-Text section at `at`, and moves `at` behind it.
class DiscImageCDTextSection {
public:
    DiscImageCDTextSection(ByteView head, size_t& at) : m_head(head), m_at(at) {}

    // A count of zero blocks is valid and leaves `texts` empty, so users of `texts` cannot count
    // on a first store.
    HRESULT Decode(SourceRecord& source) {
        uint32_t blocks = 0;
        RETURN_IF_FAILED(TakeWord(blocks));
        if (blocks > kCDTextBlocks)
            return Fail(E_IMAGE_INVALID);
        for (uint32_t block = 0; block < blocks; ++block)
            RETURN_IF_FAILED(DecodeBlock(block, source));
        return S_OK;
    }

private:
    HRESULT DecodeBlock(uint32_t block, SourceRecord& source) {
        uint32_t language = 0;
        RETURN_IF_FAILED(TakeWord(language));
        // Runs one past the track count because store 0 belongs to the disc as a whole. Two tracks
        // make three stores.
        for (size_t track = 0; track <= source.trackCount; ++track) {
            // Stores are made as the file proves to have them.
            if (block == 0)
                source.texts.emplace_back();
            RETURN_IF_FAILED(DecodeItems(block, source.texts[track]));
            // A block that has items but names no defined language is taken to be English. An
            // empty block keeps the value it came with.
            if (source.texts[track].HasBlock(block) && !IsCDTextLanguageDefined(language))
                language = kLanguageEnglish;
        }
        // Set only after the loop: the first store does not exist before block 0 is under way, and
        // the items decide whether the language is replaced.
        source.texts.front().SetLanguage(block, language);
        return S_OK;
    }

    HRESULT DecodeItems(uint32_t block, CXCDTextStore& store) {
        // The items carry no type of their own; their place in `kCDTextPackLabels` tells it.
        // Changing the order of that table would change how existing files are read.
        for (const CDTextPackLabel& type : kCDTextPackLabels) {
            uint32_t length = 0;
            RETURN_IF_FAILED(TakeWord(length));
            if (length > kLongestItem)
                return Fail(E_IMAGE_INVALID);
            if (!m_head.Has(m_at, length))
                return Fail(E_FILE_READ);
            // A length of zero stands for an absent item, and nothing is stored for it.
            if (length != 0)
                store.SetItem(DecodeItem(type.packType, block, m_head.Sub(m_at, length)));
            m_at += length;
        }
        return S_OK;
    }

    HRESULT TakeWord(uint32_t& word) {
        // On failure neither the word nor the offset changes.
        if (!m_head.Has(m_at, kWordSize))
            return Fail(E_FILE_READ);
        word = m_head.Le32(m_at);
        m_at += kWordSize;
        return S_OK;
    }

    ByteView m_head;
    size_t& m_at;
};

TrackRecord DecodeTrackRecord(ByteView record) {
    using namespace DiscImageTrackRecord;
    // Any packet value but zero counts as true, and the encoder writes it back as 1.
    TrackRecord track{.control = record.U8(kControl),
                      .dataMode = record.U8(kDataMode),
                      .packet = record.Le32(kPacket) != 0};
    for (const auto& [offset, field] : kWords)
        track.*field = record.Le32(offset);
    std::ranges::copy(record.Sub(kIsrc, track.isrc.size()).Span(), track.isrc.begin());
    return track;
}

HRESULT DecodeHeader(ByteView head, DiscImage& image) {
    using namespace DiscImageHeader;
    // Asks for the fields of version 2 whatever the version, so the reads below need no checks of
    // their own.
    if (!head.Has(0, kFieldsEnd))
        return Fail(E_FILE_READ);
    SourceRecord& source = image.source;
    source.trackCount = head.Le32(kTrackCount);
    source.sessionCount = head.Le32(kSessionCount);
    std::ranges::copy(head.Sub(kMcn, source.mcn.size()).Span(), source.mcn.begin());
    source.discInfo = head.Le32(kDiscInfo);
    source.layerCount = head.Le32(kLayerCount);

    const uint32_t version = head.Le32(kVersion);
    // Version 0 has no block size field, and later versions may hold 0 there; both mean raw
    // sectors. A version above 2 is read as if it were 2.
    image.blockSize = version >= 1 && head.Le32(kBlockSize) != 0 ? head.Le32(kBlockSize) : kRawSectorSize;
    source.splitAddress = LayerBreak(version >= 1 ? head.Le32(kLayerBreak) : 0);
    source.discExInfo = version >= 2 ? head.Le32(kDiscExInfo) : 0;

    if (source.trackCount == 0)
        return Fail(E_FILE_OPEN);
    // The limit on tracks also bounds the loops over CD-Text and track records. A block may be as
    // small as 2048 bytes and as large as a raw sector with its subchannel data.
    if (source.trackCount > kMostTracks || source.sessionCount > kMostTracks ||
        image.blockSize < kDataBlockSize || image.blockSize > kRawSectorSize + kSubChannelSize)
        return Fail(E_IMAGE_INVALID);
    return head.Size() > kSize ? S_OK : Fail(E_FAIL);
}

HRESULT DecodeIxb(ByteView head, DiscImage& image) {
    RETURN_IF_FAILED(DecodeHeader(head, image));
    size_t at = DiscImageHeader::kSize;
    RETURN_IF_FAILED(DiscImageCDTextSection(head, at).Decode(image.source));
    // `at` moves on by 54 bytes a record and ends at the first byte of track data. With no CD-Text
    // blocks and two tracks that is 256 + 4 + 2 * 54 = 368.
    for (uint32_t track = 0; track < image.source.trackCount; ++track, at += DiscImageTrackRecord::kSize) {
        if (!head.Has(at, DiscImageTrackRecord::kSize))
            return Fail(E_FILE_READ);
        image.source.tracks.push_back(DecodeTrackRecord(head.Sub(at)));
    }
    image.dataOffset = at;
    return S_OK;
}

// Numbers the track by raising `trackCount`, so that count must start at zero and stay equal to
// the size of `tracks`.
void AddDataTrack(SourceRecord& source, SourceBlockType kind, uint32_t start, uint32_t length) {
    source.sessionCount = 1;
    source.tracks.push_back({.control = CONTROL_DATA,
                             .kind = kind,
                             .dataMode = static_cast<uint8_t>(kind),
                             .start = start,
                             .length = length,
                             .session = 1,
                             .number = ++source.trackCount});
}

HRESULT DecodeIxa(ByteView head, DiscImage& image) {
    using namespace CDXAImageTrackTable;
    const size_t count = head.U8(kTrackCount);
    if (count == 0)
        return Fail(E_FILE_OPEN);
    // The table holds one time more than there are tracks, the last being the end of the last
    // track. Three tracks need 4 * 4 = 16 bytes from offset 12.
    if (!head.Has(kTimes, (count + 1) * kTimeSize))
        return Fail(E_FILE_READ);
    const auto startOf = [head](size_t track) {
        const ByteView time = head.Sub(kTimes + track * kTimeSize);
        return static_cast<uint32_t>(MsfToLba(time.U8(kMinute), time.U8(kSecond), time.U8(kFrame), true));
    };
    // Times that run backwards wrap: starts of 300 and 200 give a length of 4294967196, which
    // `CheckTracks` refuses as too many blocks.
    for (size_t track = 0; track < count; ++track)
        AddDataTrack(image.source, BLOCKTYPE_MODE2_FORM2, startOf(track),
                     startOf(track + 1) - startOf(track));
    image.source.discInfo = DISCINFO_CDROM;
    // The table has a whole raw sector to itself, so the data begins with the second sector. Even
    // 255 tracks need only 12 + 256 * 4 = 1036 bytes.
    image.dataOffset = image.blockSize = kRawSectorSize;
    return S_OK;
}

HRESULT DecodeIso(ByteView head, uint64_t fileSize, DiscImage& image) {
    // Track lengths have 32 bits, so a larger block count would be cut short by the cast below.
    if (fileSize / kDataBlockSize > UINT32_MAX)
        return Fail(E_IMAGE_INVALID);
    AddDataTrack(image.source, BLOCKTYPE_MODE1, 0, static_cast<uint32_t>(fileSize / kDataBlockSize));
    image.source.discInfo = DISCINFO_DVDROM;
    image.blockSize = kDataBlockSize;
    // The first record found wins. If its split point stands for no break, the address stays empty
    // but `lacksSplitRecord` stays false, because the image did have a record.
    for (const uint64_t place : {ISOSplitRecord::kFirstPlace, ISOSplitRecord::kSecondPlace}) {
        if (place >= fileSize)
            return Fail(E_FAIL);
        if (const auto record = DecodeSplitRecord(head.Sub(place))) {
            image.source.splitAddress = LayerBreak(record->splitPoint);
            return S_OK;
        }
    }
    image.lacksSplitRecord = true;
    return S_OK;
}

/// Refuses tracks that the file does not hold, or that would not fit on any disc of the image's kind.
HRESULT CheckTracks(const DiscImage& image, uint64_t fileSize) {
    const uint64_t mostBlocks = image.source.IsDvdFamily() ? kMostDiscBlocks : kMostCdBlocks;
    // `end` follows the recorded blocks through the file, while `blocks` counts pregaps and full
    // lengths against the disc. The sums have 64 bits and are tested after each track, so values
    // from the file cannot wrap them. A file longer than `end` is accepted.
    uint64_t end = image.dataOffset;
    uint64_t blocks = 0;
    for (const TrackRecord& track : image.source.tracks) {
        end += uint64_t{RecordedBlocks(track)} * image.blockSize;
        blocks += uint64_t{track.pregap} + track.length;
        if (end > fileSize || blocks > mostBlocks || track.kind > BLOCKTYPE_MODE2_RAW)
            return Fail(E_IMAGE_INVALID);
    }
    return S_OK;
}

/// Appends `size` zeros and returns them.
ByteSpan Extend(std::vector<uint8_t>& bytes, size_t size) {
    // Growing may move the vector's storage, so the returned span has to be filled before the
    // vector grows again.
    bytes.resize(bytes.size() + size);
    return ByteSpan(bytes).last(size);
}

void EncodeHeader(const SourceRecord& source, ByteSpan header) {
    using namespace DiscImageHeader;
    StoreBytes(header, 0, AsBytes(kMagic));
    // Counts the records that will really be written instead of relying on `trackCount`, as the
    // decoder reads exactly this many.
    StoreLe32(header, kTrackCount, static_cast<uint32_t>(source.tracks.size()));
    StoreLe32(header, kSessionCount, source.sessionCount);
    StoreBytes(header, kMcn, AsBytes({source.mcn.data(), source.mcn.size()}));
    StoreLe32(header, kDiscInfo, source.discInfo);
    StoreLe32(header, kLayerCount, source.layerCount);
    StoreLe32(header, kVersion, kCurrentVersion);
    StoreLe32(header, kBlockSize, ImageBlockSize(source));
    // A missing layer break is stored as 0, which `LayerBreak` turns back into none.
    StoreLe32(header, kLayerBreak, source.splitAddress.value_or(0));
    StoreLe32(header, kDiscExInfo, source.discExInfo);
}

void EncodeItem(const CDTextItem* item, std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> data = item ? item->data : std::vector<uint8_t>();
    // Pads double-byte text until it has an even size and ends in the mark that `DecodeItem` looks
    // for: 30 42 becomes 30 42 00 00. A null item has empty data, so the first test also keeps it
    // from being dereferenced.
    while (!data.empty() && item->IsDoubleByte() && (data.size() % 2 != 0 || !EndsInTwoZeros(data)))
        data.push_back(0);
    // `DecodeItems` refuses a whole image over one item above 1024 bytes, so such an item is
    // written as absent. The padding counts towards the limit.
    if (data.size() > kLongestItem)
        data.clear();
    StoreLe32(Extend(bytes, kWordSize), 0, static_cast<uint32_t>(data.size()));
    bytes.insert(bytes.end(), data.begin(), data.end());
}

void EncodeCDText(const SourceRecord& source, std::vector<uint8_t>& bytes) {
    // The DVD family gets only the zero block count. Other discs get the full number of blocks,
    // with a zero length for each absent item, since the decoder finds items by position alone.
    const uint32_t blocks = source.IsDvdFamily() ? 0 : kCDTextBlocks;
    StoreLe32(Extend(bytes, kWordSize), 0, blocks);
    for (uint32_t block = 0; block < blocks; ++block) {
        StoreLe32(Extend(bytes, kWordSize), 0,
                  source.texts.empty() ? 0 : source.texts.front().GetLanguage(block));
        for (size_t track = 0; track <= source.tracks.size(); ++track) {
            const bool hasStore = track < source.texts.size();
            for (const CDTextPackLabel& type : kCDTextPackLabels)
                EncodeItem(hasStore ? source.texts[track].GetItem(block, type.packType) : nullptr, bytes);
        }
    }
}

void EncodeTrackRecord(const TrackRecord& track, ByteSpan record) {
    using namespace DiscImageTrackRecord;
    record[kControl] = track.control;
    record[kDataMode] = track.dataMode;
    StoreLe32(record, kPacket, track.packet ? 1 : 0);
    for (const auto& [offset, field] : kWords)
        StoreLe32(record, offset, track.*field);
    StoreBytes(record, kIsrc, AsBytes({track.isrc.data(), track.isrc.size()}));
}

} // namespace

// The 12 bytes asked for also cover the track count that `DecodeIxa` reads at offset 11. The marks
// come before the size test because a marked file can also be a multiple of 2048 bytes long. An
// ISO image has no mark here and needs at least 16 * 2048 = 32768 bytes. `format` is set only on
// success.
HRESULT RecogniseImage(ByteView head, uint64_t fileSize, ImageFormat& format) {
    if (!head.Has(0, DiscImageHeader::kMagic.size()))
        return Fail(E_FILE_READ);
    if (HasMagic(head, DiscImageHeader::kMagic))
        format = ImageFormat::Ixb;
    else if (HasMagic(head, CDXAImageTrackTable::kMagic))
        format = ImageFormat::Ixa;
    else if (fileSize % kDataBlockSize == 0 && fileSize / kDataBlockSize >= kFewestIsoBlocks)
        format = ImageFormat::Iso;
    else
        return Fail(E_FILE_OPEN);
    return S_OK;
}

HRESULT DecodeImage(ImageFormat format, ByteView head, uint64_t fileSize, DiscImage& image) {
    // The decoders append tracks and count upwards, so leftovers from an earlier image would
    // corrupt the result. After a failure `image` may be partly filled.
    image = {};
    RETURN_IF_FAILED(format == ImageFormat::Ixb   ? DecodeIxb(head, image)
                     : format == ImageFormat::Ixa ? DecodeIxa(head, image)
                                                  : DecodeIso(head, fileSize, image));
    return CheckTracks(image, fileSize);
}

uint32_t ImageBlockSize(const SourceRecord& source) {
    return source.IsDvdFamily() ? kDataBlockSize : kRawSectorSize;
}

// The size of the result is the offset at which track data must follow. A DVD source with one
// track gives 256 + 4 + 54 = 314 bytes.
std::vector<uint8_t> EncodeImageTables(const SourceRecord& source) {
    std::vector<uint8_t> bytes;
    EncodeHeader(source, Extend(bytes, DiscImageHeader::kSize));
    EncodeCDText(source, bytes);
    for (const TrackRecord& track : source.tracks)
        EncodeTrackRecord(track, Extend(bytes, DiscImageTrackRecord::kSize));
    return bytes;
}

} // namespace tessaly
