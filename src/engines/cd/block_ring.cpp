/*
 * Lets one reader thread fill four blocks in turn while one writer empties them in the same order.
 * `m_produced` and `m_consumed` only grow; their difference is the number of filled blocks, and
 * each modulo four is the next slot for its side. The writer calls `Start` once, then pairs each
 * successful `_GetReadyBlock` with one `ReturnConsumeBuf`. The counters, the stop flag and the
 * reader's result are guarded by `m_monitor`.
 */
#include "engines/cd/block_ring.h"

#include "runtime/com/apartment.h"

namespace tessaly {
namespace {

constexpr std::chrono::minutes kWriterPatience{12};

} // namespace

BlockRing::~BlockRing() {
    {
        const std::scoped_lock lock(m_monitor);
        m_stopped = true;
    }
    // Wakes a reader that waits for a free block; without it the join below could wait forever.
    // The thread is not joinable when `Start` was never called or failed to reserve a buffer.
    m_monitor.NotifyAll();
    if (m_reader.joinable())
        m_reader.join();
}

void BlockRing::Trace(const char* step, const char* text) const {
    if (m_traces)
        DebugPrintf("[Tessaly/CXCDBurnEngine::%s(...)]: %s\n", step, text);
}

HRESULT BlockRing::Start(uint32_t mostBytes, uint32_t mostSectors) {
    m_mostSectors = mostSectors;
    // All buffers exist before the thread starts, since the reader fills them without further
    // checks.
    for (Block& block : m_blocks)
        RETURN_IF_FAILED(block.buffer.Reserve(mostBytes));
    m_reader = std::thread([this] { _ReaderThreadProc(); });
    return S_OK;
}

HRESULT BlockRing::_GetReadyBlock(Piece& piece) {
    const std::scoped_lock lock(m_monitor);
    if (!m_monitor.WaitFor(kWriterPatience,
                           [&] { return m_produced > m_consumed || FAILED(m_readerResult); }))
        return Fail(E_FAIL);
    // Tested before the block is taken, so a reader failure also discards filled blocks that are
    // still waiting. A reader that finished normally leaves S_OK, so the writer must not ask for
    // more pieces than the plan yields.
    RETURN_IF_FAILED(m_readerResult);
    piece = m_blocks[m_consumed % m_blocks.size()].piece;
    return S_OK;
}

void BlockRing::ReturnConsumeBuf() {
    {
        const std::scoped_lock lock(m_monitor);
        ++m_consumed;
    }
    m_monitor.NotifyAll();
    Trace("ReturnConsumeBuf", "Return buffer To empty buffer list()");
}

void BlockRing::_ReaderThreadProc() {
    const ComApartment apartment;
    const HRESULT result = Guard([this] {
        for (SessionFeed feed(m_plan); !feed.AtEnd();) {
            Block* block = AwaitFreeBlock();
            if (!block)
                break;
            RETURN_IF_FAILED(ProduceBuf(feed, *block));
        }
        return S_OK;
    });
    const std::scoped_lock lock(m_monitor);
    m_readerResult = result;
    m_monitor.NotifyAll();
}

BlockRing::Block* BlockRing::AwaitFreeBlock() {
    const std::scoped_lock lock(m_monitor);
    // With 6 produced and 2 consumed the ring is full and the reader waits. One return makes the
    // difference 3, and slot 6 % 4 = 2 is the one just given back.
    m_monitor.Wait([&] { return m_stopped || m_produced - m_consumed < m_blocks.size(); });
    return m_stopped ? nullptr : &m_blocks[m_produced % m_blocks.size()];
}

HRESULT BlockRing::ProduceBuf(SessionFeed& feed, Block& block) {
    Trace("ProduceBuf", "Get buffer block from empty buffer list");
    Trace("ProduceBuf", "");
    // Read without the lock, so the writer can go on emptying other blocks. The block stays out of
    // the writer's reach until `m_produced` is raised below.
    if (const HRESULT result = feed.Next(block.buffer.Span(), block.piece, m_mostSectors); FAILED(result)) {
        Trace("ProduceBuf", "Fail to read block in ProduceBuf()");
        return result;
    }
    {
        const std::scoped_lock lock(m_monitor);
        ++m_produced;
    }
    m_monitor.NotifyAll();
    Trace("ProduceBuf", "ProduceBuf(), Block is ready to serve, set signal to ready buffer list");
    return S_OK;
}

} // namespace tessaly
