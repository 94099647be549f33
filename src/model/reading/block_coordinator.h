#pragma once

#include "model/reading/block_reader.h"
#include "runtime/monitor.h"

#include <map>
#include <set>

namespace tessaly {

/// One reader behind several consumers, each on its own thread, that must all see the same blocks.
///
/// A record is lent to every consumer in turn, and goes back to the reader once all that are still
/// registered have released it. So the fastest consumer is at most one pool ahead of the slowest.
class CXBlockCoordinator {
public:
    /// These start the reader, and put every consumer at its first block.
    HRESULT StartFromSource(IQVDataSource* source, uint32_t startBlock, uint32_t blocksPerRead,
                            uint32_t blockSize);
    HRESULT StartFromBuffer(IXDVDBlockBuffer* buffer, uint32_t startBlock, uint32_t blocksPerRead,
                            uint32_t blockSize, uint32_t totalBlocks);
    HRESULT Stop();

    /// E_INVALID_STATE once a block has been asked for.
    HRESULT RegisterConsumer(int32_t& id);
    /// Returns once every registered consumer has called this or left. One that has a long way to its
    /// first block then holds up the others before they begin, not in the middle.
    HRESULT AwaitStart(int32_t id);
    /// A consumer that gives up must leave, or the others wait for it. Its share of the lent records is
    /// released, the one in its hands included.
    HRESULT UnregisterConsumer(int32_t id);

    /// The consumer's next record, to be read only. While nobody is registered, an `id` below 0 reads alone.
    HRESULT GetBlock(const BlockRecord*& record, int32_t id);
    /// Clears `record`.
    HRESULT ReleaseBlock(const BlockRecord*& record, int32_t id);

    uint32_t GetTotalBlocks() const { return m_reader.GetTotalBlocks(); }
    HRESULT GetStatus() const { return m_reader.GetStatus(); }

private:
    using Lock = std::unique_lock<Monitor>;

    HRESULT Rewind();
    bool IsAnonymous(int32_t id) const { return id < 0 && m_nextBlocks.empty(); }
    HRESULT LendNewRecord(Lock& lock, const BlockRecord*& record);
    void ReturnFinishedRecords();

    CXBlockReader m_reader;
    CXLockedBlockList m_lent{CXBlockReader::kRecordCount};

    /// Notified when a fetch ends.
    Monitor m_monitor;
    /// By consumer id, the first block that it has not released.
    std::map<int32_t, int32_t> m_nextBlocks;
    std::set<int32_t> m_atStart;
    int32_t m_nextId = 0;
    bool m_started = false;
    bool m_fetching = false;
};

} // namespace tessaly
