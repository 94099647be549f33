#include "model/output/write_queue.h"

#include "cdformat/block_size.h"

namespace tessaly {
namespace {

/// Further records are made only when the producer is this far ahead.
constexpr size_t kRecordsAtStart = 129;
constexpr std::chrono::milliseconds kEmptyRecordTimeout{72000};

} // namespace

HRESULT WriteQueue::Start() {
    if (m_thread.joinable())
        return Fail(E_INVALID_STATE);
    return Guard([this] {
        while (m_recordCount < kRecordsAtStart)
            RETURN_IF_FAILED(AddRecord());
        m_stop = false;
        m_thread = std::thread([this] { AsyncWriterThread(); });
        return S_OK;
    });
}

HRESULT WriteQueue::AddRecord() {
    auto record = std::make_unique<BlockRecord>();
    RETURN_IF_FAILED(record->data.Reserve(kRecordSize));
    m_empty.PushBack(std::move(record));
    ++m_recordCount;
    return S_OK;
}

HRESULT WriteQueue::TakeEmpty(OwnedRecord& record) {
    if (!m_thread.joinable())
        return Fail(E_INVALID_STATE);
    std::unique_lock lock(m_lock);
    RETURN_IF_FAILED(m_status);
    if (m_empty.GetCount() == 0 && m_recordCount < kMostRecords)
        RETURN_IF_FAILED(Guard([this] { return AddRecord(); }));
    if (!m_changed.wait_for(lock, kEmptyRecordTimeout, [this] { return m_empty.GetCount() != 0; }))
        return Fail(E_BUFFER_TIMEOUT);
    RETURN_IF_FAILED(m_status);
    record = m_empty.PopFront();
    record->Reset();
    return S_OK;
}

HRESULT WriteQueue::Add(OwnedRecord record) {
    if (!record)
        return Fail(E_INVALIDARG);
    if (!m_thread.joinable())
        return Fail(E_INVALID_STATE);
    const std::scoped_lock lock(m_lock);
    if (static_cast<uint32_t>(record->count) > record->data.Span().size() / kDataBlockSize) {
        m_empty.PushBack(std::move(record));
        return Fail(E_INVALIDARG);
    }
    m_ready.PushBack(std::move(record));
    m_changed.notify_all();
    return Record(m_status);
}

void WriteQueue::AsyncWriterThread() {
    std::unique_lock lock(m_lock);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stop || m_ready.GetCount() != 0; });
        OwnedRecord record = m_ready.PopFront();
        if (!record)
            return;
        if (SUCCEEDED(m_status)) {
            lock.unlock();
            const size_t bytes = static_cast<size_t>(record->count) * kDataBlockSize;
            const HRESULT result = Guard([&] { return m_write(record->data.Span().first(bytes)); });
            lock.lock();
            m_status = Record(result);
        }
        m_empty.PushBack(std::move(record));
        m_changed.notify_all();
    }
}

HRESULT WriteQueue::Stop() {
    if (!m_thread.joinable())
        return S_OK;
    {
        const std::scoped_lock lock(m_lock);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
    return Record(std::exchange(m_status, S_OK));
}

} // namespace tessaly
