#pragma once

#include "runtime/buffer.h"
#include "runtime/error.h"

#include <mutex>
#include <vector>

namespace tessaly {

/// A run of whole blocks on its way from one thread to another.
struct BlockRecord {
    static constexpr int32_t kNoBlock = -1;

    /// Empties the record and keeps its memory.
    void Reset() {
        firstBlock = lastBlock = kNoBlock;
        count = 0;
    }

    int32_t firstBlock = kNoBlock;
    int32_t lastBlock = kNoBlock;
    int32_t count = 0;
    CXPageBuffer data;
};

using OwnedRecord = std::unique_ptr<BlockRecord>;

/// A queue that owns its records. Any thread may call it.
class CXLockedBlockList {
public:
    /// Up to `capacity` records, no operation allocates.
    explicit CXLockedBlockList(size_t capacity) { m_records.reserve(capacity); }

    void PushBack(OwnedRecord record);
    /// Null when the list is empty.
    OwnedRecord PopFront();
    size_t GetCount() const;
    /// 0 when the list is empty.
    int32_t GetFrontFirstBlock() const;
    /// The record stays in the list; null when none begins at `block`.
    BlockRecord* FindByFirstBlock(int32_t block) const;
    /// Takes that record out; null when it is not in the list.
    OwnedRecord Remove(const BlockRecord* record);
    void Clear();

private:
    mutable std::mutex m_lock;
    std::vector<OwnedRecord> m_records;
};

} // namespace tessaly
