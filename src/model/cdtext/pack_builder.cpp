/*
 * Lays out a session's CD-Text as 18-byte packs, one list for each block, and spreads the lists
 * over sub-channel frames. Texts of one type run on from pack to pack, while binary items begin a
 * pack of their own. Build first makes the text packs of all blocks, then the size information
 * that summarises them, then the checksums, and last the frames, and each stage needs the one
 * before it to be complete. The fill count is shared by all blocks and describes only the pack
 * added last.
 */
#include "model/cdtext/pack_builder.h"

#include "cdformat/crc16.h"
#include "cdformat/rw_symbols.h"
#include "runtime/error.h"

#include <numeric>

namespace tessaly {
namespace {

// The order here is the order of the packs within a block. SIZE_INFO is absent because its packs
// can be made only once the others have been counted.
constexpr uint32_t kBuiltTypes[] = {TITLE,   PERFORMER, SONGWRITER, COMPOSER,  ARRANGER, MESSAGE,
                                    DISC_ID, GENRE,     TOC_INFO1,  TOC_INFO2, UPC_EAN};

constexpr size_t kPackDataSize = sizeof(CDTextPack::data);
constexpr size_t kPacksPerFrame = kRWDataSize / sizeof(CDTextPack);
// A pack's sequence number is one byte, so a block can number its packs from 0 to 255.
constexpr size_t kMaxPacksPerBlock = 256;
constexpr size_t kGenreCodeSize = 2;
constexpr size_t kTracksPerTocPack = 4;

// The size-information record, which ends every block.
constexpr size_t kSizeInfoPacks = 3;
constexpr size_t kFirstTrackOffset = 1;
constexpr size_t kLastTrackOffset = 2;
// One count byte for each of the 16 pack types fills offsets 4 to 19, and one last sequence number
// for each of the 8 blocks fills 20 to 27. The languages follow at 28.
constexpr size_t kPackCountsOffset = 4;
constexpr size_t kLastSequencesOffset = 20;
constexpr size_t kLanguagesOffset = 28;

ByteSpan BytesOf(CDTextPack& pack) {
    return {reinterpret_cast<uint8_t*>(&pack), sizeof pack};
}

size_t CharacterSize(const CDTextItem& item) {
    return item.IsDoubleByte() ? 2 : 1;
}

// The block needs no test, because each block has its own list of packs.
bool Continues(const CDTextPack& pack, const CDTextItem& item) {
    const bool doubleByte = (pack.blockAndPosition & CDTextPack::kDoubleByte) != 0;
    return pack.packType == item.packType && doubleByte == item.IsDoubleByte();
}

} // namespace

HRESULT CXCDTextPackBuilder::Build() {
    m_packs = {};
    m_frames.clear();
    for (uint32_t block = 0; block < kCDTextBlocks; ++block) {
        if (IsCDTextLanguageDefined(m_source.language(block)))
            BuildBlock(block);
        // Room is kept for the size information that is added later: 253 packs still pass and 254
        // fail. The frames were cleared at the start, so a failure leaves none from an earlier
        // build.
        if (m_packs[block].size() + kSizeInfoPacks > kMaxPacksPerBlock)
            return Fail(E_FAIL);
    }
    BuildSizeInfoPacks();
    ComputeCRCs();
    BuildSubChannelFrames();
    return S_OK;
}

void CXCDTextPackBuilder::BuildBlock(uint32_t block) {
    for (const uint32_t packType : kBuiltTypes)
        BuildTypePacks(block, packType);
}

void CXCDTextPackBuilder::BuildTypePacks(uint32_t block, uint32_t packType) {
    const CDTextItem* disc = m_source.item(0, block, packType);
    if (disc)
        IsBinaryCDTextPackType(packType) ? SplitBinaryItem(*disc) : SplitItem(0, *disc);
    if (!IsTrackCDTextPackType(packType))
        return;

    // The first track with an item of its own decides the width of the empty texts. If no track
    // has one, the disc's text stands alone and is not repeated for the tracks.
    const CDTextItem* any = nullptr;
    for (uint32_t track = 1; !any && track <= m_source.trackCount; ++track)
        any = m_source.item(track, block, packType);
    if (!any)
        return;

    // A reader tells the tracks apart by counting terminators, so none may be left out.
    const CDTextItem empty{any->characterCode, packType, block, std::vector<uint8_t>(CharacterSize(*any))};
    // Without a disc code, an empty text still holds the place of track 0 before the ISRCs. Other
    // types without a disc item start directly at track 1.
    if (!disc && packType == UPC_EAN)
        SplitItem(0, empty);
    for (uint32_t track = 1; track <= m_source.trackCount; ++track) {
        // A track takes the disc's text, except the disc's UPC/EAN for an ISRC of its own.
        const CDTextItem* own = m_source.item(track, block, packType);
        SplitItem(track, own ? *own : disc && packType != UPC_EAN ? *disc : empty);
    }
}

// Texts share packs, and a pack carries the track and position of its first character. If track 1
// has 6 bytes and track 2 has 9, both single-byte, the first pack takes 6 of each, and the second
// starts with track 2 at position 6 and holds the last 3.
void CXCDTextPackBuilder::SplitItem(uint32_t track, const CDTextItem& item) {
    std::vector<CDTextPack>& packs = m_packs.at(item.block);
    for (size_t placed = 0; placed < item.data.size();) {
        if (packs.empty() || m_fill == kPackDataSize || !Continues(packs.back(), item))
            AddPack(item, track, placed / CharacterSize(item));
        const ByteView piece = ByteView(item.data).Sub(placed, kPackDataSize - m_fill);
        StoreBytes(packs.back().data, m_fill, piece.Span());
        m_fill += piece.Size();
        placed += piece.Size();
    }
}

void CXCDTextPackBuilder::SplitBinaryItem(const CDTextItem& item) {
    for (size_t piece = 0; piece * kPackDataSize < item.data.size(); ++piece) {
        // By default the track field numbers the packs of the item: 0, 1, 2. Later genre packs
        // keep track 0 and count characters without the two code bytes, so the second one starts
        // at position 10. Later TOC_INFO1 packs name the first of their four tracks: 1, 5, 9.
        size_t track = piece;
        size_t position = 0;
        if (piece > 0 && item.packType == GENRE) {
            track = 0;
            position = piece * kPackDataSize - kGenreCodeSize;
        } else if (piece > 0 && item.packType == TOC_INFO1) {
            track = (piece - 1) * kTracksPerTocPack + 1;
        }
        const ByteView bytes = ByteView(item.data).Sub(piece * kPackDataSize, kPackDataSize);
        CDTextPack& pack = AddPack(item, track, position);
        pack.blockAndPosition &= static_cast<uint8_t>(~CDTextPack::kDoubleByte);
        StoreBytes(pack.data, 0, bytes.Span());
    }
    // AddPack left the count at 0 although the pack has been written, so it is marked full here to
    // keep a following text out of it.
    m_fill = kPackDataSize;
}

// Numbers the pack by the size of the list before it is added, so the first gets 0. The reference
// lasts only until the next pack is added to the same block, since the vector may then move. A
// double-byte item in block 1 at position 3 gives 0x93, and positions above 15 are stored as 15.
CDTextPack& CXCDTextPackBuilder::AddPack(const CDTextItem& item, size_t track, size_t position) {
    std::vector<CDTextPack>& packs = m_packs.at(item.block);
    CDTextPack pack;
    pack.packType = static_cast<uint8_t>(item.packType);
    pack.track = static_cast<uint8_t>(track);
    pack.sequence = static_cast<uint8_t>(packs.size());
    pack.blockAndPosition = static_cast<uint8_t>((item.IsDoubleByte() ? CDTextPack::kDoubleByte : 0) |
                                                 item.block << CDTextPack::kBlockShift |
                                                 std::min<size_t>(position, CDTextPack::kMaxPosition));
    m_fill = 0;
    return packs.emplace_back(pack);
}

void CXCDTextPackBuilder::BuildSizeInfoPacks() {
    std::array<uint8_t, kSizeInfoPacks * kPackDataSize> common{};
    common[kFirstTrackOffset] = 1;
    common[kLastTrackOffset] = static_cast<uint8_t>(m_source.trackCount);
    // These packs are not in the list when it is counted below, so their number is set beforehand.
    common[kPackCountsOffset + SIZE_INFO - TITLE] = kSizeInfoPacks;
    // Every record lists the last sequence number and language of all used blocks, so this loop
    // must finish before the next one appends anything. Ten packs end at sequence 9, and three
    // more make the last one 12.
    for (uint32_t block = 0; block < kCDTextBlocks; ++block) {
        if (m_packs[block].empty())
            continue;
        common[kLastSequencesOffset + block] =
            static_cast<uint8_t>(m_packs[block].back().sequence + kSizeInfoPacks);
        common[kLanguagesOffset + block] = static_cast<uint8_t>(m_source.language(block));
    }
    for (uint32_t block = 0; block < kCDTextBlocks; ++block) {
        if (m_packs[block].empty())
            continue;
        // The pack counts belong to one block, so each block counts into its own copy of the
        // shared fields.
        auto record = common;
        for (const CDTextPack& pack : m_packs[block])
            ++record.at(kPackCountsOffset + pack.packType - TITLE);
        SplitBinaryItem(CDTextItem::Binary(SIZE_INFO, block, record));
    }
}

void CXCDTextPackBuilder::ComputeCRCs() {
    for (auto& packs : m_packs) {
        for (CDTextPack& pack : packs)
            CRC16Store(BytesOf(pack));
    }
}

void CXCDTextPackBuilder::BuildSubChannelFrames() {
    std::vector<CDTextPack> list;
    for (const auto& packs : m_packs)
        list.insert(list.end(), packs.begin(), packs.end());

    // The list is repeated until it ends exactly at the end of a frame: 6 packs at 4 a frame give
    // 12 slots, which are 3 frames with the list written twice. An empty list gives no frames, so
    // the modulo below never divides by zero.
    m_frames.resize(std::lcm(list.size(), kPacksPerFrame) / kPacksPerFrame);
    size_t next = 0;
    for (CPWSubChannel96& frame : m_frames) {
        std::array<uint8_t, kRWDataSize> data{};
        for (size_t slot = 0; slot < kPacksPerFrame; ++slot)
            StoreBytes(data, slot * sizeof(CDTextPack), BytesOf(list[next++ % list.size()]));
        // The lead-in's P and Q come from the drive, or from the raw writer.
        std::ranges::fill(frame.GetData(), 0);
        PackRWSymbols(frame.GetData().first<kSubChannelSize>(), data);
    }
}

} // namespace tessaly
