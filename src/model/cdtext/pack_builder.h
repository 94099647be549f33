#pragma once

#include "cdformat/sub_channel.h"
#include "model/cdtext/cdtext_item.h"

#include <functional>

namespace tessaly {

/// One pack of the lead-in's R-W sub-channel (MMC annex J).
struct CDTextPack {
    static constexpr uint8_t kDoubleByte = 0x80;
    static constexpr unsigned kBlockShift = 4;
    static constexpr uint8_t kMaxPosition = 15;

    uint8_t packType = 0;
    uint8_t track = 0;
    uint8_t sequence = 0;
    /// The double-byte bit, the block and the character position.
    uint8_t blockAndPosition = 0;
    std::array<uint8_t, 12> data{};
    std::array<uint8_t, 2> crc{};
};
static_assert(sizeof(CDTextPack) == 18);

/// The CD-Text of a session, as the pack builder reads it. Track 0 is the disc.
struct CDTextSource {
    uint32_t trackCount = 0;
    std::function<uint32_t(uint32_t block)> language;
    std::function<const CDTextItem*(uint32_t track, uint32_t block, uint32_t packType)> item;
};

/// Turns a session's CD-Text into the sub-channel frames that a recording repeats through the lead-in.
class CXCDTextPackBuilder {
public:
    explicit CXCDTextPackBuilder(CDTextSource source) : m_source(std::move(source)) {}

    /// Builds every block that has a language. E_FAIL, and no frames, when a block needs more packs
    /// than its sequence numbers can count.
    HRESULT Build();

    /// Four packs a frame, the whole list as often as it takes to fill the last. Empty without text.
    std::span<CPWSubChannel96> GetPacks() { return m_frames; }

private:
    void BuildBlock(uint32_t block);
    void BuildTypePacks(uint32_t block, uint32_t packType);
    void SplitItem(uint32_t track, const CDTextItem& item);
    void SplitBinaryItem(const CDTextItem& item);
    CDTextPack& AddPack(const CDTextItem& item, size_t track, size_t position);
    void BuildSizeInfoPacks();
    void ComputeCRCs();
    void BuildSubChannelFrames();

    CDTextSource m_source;
    std::array<std::vector<CDTextPack>, kCDTextBlocks> m_packs;
    /// The bytes of data in the pack added last.
    size_t m_fill = 0;
    std::vector<CPWSubChannel96> m_frames;
};

} // namespace tessaly
