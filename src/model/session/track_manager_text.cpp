/*
 * Keeps the CD-Text of the disc and of its tracks in stores that FindStore picks by track number,
 * 0 being the disc itself. The setters build an item and pass it to StoreItem, while the getters
 * look the item up through GetCDTextItem. The language calls and HasCDTextItem use the disc's
 * store alone.
 */
#include "model/session/track_manager.h"

#include "cdformat/sub_channel.h"

#include <cwchar>

namespace tessaly {
namespace {

/// With its terminator, a double-byte text fills at most 1024 bytes.
constexpr size_t kMaxDoubleByteCharacters = 511;

} // namespace

CXCDTextStore* CXTrackManager::FindStore(int32_t track) {
    // Numbers count positions in the list from 1, whatever the first track number is. With three
    // tracks, 3 gives m_tracks[2] and 4 gives null. Testing the sign first keeps the cast below
    // from wrapping.
    if (track < 0 || track > kMaxTrackNumber || track > std::ssize(m_tracks)) {
        Fail(E_INVALIDARG);
        return nullptr;
    }
    return track == 0 ? &m_discText : &m_tracks[static_cast<size_t>(track - 1)]->CDText();
}

HRESULT CXTrackManager::StoreItem(int32_t track, CDTextItem item) {
    CXCDTextStore* store = FindStore(track);
    // The setters pass the block on unchecked, so its limit is enforced here, before anything is
    // stored.
    if (!store || item.block >= kCDTextBlocks)
        return Fail(E_INVALIDARG);
    store->SetItem(std::move(item));
    return S_OK;
}

HRESULT CXTrackManager::SetCDTextItem(int32_t track, uint32_t packType, int32_t block, const char* text) {
    if (!text)
        return Fail(E_INVALIDARG);
    return Guard(
        [&] { return StoreItem(track, CDTextItem::Text(packType, static_cast<uint32_t>(block), text)); });
}

HRESULT CXTrackManager::SetCDTextItemW(int32_t track, uint32_t packType, int32_t block, const wchar_t* text) {
    if (!text)
        return Fail(E_INVALIDARG);
    // Looking at 512 characters is enough to tell a text that fits from one that is too long, and
    // bounds the scan when no terminator comes.
    const size_t characters = wcsnlen(text, kMaxDoubleByteCharacters + 1);
    if (characters > kMaxDoubleByteCharacters)
        return Fail(E_INVALIDARG);
    // The terminator is part of the stored bytes: with a two-byte wchar_t, three characters make 8
    // bytes.
    const ConstByteSpan bytes(reinterpret_cast<const uint8_t*>(text), (characters + 1) * sizeof(wchar_t));
    return Guard([&] {
        return StoreItem(track, CDTextItem::DoubleByte(packType, static_cast<uint32_t>(block), bytes));
    });
}

HRESULT CXTrackManager::RemoveCDTextItem(int32_t track, uint32_t packType, int32_t block) {
    CXCDTextStore* store = FindStore(track);
    // FindStore has already recorded the error, so the code is returned without Fail.
    if (!store)
        return E_INVALIDARG;
    store->RemoveItem(packType, static_cast<uint32_t>(block));
    return S_OK;
}

BOOL CXTrackManager::HasCDTextItem(int32_t block) {
    return m_discText.HasBlock(static_cast<uint32_t>(block));
}

const CDTextItem* CXTrackManager::GetCDTextItem(int32_t track, int32_t block, uint32_t packType) {
    const CXCDTextStore* store = FindStore(track);
    return store ? store->GetItem(static_cast<uint32_t>(block), packType) : nullptr;
}

HRESULT CXTrackManager::GetCDTextItemRaw(int32_t track, int32_t block, uint32_t packType, uint8_t* buffer,
                                         int32_t* length) {
    return CopyCDTextItem(GetCDTextItem(track, block, packType), buffer, length);
}

HRESULT CXTrackManager::GetCDTextItemW(int32_t track, int32_t block, uint32_t packType, wchar_t* buffer,
                                       int32_t* length) {
    return CopyCDTextItemW(GetCDTextItem(track, block, packType), buffer, length);
}

HRESULT CXTrackManager::SetCDTextLanguage(int32_t block, uint32_t code) {
    return m_discText.SetLanguage(static_cast<uint32_t>(block), code) ? S_OK : Fail(E_INVALIDARG);
}

uint32_t CXTrackManager::GetCDTextLanguage(int32_t block) {
    return m_discText.GetLanguage(static_cast<uint32_t>(block));
}

} // namespace tessaly
