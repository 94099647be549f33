#pragma once

#include "engines/cd/session_feed.h"
#include "runtime/buffer.h"
#include "runtime/log.h"
#include "runtime/monitor.h"

#include <array>
#include <thread>

namespace tessaly {

/// The most bytes that the writers with a reader thread move at once.
inline constexpr uint32_t kStagingSize = 65536;

/// Reads a session ahead of its writer, on a thread of its own, into a ring of four blocks.
class BlockRing {
public:
    /// The plan and its tracks belong to the reader for as long as the ring lives.
    explicit BlockRing(const SessionPlan& plan) : m_plan(plan) {}
    BlockRing(const BlockRing&) = delete;
    BlockRing& operator=(const BlockRing&) = delete;
    /// Stops the reader, and waits for a read that is under way.
    ~BlockRing();

    /// No piece will have more than `mostBytes`, nor more than `mostSectors`.
    HRESULT Start(uint32_t mostBytes, uint32_t mostSectors = UINT32_MAX);

    /// Waits for the oldest filled block, which is the writer's until `ReturnConsumeBuf`. Gives the
    /// reader's failure as soon as there is one, and E_FAIL after 12 minutes without a block.
    HRESULT _GetReadyBlock(Piece& piece);
    void ReturnConsumeBuf();

private:
    struct Block {
        CXPageBuffer buffer;
        Piece piece;
    };

    void _ReaderThreadProc();
    /// Null once the ring is stopped.
    Block* AwaitFreeBlock();
    HRESULT ProduceBuf(SessionFeed& feed, Block& block);
    void Trace(const char* step, const char* text) const;

    const SessionPlan& m_plan;
    const bool m_traces = IsDebugOutputHeard();
    std::array<Block, 4> m_blocks;
    uint32_t m_mostSectors = 0;

    Monitor m_monitor;
    size_t m_produced = 0;
    size_t m_consumed = 0;
    HRESULT m_readerResult = S_OK;
    bool m_stopped = false;

    std::thread m_reader;
};

} // namespace tessaly
