// The CD-Text of a parsed source.

#include "model/discs/disc_manager_base.h"

namespace tessaly {
namespace {

// The size information spans several packs; the one with this index holds the language codes, one
// byte for each block from kLanguagesOffset on.
constexpr uint32_t kLanguagesPack = 2;
constexpr size_t kLanguagesOffset = 4;

/// Calls a getter that needs the buffer's size for a caller that may not give it.
HRESULT CopyToHost(decltype(CopyCDTextItem) copy, const CDTextItem* item, void* buffer, int32_t* size) {
    // Stands in for a missing size, so a caller that gives none must provide a buffer of
    // CDTEXT_ITEM_SIZE. Whatever the getter writes back to it is lost.
    int32_t assumed = CDTEXT_ITEM_SIZE;
    return copy(item, buffer, size ? size : &assumed);
}

} // namespace

// Track 0 is the disc and track 1 is position 0 in the list. The cast lets one comparison reject
// negative blocks as well, since -1 becomes 4294967295.
HRESULT CXDiscManagerBase::CheckCDTextPlace(int32_t track, int32_t block) const {
    const bool valid =
        (track == 0 || (track > 0 && HasTrack(track - 1))) && static_cast<uint32_t>(block) < kCDTextBlocks;
    return valid ? S_OK : Fail(E_INVALIDARG);
}

// Null when there is no store for the track or no such item in it. The block is not checked here;
// LookUpCDTextItem does that first.
const CDTextItem* CXDiscManagerBase::FindCDTextItem(int32_t track, int32_t block, uint32_t packType) const {
    const auto index = static_cast<size_t>(track);
    return index < m_source.texts.size()
               ? m_source.texts[index].GetItem(static_cast<uint32_t>(block), packType)
               : nullptr;
}

// An item that is merely absent is no failure: the result is S_OK with a null `item`, and each
// getter must deal with that. Errors are kept for a source without CD-Text and for an invalid
// place.
HRESULT CXDiscManagerBase::LookUpCDTextItem(int32_t track, int32_t block, uint32_t packType,
                                            const CDTextItem*& item) const {
    if (m_source.texts.empty())
        return Fail(E_NO_CDTEXT);
    RETURN_IF_FAILED(CheckCDTextPlace(track, block));
    item = FindCDTextItem(track, block, packType);
    return S_OK;
}

HRESULT CXDiscManagerBase::GetCDTextItem(int32_t track, int32_t block, uint32_t packType, void* buffer,
                                         int32_t* size) const {
    const CDTextItem* item = nullptr;
    RETURN_IF_FAILED(LookUpCDTextItem(track, block, packType, item));
    return CopyToHost(CopyCDTextItem, item, buffer, size);
}

HRESULT CXDiscManagerBase::GetCDTextItemW(int32_t track, int32_t block, uint32_t packType, void* buffer,
                                          int32_t* size) const {
    const CDTextItem* item = nullptr;
    RETURN_IF_FAILED(LookUpCDTextItem(track, block, packType, item));
    // An existing item asked for without a buffer succeeds at once, and `size` is not written. An
    // absent item still goes to the copy function, whose result is returned.
    return item && !buffer ? S_OK : CopyToHost(CopyCDTextItemW, item, buffer, size);
}

// For an absent item this succeeds and leaves `characterCode` as it was, so the caller should set
// it beforehand.
HRESULT CXDiscManagerBase::GetCDTextItemInfo(int32_t track, int32_t block, uint32_t packType,
                                             uint32_t* characterCode) const {
    if (!characterCode)
        return Fail(E_NO_CDTEXT);
    const CDTextItem* item = nullptr;
    RETURN_IF_FAILED(LookUpCDTextItem(track, block, packType, item));
    if (item)
        *characterCode = static_cast<uint32_t>(item->characterCode);
    return S_OK;
}

// Track 2 goes to store 2, because store 0 is the disc's. While the source has no stores, a valid
// place gives S_OK but the item is not kept; ResetTexts has to come first.
HRESULT CXDiscManagerBase::StoreCDTextItem(int32_t track, CDTextItem item) {
    RETURN_IF_FAILED(CheckCDTextPlace(track, static_cast<int32_t>(item.block)));
    if (const auto index = static_cast<size_t>(track); index < m_source.texts.size())
        m_source.texts[index].SetItem(std::move(item));
    return S_OK;
}

// The null check comes before the item is built from the text; track and block are checked
// afterwards by StoreCDTextItem.
HRESULT CXDiscManagerBase::AddCDTextItem(int32_t track, uint32_t packType, int32_t block, const char* text) {
    if (!text)
        return Fail(E_INVALIDARG);
    return StoreCDTextItem(track, CDTextItem::Text(packType, static_cast<uint32_t>(block), text));
}

HRESULT CXDiscManagerBase::AddCDTextItemW(int32_t track, uint32_t packType, int32_t block,
                                          ConstByteSpan bytes) {
    return StoreCDTextItem(track, CDTextItem::DoubleByte(packType, static_cast<uint32_t>(block), bytes));
}

// Succeeds without change when the track has no store.
HRESULT CXDiscManagerBase::RemoveCDTextItem(int32_t track, uint32_t packType, int32_t block) {
    RETURN_IF_FAILED(CheckCDTextPlace(track, block));
    if (const auto index = static_cast<size_t>(track); index < m_source.texts.size())
        m_source.texts[index].RemoveItem(packType, static_cast<uint32_t>(block));
    return S_OK;
}

// Languages belong to the whole source and are kept in the disc's store alone. Without CD-Text the
// call does nothing.
void CXDiscManagerBase::SetCDTextLanguage(int32_t block, uint32_t code) {
    if (!m_source.texts.empty())
        m_source.texts.front().SetLanguage(static_cast<uint32_t>(block), code);
}

// 0 also stands for a source without CD-Text.
uint32_t CXDiscManagerBase::GetCDTextLanguage(int32_t block) const {
    return m_source.texts.empty() ? 0 : m_source.texts.front().GetLanguage(static_cast<uint32_t>(block));
}

// May be called for each size information pack in turn: those with another index are accepted and
// change nothing. In the right pack, the code of block 3 is byte 7 of the text.
HRESULT CXDiscManagerBase::SetLanguagesFromSizeInfo(uint32_t packIndex, uint32_t packType, ByteView text) {
    if (packType != SIZE_INFO)
        return Fail(E_FAIL);
    for (uint32_t block = 0; packIndex == kLanguagesPack && block < kCDTextBlocks; ++block)
        SetCDTextLanguage(static_cast<int32_t>(block), text.U8(kLanguagesOffset + block));
    return S_OK;
}

} // namespace tessaly
