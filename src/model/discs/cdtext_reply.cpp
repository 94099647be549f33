/*
 * Decodes a CD-Text reply into one entry for each text, with its track, and a raw copy of each
 * size-information pack. Each text pack goes through a joiner, which keeps an unfinished text from
 * one pack to the next and stores it when its terminator arrives. Padding is removed only after
 * the last pack, because a later pack may still bring the first real text of a track.
 */
#include "model/discs/cdtext_reply.h"

#include "model/cdtext/pack_builder.h"
#include "runtime/error.h"

#include <set>

namespace tessaly {
namespace {

constexpr size_t kLengthFieldSize = 2;
constexpr size_t kHeaderSize = 4;
constexpr size_t kGenreCodeSize = 2;

/// Joins the texts that run from pack to pack.
class TextJoiner {
public:
    explicit TextJoiner(std::vector<DiscCDText::Entry>& entries) : m_entries(entries) {}

    HRESULT Add(ByteView pack) {
        constexpr size_t kFlags = offsetof(CDTextPack, blockAndPosition);
        const bool doubleByte = (pack.U8(kFlags) & CDTextPack::kDoubleByte) != 0;
        const uint32_t packType = pack.U8(offsetof(CDTextPack, packType));
        const uint32_t block = pack.Bits(kFlags, CDTextPack::kBlockShift, 3);
        // A change of type, block or width starts a new run and drops whatever text was still
        // unfinished.
        if (packType != m_item.packType || block != m_item.block || doubleByte != m_item.IsDoubleByte())
            m_item = {
                doubleByte ? CharacterCode::DoubleByte : CharacterCode::SingleByte, packType, block, {}};

        // The pack names the track of its first character; each terminator moves on to the next.
        uint32_t track = pack.U8(offsetof(CDTextPack, track));
        for (const uint8_t byte : pack.Sub(offsetof(CDTextPack, data), sizeof(CDTextPack::data)).Span()) {
            // The limit applies when a further byte arrives, so a text that ends exactly on byte
            // 1024 is still accepted.
            if (m_item.data.size() == kMaxCDTextItemSize)
                return Fail(E_CDTEXT_READ);
            m_item.data.push_back(byte);
            if (IsComplete(track))
                Finish(track++);
        }
        return S_OK;
    }

private:
    /// The disc's genre starts with a 16-bit code, whose zeros end nothing.
    bool HasGenreCode(uint32_t track) const { return m_item.packType == GENRE && track == 0; }

    bool IsComplete(uint32_t track) const {
        const std::vector<uint8_t>& data = m_item.data;
        if (data.back() != 0 || (HasGenreCode(track) && data.size() <= kGenreCodeSize))
            return false;
        // A double-byte terminator counts only on a unit boundary. In 41 00 00 00 the zeros at
        // offsets 1 and 2 belong to different units, so the text ends at the fourth byte and not
        // at the third.
        return !m_item.IsDoubleByte() || (data.size() % 2 == 0 && data[data.size() - 2] == 0);
    }

    void Finish(uint32_t track) {
        m_entries.push_back({track, m_item});
        // Only the stored copy becomes binary. The joiner's own item keeps its width, which the
        // next pack is compared with.
        if (HasGenreCode(track) && m_item.data.front() == 0)
            m_entries.back().item.characterCode = CharacterCode::Binary;
        // Type, block and width stay, because the next text of the run has the same ones.
        m_item.data.clear();
    }

    std::vector<DiscCDText::Entry>& m_entries;
    CDTextItem m_item;
};

/// The zeros that fill the last pack of a text for the disc alone read as empty texts of the first tracks.
void RemovePadding(std::vector<DiscCDText::Entry>& entries) {
    // A single-byte disc title of 4 bytes leaves 8 zeros in its pack, which were read as empty
    // texts of tracks 1 to 8. They go if no track has a real text of that type and block. If one
    // does, the empty ones stay, as they then stand for tracks without text.
    std::set<std::pair<uint32_t, uint32_t>> withTrackTexts;
    for (const auto& [track, item] : entries) {
        if (track != 0 && item.data.size() > (item.IsDoubleByte() ? 2u : 1u))
            withTrackTexts.emplace(item.block, item.packType);
    }
    std::erase_if(entries, [&](const DiscCDText::Entry& entry) {
        return entry.track != 0 && !withTrackTexts.contains({entry.item.block, entry.item.packType});
    });
}

} // namespace

HRESULT DecodeCDText(ByteView reply, DiscCDText& result) {
    result = {};
    // The length field does not count its own two bytes. A length of 20 covers 22 bytes, which
    // leaves one pack of 18 after the 4-byte header.
    const ByteView packs = reply.Sub(0, reply.Be16(0) + kLengthFieldSize).Sub(kHeaderSize);
    if (packs.Size() < sizeof(CDTextPack))
        return Fail(E_CDTEXT_READ);

    TextJoiner joiner(result.entries);
    for (const ByteView pack : packs.Records(sizeof(CDTextPack))) {
        const uint32_t packType = pack.U8(offsetof(CDTextPack, packType));
        if (packType == SIZE_INFO) {
            DiscCDText::SizeInfoPack& info = result.sizeInfo.emplace_back();
            info.index = pack.U8(offsetof(CDTextPack, track));
            StoreBytes(info.text, 0, pack.Sub(offsetof(CDTextPack, data), info.text.size()).Span());
        } else if (packType >= TITLE && packType < SIZE_INFO && packType != TOC_INFO1 &&
                   packType != TOC_INFO2) {
            RETURN_IF_FAILED(joiner.Add(pack));
        }
    }
    RemovePadding(result.entries);
    return S_OK;
}

} // namespace tessaly
