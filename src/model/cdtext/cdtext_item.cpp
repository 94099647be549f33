/*
 * Builds CD-Text items from texts or raw bytes and copies an item's bytes into a host's buffer.
 * Both copy functions run through one helper and differ only in the width they accept and the unit
 * of the length they report. Text and Genre add a terminator themselves, while DoubleByte and
 * Binary keep the bytes exactly as given.
 */
#include "model/cdtext/cdtext_item.h"

#include "runtime/error.h"

namespace tessaly {
namespace {

HRESULT CopyUnits(const CDTextItem* item, bool doubleByte, void* buffer, int32_t* length) {
    if (!item) {
        SetOptional(length, 0);
        return S_OK;
    }
    // The width is tested before the buffer, so a call with a null buffer can still report a
    // mismatch.
    if (item->IsDoubleByte() != doubleByte)
        return Fail(E_CDTEXT_DOUBLE_BYTE);
    if (!buffer)
        return S_OK;
    if (!length || *length < 0)
        return Fail(E_INVALIDARG);
    const ByteSpan target(static_cast<uint8_t*>(buffer), static_cast<size_t>(*length));
    // Clearing comes before the size test, so a buffer that is too small comes back zeroed.
    std::ranges::fill(target, 0);
    if (item->data.size() > target.size())
        return Fail(E_INVALIDARG);
    StoreBytes(target, 0, item->data);
    // Six bytes of a double-byte item are reported as 3, and those of any other item as 6.
    SetOptional(length, DivideRoundingUp(item->data.size(), doubleByte ? 2 : 1));
    return S_OK;
}

} // namespace

HRESULT CopyCDTextItem(const CDTextItem* item, void* buffer, int32_t* length) {
    return CopyUnits(item, false, buffer, length);
}

HRESULT CopyCDTextItemW(const CDTextItem* item, void* buffer, int32_t* length) {
    return CopyUnits(item, true, buffer, length);
}

} // namespace tessaly

using tessaly::CharacterCode;
using tessaly::ConstByteSpan;

CDTextItem CDTextItem::Text(uint32_t packType, uint32_t block, std::string_view text) {
    CDTextItem item{CharacterCode::SingleByte, packType, block, {text.begin(), text.end()}};
    item.data.push_back(0);
    return item;
}

CDTextItem CDTextItem::DoubleByte(uint32_t packType, uint32_t block, ConstByteSpan bytes) {
    return {CharacterCode::DoubleByte, packType, block, {bytes.begin(), bytes.end()}};
}

CDTextItem CDTextItem::Binary(uint32_t packType, uint32_t block, ConstByteSpan bytes) {
    return {CharacterCode::Binary, packType, block, {bytes.begin(), bytes.end()}};
}

CDTextItem CDTextItem::Genre(uint32_t block, uint8_t codeHigh, uint8_t codeLow, const char* text) {
    std::string bytes{static_cast<char>(codeHigh), static_cast<char>(codeLow)};
    // With a null text the item is just the two code bytes, without a terminator.
    if (text)
        bytes.append(text).push_back('\0');
    return Binary(tessaly::GENRE, block, tessaly::AsBytes(bytes));
}
