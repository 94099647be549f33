#pragma once

#include "model/reading/block_list.h"

#include <condition_variable>
#include <functional>
#include <thread>

namespace tessaly {

/// Takes records of 2048-byte blocks from one producer and writes them, in order, on its own thread.
///
/// After a failed write nothing more is written, and every call gives that failure up to and
/// including `Stop`.
class WriteQueue {
public:
    static constexpr uint32_t kRecordSize = 0x80000;
    static constexpr size_t kMostRecords = 600;

    explicit WriteQueue(std::function<HRESULT(ConstByteSpan)> write) : m_write(std::move(write)) {}
    ~WriteQueue() { Stop(); }

    /// E_INVALID_STATE while running; the next two give it while not running.
    HRESULT Start();
    /// A record of `kRecordSize` bytes. E_BUFFER_TIMEOUT when none comes free in time.
    HRESULT TakeEmpty(OwnedRecord& record);
    /// E_INVALIDARG for null, or for a count that the record's buffer does not hold.
    HRESULT Add(OwnedRecord record);
    /// Returns when all that was queued has been written.
    HRESULT Stop();

private:
    HRESULT AddRecord();
    void AsyncWriterThread();

    const std::function<HRESULT(ConstByteSpan)> m_write;
    CXLockedBlockList m_ready{kMostRecords};
    CXLockedBlockList m_empty{kMostRecords};
    size_t m_recordCount = 0;

    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_stop = false;
    HRESULT m_status = S_OK;
    std::thread m_thread;
};

} // namespace tessaly
