#include "model/reading/block_list.h"

namespace tessaly {
namespace {

OwnedRecord Extract(std::vector<OwnedRecord>& records, std::vector<OwnedRecord>::iterator position) {
    if (position == records.end())
        return nullptr;
    OwnedRecord record = std::move(*position);
    records.erase(position);
    return record;
}

} // namespace

void CXLockedBlockList::PushBack(OwnedRecord record) {
    const std::scoped_lock lock(m_lock);
    m_records.push_back(std::move(record));
}

OwnedRecord CXLockedBlockList::PopFront() {
    const std::scoped_lock lock(m_lock);
    return Extract(m_records, m_records.begin());
}

size_t CXLockedBlockList::GetCount() const {
    const std::scoped_lock lock(m_lock);
    return m_records.size();
}

int32_t CXLockedBlockList::GetFrontFirstBlock() const {
    const std::scoped_lock lock(m_lock);
    return m_records.empty() ? 0 : m_records.front()->firstBlock;
}

BlockRecord* CXLockedBlockList::FindByFirstBlock(int32_t block) const {
    const std::scoped_lock lock(m_lock);
    const auto found = std::find_if(m_records.begin(), m_records.end(),
                                    [block](const OwnedRecord& held) { return held->firstBlock == block; });
    return found == m_records.end() ? nullptr : found->get();
}

OwnedRecord CXLockedBlockList::Remove(const BlockRecord* record) {
    const std::scoped_lock lock(m_lock);
    return Extract(m_records,
                   std::find_if(m_records.begin(), m_records.end(),
                                [record](const OwnedRecord& held) { return held.get() == record; }));
}

void CXLockedBlockList::Clear() {
    const std::scoped_lock lock(m_lock);
    m_records.clear();
}

} // namespace tessaly
