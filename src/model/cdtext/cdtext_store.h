#pragma once

#include "model/cdtext/cdtext_item.h"

#include <array>
#include <map>

namespace tessaly {

/// The CD-Text of the disc or of one track, and the language of each block.
class CXCDTextStore {
public:
    CXCDTextStore() { ResetLanguages(); }

    /// Replaces any item of the same pack type and block.
    void SetItem(CDTextItem item);
    /// Null when there is none. The item stays in place until it is replaced or removed.
    const CDTextItem* GetItem(uint32_t block, uint32_t packType) const;
    bool HasBlock(uint32_t block) const;
    void RemoveItem(uint32_t packType, uint32_t block) { m_items.erase({block, packType}); }
    /// Removes the items and keeps the languages.
    void Clear() { m_items.clear(); }
    CXCDTextStore Copy() const { return *this; }

    void ResetLanguages() { m_languages.fill(kLanguageUndefined); }
    /// False for a block above 7, whose language is always undefined.
    bool SetLanguage(uint32_t block, uint32_t code);
    uint32_t GetLanguage(uint32_t block) const;

private:
    /// By block, then pack type.
    std::map<std::pair<uint32_t, uint32_t>, CDTextItem> m_items;
    std::array<uint32_t, kCDTextBlocks> m_languages{};
};

} // namespace tessaly
