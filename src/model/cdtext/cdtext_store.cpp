/*
 * Keeps items in a map sorted by block and then pack type, beside an array with one language code
 * for each block.
 */
#include "model/cdtext/cdtext_store.h"

namespace tessaly {

void CXCDTextStore::SetItem(CDTextItem item) {
    const std::pair key(item.block, item.packType);
    m_items.insert_or_assign(key, std::move(item));
}

const CDTextItem* CXCDTextStore::GetItem(uint32_t block, uint32_t packType) const {
    const auto found = m_items.find({block, packType});
    return found == m_items.end() ? nullptr : &found->second;
}

bool CXCDTextStore::HasBlock(uint32_t block) const {
    // Pack type 0 sorts first within a block, so this finds the block's first item or one of a
    // later block. With items in block 2 alone, asking for block 1 lands on block 2 and gives
    // false.
    const auto first = m_items.lower_bound({block, 0});
    return first != m_items.end() && first->second.block == block;
}

bool CXCDTextStore::SetLanguage(uint32_t block, uint32_t code) {
    if (block >= kCDTextBlocks)
        return false;
    m_languages[block] = code;
    return true;
}

uint32_t CXCDTextStore::GetLanguage(uint32_t block) const {
    return block < kCDTextBlocks ? m_languages[block] : kLanguageUndefined;
}

} // namespace tessaly
