#include "model/reading/block_reader.h"

#include "runtime/com/apartment.h"
#include "runtime/com/hand_counted.h"
#include "runtime/identity.h"
#include "runtime/text.h"

#include <random>

namespace tessaly {
namespace {

constexpr uint32_t kSmallestRecord = 65536;
constexpr DWORD kStopTimeoutMs = 7200;

/// A name that no other reader has, in this process or another.
std::string UniqueName(const char* kind) {
    CXID id;
    if (*id.GetID() != GUID{})
        return Format("Local\\%s_%s", kind, id.IDText().c_str());
    return Format("Local\\%s_%d", kind, static_cast<int>(std::random_device()() >> 1));
}

UniqueHandle MakeSemaphore(const char* kind) {
    return UniqueHandle(CreateSemaphoreA(nullptr, 0, CXBlockReader::kRecordCount, UniqueName(kind).c_str()));
}

UniqueHandle MakeEvent(const char* kind) {
    return UniqueHandle(CreateEventA(nullptr, FALSE, FALSE, UniqueName(kind).c_str()));
}

} // namespace

CXBlockReader::~CXBlockReader() {
    if (m_thread.joinable()) {
        AskToStop();
        m_thread.join();
    }
}

HRESULT CXBlockReader::StartFromSource(IQVDataSource* source, uint32_t startBlock, uint32_t blocksPerRead,
                                       uint32_t blockSize) {
    if (!m_threadFinished)
        return Fail(E_FAIL);
    if (!source)
        return Fail(E_INVALIDARG);
    RETURN_IF_FAILED(Stop());

    IXDVDBlockBuffer* buffer = nullptr;
    RETURN_IF_FAILED(Borrow(source, buffer));
    uint32_t bytesPerRead = blocksPerRead * blockSize;
    RETURN_IF_FAILED(buffer->ReadFirst(0, nullptr, &bytesPerRead, nullptr));
    uint64_t size = 0;
    RETURN_IF_FAILED(source->GetSize(&size));
    m_blockSize = source->GetBlockSize();
    if (m_blockSize == 0)
        return Fail(E_BLOCK_SIZE);
    m_totalBlocks = static_cast<uint32_t>(size / m_blockSize);

    // Whichever of these sizes the source has settled on, a record must hold it.
    const uint32_t largestRead = std::max(bytesPerRead, blocksPerRead * std::max(blockSize, m_blockSize));
    RETURN_IF_FAILED(Prefill(*buffer, startBlock, largestRead));
    RETURN_IF_FAILED(m_status);
    return StartThread();
}

HRESULT CXBlockReader::StartFromBuffer(IXDVDBlockBuffer* buffer, uint32_t startBlock, uint32_t blocksPerRead,
                                       uint32_t blockSize, uint32_t totalBlocks) {
    if (FAILED(Stop()))
        return Fail(E_FAIL);
    if (!buffer || blockSize == 0)
        return Fail(E_INVALIDARG);

    uint32_t bytesPerRead = blocksPerRead * blockSize;
    RETURN_IF_FAILED(buffer->ReadFirst(0, nullptr, &bytesPerRead, nullptr));
    m_blockSize = blockSize;
    m_totalBlocks = totalBlocks;
    RETURN_IF_FAILED(Prefill(*buffer, startBlock, std::max(bytesPerRead, blocksPerRead * blockSize)));
    return StartThread();
}

HRESULT CXBlockReader::Prefill(IXDVDBlockBuffer& buffer, uint32_t startBlock, uint32_t bytesPerRead) {
    m_buffer = &buffer;
    m_startBlock = startBlock < m_totalBlocks ? startBlock : 0;
    m_nextBlock = m_startBlock;
    m_status = S_OK;
    m_stop = false;
    RETURN_IF_FAILED(CreateSignals());

    m_recordSize = std::max(bytesPerRead, kSmallestRecord);
    for (uint32_t index = 0; index < kRecordCount; ++index) {
        m_empty.PushBack(std::make_unique<BlockRecord>());
        if (SUCCEEDED(m_status) && m_nextBlock < m_totalBlocks)
            m_status = FillBlock();
        else
            m_readSemaphore.Give();
    }
    return S_OK;
}

HRESULT CXBlockReader::CreateSignals() {
    m_readSemaphore.Reset(MakeSemaphore("ReadBlockSemaphore"));
    m_consumeSemaphore.Reset(MakeSemaphore("ConsumeBlockSemaphore"));
    m_exitEvent = MakeEvent("THREADEXIT");
    m_wakeEvent = MakeEvent("AWAKEREADERTHREAD");
    return m_readSemaphore && m_consumeSemaphore && m_exitEvent && m_wakeEvent ? S_OK : E_OUTOFMEMORY;
}

HRESULT CXBlockReader::StartThread() {
    m_threadFinished = false;
    ScopeExit notStarted([this] { m_threadFinished = true; });
    m_thread = std::thread([this] {
        m_status = Guard([this] { return ReaderThread(); });
        m_threadFinished = true;
        SetEvent(m_exitEvent.get());
    });
    notStarted.Dismiss();
    return S_OK;
}

HRESULT CXBlockReader::ReaderThread() {
    const ComApartment apartment;
    RETURN_IF_FAILED(m_status);
    while (!m_stop) {
        if (m_nextBlock == m_totalBlocks)
            WaitForSingleObject(m_wakeEvent.get(), INFINITE);
        else if (m_readSemaphore.TakeUnless(m_wakeEvent) && !m_stop)
            RETURN_IF_FAILED(FillBlock());
    }
    return S_OK;
}

HRESULT CXBlockReader::FillBlock() {
    const std::scoped_lock lock(m_fillLock);
    OwnedRecord record = m_empty.PopFront();
    if (!record)
        return Fail(E_BUFFER_TIMEOUT);
    if (const HRESULT result = ReadInto(*record); FAILED(result)) {
        ReturnBlock(std::move(record));
        return result;
    }

    // Queued before the position moves: see IsExhausted.
    const auto count = static_cast<uint32_t>(record->count);
    m_filled.PushBack(std::move(record));
    m_nextBlock += count;
    m_consumeSemaphore.Give();
    return S_OK;
}

HRESULT CXBlockReader::ReadInto(BlockRecord& record) {
    const uint32_t first = m_nextBlock;
    // A short source never needs most of the records.
    if (record.data.Span().empty())
        RETURN_IF_FAILED(record.data.Reserve(m_recordSize));
    const ByteSpan data = record.data.Span();
    uint32_t bytes = 0;
    RETURN_IF_FAILED(m_buffer->ReadAt(first, data.data(), &bytes));

    const uint32_t count = std::min(bytes / m_blockSize, m_totalBlocks - first);
    if (count == 0 || bytes > data.size())
        return Fail(E_FILE_READ);
    record.firstBlock = static_cast<int32_t>(first);
    record.count = static_cast<int32_t>(count);
    record.lastBlock = record.firstBlock + record.count - 1;
    return S_OK;
}

bool CXBlockReader::IsExhausted() const {
    // In this order, the last record cannot slip in between the two tests.
    return m_nextBlock == m_totalBlocks && m_filled.GetCount() == 0;
}

HRESULT CXBlockReader::WaitForBlock(OwnedRecord& record) {
    RETURN_IF_FAILED(m_status);
    const bool arrived = !m_threadFinished && !IsExhausted() && m_consumeSemaphore.TakeUnless(m_exitEvent);
    RETURN_IF_FAILED(m_status);
    if (!arrived)
        return Fail(E_FILE_READ);
    record = m_filled.PopFront();
    return S_OK;
}

HRESULT CXBlockReader::ReturnBlock(OwnedRecord record) {
    if (!record)
        return Fail(E_BUFFER_TIMEOUT);
    record->Reset();
    m_empty.PushBack(std::move(record));
    m_readSemaphore.Give();
    return S_OK;
}

ConstByteSpan CXBlockReader::CurrentBlocks(uint32_t first, uint32_t count) const {
    return m_current->data.Span().subspan(size_t{first} * m_blockSize, size_t{count} * m_blockSize);
}

HRESULT CXBlockReader::GetData(ConstByteSpan& data, uint32_t mostBlocks) {
    data = {};
    if (m_current && m_consumed >= static_cast<uint32_t>(m_current->count))
        ReturnBlock(std::move(m_current));
    if (!m_current) {
        RETURN_IF_FAILED(WaitForBlock(m_current));
        m_consumed = 0;
    }
    const uint32_t count = std::min(static_cast<uint32_t>(m_current->count) - m_consumed, mostBlocks);
    data = CurrentBlocks(m_consumed, count);
    m_consumed += count;
    return S_OK;
}

HRESULT CXBlockReader::SeekBlock(uint32_t block, ConstByteSpan& data) {
    if (m_current && static_cast<uint32_t>(m_current->firstBlock) + m_consumed == block)
        return S_OK;
    data = {};
    if (block >= m_totalBlocks)
        return Fail(E_FILE_READ);

    const auto wanted = static_cast<int32_t>(block);
    if (!m_filled.FindByFirstBlock(wanted))
        RETURN_IF_FAILED(RestartAt(block));
    do {
        if (m_current)
            ReturnBlock(std::move(m_current));
        RETURN_IF_FAILED(WaitForBlock(m_current));
    } while (m_current->firstBlock != wanted);

    m_consumed = 0;
    data = CurrentBlocks(0, static_cast<uint32_t>(m_current->count));
    return S_OK;
}

HRESULT CXBlockReader::RestartAt(uint32_t block) {
    // What was read ahead goes first. Left in the queue, a record that happens to begin at the block
    // would be taken for the restart, and the consumer would get the blocks after it twice.
    const std::scoped_lock lock(m_fillLock);
    while (m_filled.GetCount() > 0) {
        OwnedRecord stale;
        RETURN_IF_FAILED(WaitForBlock(stale));
        ReturnBlock(std::move(stale));
    }
    m_nextBlock = block;
    SetEvent(m_wakeEvent.get());
    return S_OK;
}

void CXBlockReader::AskToStop() {
    m_stop = true;
    SetEvent(m_wakeEvent.get());
}

HRESULT CXBlockReader::Stop() {
    if (m_thread.joinable()) {
        AskToStop();
        if (!m_threadFinished && WaitForSingleObject(m_exitEvent.get(), kStopTimeoutMs) != WAIT_OBJECT_0)
            return Fail(E_BUFFER_TIMEOUT);
        m_thread.join();
    }
    m_readSemaphore.Reset();
    m_consumeSemaphore.Reset();
    m_exitEvent.reset();
    m_wakeEvent.reset();
    m_current.reset();
    m_filled.Clear();
    m_empty.Clear();
    m_buffer = nullptr;
    return S_OK;
}

} // namespace tessaly
