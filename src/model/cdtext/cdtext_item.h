#pragma once

#include "model/cdtext/pack_types.h"
#include "runtime/bytes.h"
#include "tessaly/results.h"

#include <vector>

namespace tessaly {

enum class CharacterCode : int32_t { SingleByte = 0, DoubleByte = 1, Binary = 2 };

} // namespace tessaly

/// One value of one pack type in one language block. Global, because the published interfaces name it.
struct CDTextItem {
    tessaly::CharacterCode characterCode = tessaly::CharacterCode::SingleByte;
    uint32_t packType = tessaly::TITLE;
    uint32_t block = 0;
    /// A text includes its terminator: one zero byte, or two.
    std::vector<uint8_t> data;

    static CDTextItem Text(uint32_t packType, uint32_t block, std::string_view text);
    /// `bytes` are 16-bit units, low byte first, with their terminator.
    static CDTextItem DoubleByte(uint32_t packType, uint32_t block, tessaly::ConstByteSpan bytes);
    static CDTextItem Binary(uint32_t packType, uint32_t block, tessaly::ConstByteSpan bytes);
    /// `text` may be null.
    static CDTextItem Genre(uint32_t block, uint8_t codeHigh, uint8_t codeLow, const char* text);

    bool IsDoubleByte() const { return characterCode == tessaly::CharacterCode::DoubleByte; }
    bool operator==(const CDTextItem&) const = default;
};

namespace tessaly {

/// Hands an item that is not double-byte to a host. `length` gives the bytes of `buffer`, which are
/// cleared, and receives those of the item: 0 when there is none. A null `buffer` only checks the
/// width. E_CDTEXT_DOUBLE_BYTE for the other width; E_INVALIDARG when the item does not fit.
HRESULT CopyCDTextItem(const CDTextItem* item, void* buffer, int32_t* length);

/// The same for a double-byte item. `length` gives bytes too, but receives 16-bit units.
HRESULT CopyCDTextItemW(const CDTextItem* item, void* buffer, int32_t* length);

} // namespace tessaly
