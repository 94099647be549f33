#include "model/reading/block_coordinator.h"

namespace tessaly {

HRESULT CXBlockCoordinator::StartFromSource(IQVDataSource* source, uint32_t startBlock,
                                            uint32_t blocksPerRead, uint32_t blockSize) {
    RETURN_IF_FAILED(m_reader.StartFromSource(source, startBlock, blocksPerRead, blockSize));
    return Rewind();
}

HRESULT CXBlockCoordinator::StartFromBuffer(IXDVDBlockBuffer* buffer, uint32_t startBlock,
                                            uint32_t blocksPerRead, uint32_t blockSize,
                                            uint32_t totalBlocks) {
    RETURN_IF_FAILED(m_reader.StartFromBuffer(buffer, startBlock, blocksPerRead, blockSize, totalBlocks));
    return Rewind();
}

HRESULT CXBlockCoordinator::Rewind() {
    const Lock lock(m_monitor);
    m_lent.Clear();
    for (auto& [id, nextBlock] : m_nextBlocks)
        nextBlock = static_cast<int32_t>(m_reader.GetStartBlock());
    return S_OK;
}

HRESULT CXBlockCoordinator::Stop() {
    m_lent.Clear();
    return m_reader.Stop();
}

HRESULT CXBlockCoordinator::RegisterConsumer(int32_t& id) {
    const Lock lock(m_monitor);
    id = 0;
    if (m_started)
        return Fail(E_INVALID_STATE);
    id = m_nextId++;
    m_nextBlocks[id] = static_cast<int32_t>(m_reader.GetStartBlock());
    return S_OK;
}

HRESULT CXBlockCoordinator::AwaitStart(int32_t id) {
    const Lock lock(m_monitor);
    if (!m_nextBlocks.contains(id))
        return Fail(E_INVALIDARG);
    m_atStart.insert(id);
    m_monitor.NotifyAll();
    m_monitor.Wait([this] { return m_atStart.size() == m_nextBlocks.size(); });
    return S_OK;
}

HRESULT CXBlockCoordinator::UnregisterConsumer(int32_t id) {
    const Lock lock(m_monitor);
    if (m_nextBlocks.erase(id) == 0)
        return Fail(E_INVALIDARG);
    m_atStart.erase(id);
    m_monitor.NotifyAll();
    ReturnFinishedRecords();
    return S_OK;
}

HRESULT CXBlockCoordinator::GetBlock(const BlockRecord*& record, int32_t id) {
    Lock lock(m_monitor);
    record = nullptr;
    m_started = true;
    if (IsAnonymous(id))
        return LendNewRecord(lock, record);
    const auto consumer = m_nextBlocks.find(id);
    if (consumer == m_nextBlocks.end())
        return Fail(E_INVALIDARG);

    const int32_t nextBlock = consumer->second;
    m_monitor.Wait([&] {
        record = m_lent.FindByFirstBlock(nextBlock);
        return record || !m_fetching;
    });
    return record ? S_OK : LendNewRecord(lock, record);
}

// No lock is held while waiting for the reader: with the whole pool lent out, the wait ends only when
// the slower consumers can get at their records.
HRESULT CXBlockCoordinator::LendNewRecord(Lock& lock, const BlockRecord*& record) {
    m_fetching = true;
    lock.unlock();
    OwnedRecord fresh;
    const HRESULT result = m_reader.WaitForBlock(fresh);
    lock.lock();
    m_fetching = false;
    m_monitor.NotifyAll();

    RETURN_IF_FAILED(result);
    record = fresh.get();
    m_lent.PushBack(std::move(fresh));
    return S_OK;
}

HRESULT CXBlockCoordinator::ReleaseBlock(const BlockRecord*& record, int32_t id) {
    const Lock lock(m_monitor);
    if (IsAnonymous(id))
        return m_reader.ReturnBlock(m_lent.Remove(std::exchange(record, nullptr)));
    const auto consumer = m_nextBlocks.find(id);
    if (!record || consumer == m_nextBlocks.end())
        return Fail(E_INVALIDARG);

    consumer->second = std::exchange(record, nullptr)->lastBlock + 1;
    ReturnFinishedRecords();
    return S_OK;
}

void CXBlockCoordinator::ReturnFinishedRecords() {
    int32_t slowest = INT32_MAX;
    for (const auto& [id, nextBlock] : m_nextBlocks)
        slowest = std::min(slowest, nextBlock);
    while (m_lent.GetCount() > 0 && m_lent.GetFrontFirstBlock() < slowest)
        m_reader.ReturnBlock(m_lent.PopFront());
}

} // namespace tessaly
