#pragma once

#include "model/reading/block_list.h"
#include "model/reading/record_semaphore.h"
#include "tessaly/data_source.h"

#include <thread>

namespace tessaly {

/// Reads a source ahead of one consumer, on a thread of its own, into a fixed pool of records.
///
/// The source is not held. It must stay open until `Stop` has succeeded or the reader is destroyed.
class CXBlockReader {
public:
    static constexpr uint32_t kRecordCount = 128;

    CXBlockReader() = default;
    /// Waits for the thread however long its last read takes.
    ~CXBlockReader();

    /// Fills the pool and starts the thread. The source must offer `IXDVDBlockBuffer`; its own block
    /// size replaces `blockSize`. A `startBlock` past the end reads from block 0. E_FAIL while running.
    HRESULT StartFromSource(IQVDataSource* source, uint32_t startBlock, uint32_t blocksPerRead,
                            uint32_t blockSize);
    /// The same, but it stops a running reader first, and leaves a failed read for the consumer to find.
    HRESULT StartFromBuffer(IXDVDBlockBuffer* buffer, uint32_t startBlock, uint32_t blocksPerRead,
                            uint32_t blockSize, uint32_t totalBlocks);

    /// The next blocks, at most `mostBlocks`; valid until the next call. After a failed read the result
    /// is the source's, and past the end it is E_FILE_READ.
    HRESULT GetData(ConstByteSpan& data, uint32_t mostBlocks);
    /// Makes `block` the next one, and shows the record that begins there. `data` is left alone when the
    /// consumer is at that block already.
    HRESULT SeekBlock(uint32_t block, ConstByteSpan& data);
    /// E_BUFFER_TIMEOUT when the source does not come back from a read; nothing is freed then.
    HRESULT Stop();

    /// Takes the next record whole; it fails as `GetData` does. One thread may wait at a time.
    HRESULT WaitForBlock(OwnedRecord& record);
    /// Gives a record back to be filled again. Any thread may call it.
    HRESULT ReturnBlock(OwnedRecord record);

    uint32_t GetStartBlock() const { return m_startBlock; }
    uint32_t GetTotalBlocks() const { return m_totalBlocks; }
    /// The result of the reads so far; just after a start, that of the reads that filled the pool.
    HRESULT GetStatus() const { return m_status; }

private:
    HRESULT Prefill(IXDVDBlockBuffer& buffer, uint32_t startBlock, uint32_t bytesPerRead);
    HRESULT CreateSignals();
    HRESULT StartThread();
    HRESULT ReaderThread();
    HRESULT FillBlock();
    HRESULT ReadInto(BlockRecord& record);
    bool IsExhausted() const;
    HRESULT RestartAt(uint32_t block);
    void AskToStop();
    ConstByteSpan CurrentBlocks(uint32_t first, uint32_t count) const;

    IXDVDBlockBuffer* m_buffer = nullptr;
    uint32_t m_recordSize = 0;
    uint32_t m_blockSize = 0;
    uint32_t m_startBlock = 0;
    uint32_t m_totalBlocks = 0;

    CXLockedBlockList m_filled{kRecordCount};
    CXLockedBlockList m_empty{kRecordCount};
    RecordSemaphore m_readSemaphore;    ///< counts `m_empty`
    RecordSemaphore m_consumeSemaphore; ///< counts `m_filled`
    UniqueHandle m_exitEvent;
    UniqueHandle m_wakeEvent;

    /// Held across a whole fill, so that a restart comes between two reads.
    std::mutex m_fillLock;
    std::atomic<uint32_t> m_nextBlock = 0;
    std::atomic<HRESULT> m_status = S_OK;
    std::atomic<bool> m_stop = false;
    std::atomic<bool> m_threadFinished = true;

    OwnedRecord m_current;
    uint32_t m_consumed = 0;

    std::thread m_thread;
};

} // namespace tessaly
