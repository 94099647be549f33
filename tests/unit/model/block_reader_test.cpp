/*
 * Runs the block reader and the coordinator against a source of known bytes and checks order,
 * completeness, errors and stopping. Source supplies the blocks and counts the reads; Drain
 * empties a reader until it refuses, and Consume takes and releases a coordinator's records for
 * one consumer. Records come from a fixed pool, so reading stops once the pool is full and goes on
 * as records are given back.
 */
#include "model/reading/block_coordinator.h"

#include "runtime/com/hand_counted.h"
#include "support/test_data.h"

#include <future>

namespace tessaly::test {
namespace {

using namespace std::chrono_literals;

constexpr uint32_t kBlock = 16;
constexpr uint32_t kBlocksPerRead = 4;
constexpr uint32_t kPoolBlocks = CXBlockReader::kRecordCount * kBlocksPerRead;
// Three full pools and one block, so records are reused and, from block 0, the last read has 1
// wanted block and 3 beyond the end.
constexpr uint32_t kLongSource = 3 * kPoolBlocks + 1;
constexpr HRESULT kSourceFailure = E_READ_FAILED;

/// Always delivers a whole piece, as a drive does that reads on past the end of a track.
class Source : public HandCounted<IQVDataSource, IXDVDBlockBuffer> {
public:
    // The extra piece backs the blocks that a read near the end hands out beyond it.
    explicit Source(uint32_t blocks) : m_blocks(blocks), m_bytes(Noise((blocks + kBlocksPerRead) * kBlock)) {}

    ConstByteSpan Blocks(uint32_t first, uint32_t count) const {
        return ConstByteSpan(m_bytes).subspan(first * kBlock, count * kBlock);
    }

    HRESULT ReadAt(uint32_t block, uint8_t* buffer, uint32_t* read) override {
        ++reads;
        // From endsAt on, *read stays untouched, so with S_OK as endResult the read succeeds
        // without reporting any bytes.
        if (block >= endsAt)
            return endResult;
        std::ranges::copy(Blocks(block, kBlocksPerRead), buffer);
        *read = kBlocksPerRead * kBlock;
        return S_OK;
    }
    // Reports half a block too much, which the reader has to leave out: 9 blocks of 16 bytes give
    // 152.
    HRESULT GetSize(uint64_t* bytes) override {
        *bytes = m_blocks * kBlock + kBlock / 2;
        return S_OK;
    }
    uint32_t GetBlockSize() override { return kBlock; }
    HRESULT ReadFirst(uint32_t, uint8_t*, uint32_t*, uint32_t*) override { return S_OK; }

    HRESULT GetFirstBuffer(uint32_t, uint8_t**, uint32_t*, uint32_t*) override { return E_NOTIMPL; }
    HRESULT GetBufferAt(uint32_t, uint8_t**, uint32_t*) override { return E_NOTIMPL; }
    HRESULT Open() override { return E_NOTIMPL; }
    HRESULT Close() override { return E_NOTIMPL; }
    HRESULT Read(uint8_t*, uint32_t, uint32_t*) override { return E_NOTIMPL; }
    HRESULT Seek(uint32_t, uint64_t) override { return E_NOTIMPL; }
    uint32_t GetSourceKind() override { return SOURCEKIND_OTHER; }
    uint32_t GetBlockType() override { return BLOCKTYPE_MODE1; }
    uint32_t GetSubChannelType() override { return SUBCHANNEL_NONE; }

    // Atomic because the reading goes on in the background while a test looks on. The two below
    // are plain and must be set before the start.
    std::atomic<uint32_t> reads = 0;
    uint32_t endsAt = UINT32_MAX;
    HRESULT endResult = kSourceFailure;

private:
    uint32_t m_blocks;
    Bytes m_bytes;
};

/// Takes blocks, in pieces smaller than a record, until the reader refuses.
HRESULT Drain(CXBlockReader& reader, Bytes& all) {
    // Pieces of at most 3 blocks end inside the records of 4. Only a failing GetData ends the
    // loop.
    for (ConstByteSpan data;;) {
        RETURN_IF_FAILED(reader.GetData(data, kBlocksPerRead - 1));
        all.insert(all.end(), data.begin(), data.end());
    }
}

Bytes Consume(CXBlockCoordinator& coordinator, int32_t id, uint32_t records = UINT32_MAX) {
    Bytes all;
    const BlockRecord* record = nullptr;
    while (records-- > 0 && SUCCEEDED(coordinator.GetBlock(record, id))) {
        // Takes count blocks and not the whole buffer, as the last record can be partly filled,
        // and copies them before the release lets the record be reused.
        const ConstByteSpan data = record->data.Span().first(static_cast<size_t>(record->count) * kBlock);
        all.insert(all.end(), data.begin(), data.end());
        EXPECT_EQ(coordinator.ReleaseBlock(record, id), S_OK);
    }
    return all;
}

TEST(RecordSemaphore, KeepsItsCountWhenTheEventRacesWithAGiver) {
    RecordSemaphore semaphore;
    semaphore.Reset(UniqueHandle(CreateSemaphoreA(nullptr, 0, 1, nullptr)));
    const UniqueHandle event(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    for (int round = 0; round < 300; ++round) {
        std::atomic<bool> given = false;
        std::thread giver([&] {
            SetEvent(event.get());
            given = true;
            semaphore.Give();
        });
        // False means that the event won. The take that succeeds must come from Give, hence after
        // given was set.
        while (!semaphore.TakeUnless(event)) {
        }
        EXPECT_TRUE(given);
        giver.join();
        // With the one unit taken, only the event can answer. Had the race left a unit over, this
        // take could succeed.
        SetEvent(event.get());
        ASSERT_FALSE(semaphore.TakeUnless(event)) << "round " << round;
    }
}

TEST(BlockReader, DeliversExactlyTheSourceAndThenFails) {
    // A start at the very end, block 9 of 9, begins again at block 0; a start at 7 stays there.
    const struct {
        uint32_t blocks, start, first;
    } cases[] = {{0, 0, 0}, {9, 0, 0}, {9, 9, 0}, {kLongSource, 0, 0}, {kLongSource, 7, 7}};
    CXBlockReader reader;
    for (const auto& [blocks, start, first] : cases) {
        Source source(blocks);
        ASSERT_EQ(reader.StartFromSource(&source, start, kBlocksPerRead, kBlock), S_OK);
        EXPECT_EQ(reader.StartFromSource(&source, start, kBlocksPerRead, kBlock), E_FAIL);
        Bytes all;
        EXPECT_EQ(Drain(reader, all), E_FILE_READ);
        EXPECT_TRUE(SameBytes(all, source.Blocks(first, blocks - first)));
        // Must come before source goes out of scope, and lets the same reader start again in the
        // next round.
        EXPECT_EQ(reader.Stop(), S_OK);
    }
}

TEST(BlockReader, ReadsOnePoolAheadAndStopsAtOnceWhileWaitingForRoom) {
    Source source(kLongSource);
    CXBlockReader reader;
    ASSERT_EQ(reader.StartFromSource(&source, 0, kBlocksPerRead, kBlock), S_OK);
    // Nobody takes data, so the reads must stop by themselves at one for each record of the pool.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(reader.Stop(), S_OK);
    EXPECT_EQ(source.reads, CXBlockReader::kRecordCount);
}

TEST(BlockReader, AFailedOrEmptyReadReachesTheConsumer) {
    for (const uint32_t endsAt : {8u, 2 * kPoolBlocks}) {
        for (const auto& [readResult, expected] :
             {std::pair{kSourceFailure, kSourceFailure}, {S_OK, E_FILE_READ}}) {
            Source source(kLongSource);
            source.endsAt = endsAt;
            source.endResult = readResult;
            CXBlockReader reader;
            // A failure within the first pool, here at the third read (blocks 0, 4, 8), already
            // fails StartFromSource. StartFromBuffer still succeeds and leaves the error to
            // GetData.
            if (endsAt < kPoolBlocks) {
                EXPECT_EQ(reader.StartFromSource(&source, 0, kBlocksPerRead, kBlock), expected);
            }
            ASSERT_EQ(reader.StartFromBuffer(&source, 0, kBlocksPerRead, kBlock, kLongSource), S_OK);
            Bytes all;
            EXPECT_EQ(Drain(reader, all), expected);
            EXPECT_EQ(reader.Stop(), S_OK);
        }
    }
}

TEST(BlockReader, ContinuesInOrderFromWhereverItSeeks) {
    Source source(kLongSource);
    CXBlockReader reader;
    ASSERT_EQ(reader.StartFromSource(&source, 0, kBlocksPerRead, kBlock), S_OK);
    ConstByteSpan data;
    // In the queue, just behind it, inside a record, and backwards once everything has been read.
    for (const uint32_t block : {40u, 40 + kPoolBlocks, 41 + kPoolBlocks, 2u}) {
        ASSERT_EQ(reader.SeekBlock(block, data), S_OK);
        EXPECT_TRUE(SameBytes(data, source.Blocks(block, kBlocksPerRead)));
        data = {};
        // The reader already stands at this block, so the seek succeeds and hands out no data.
        EXPECT_EQ(reader.SeekBlock(block, data), S_OK);
        EXPECT_TRUE(data.empty());
        Bytes rest;
        // A seek does not consume what it shows: the drain starts with the same block again. Block
        // 40 is not drained, so that the next seek meets a queue still in use.
        if (block != 40) {
            EXPECT_EQ(Drain(reader, rest), E_FILE_READ);
            EXPECT_TRUE(SameBytes(rest, source.Blocks(block, kLongSource - block)));
        }
    }
    EXPECT_EQ(reader.SeekBlock(kLongSource, data), E_FILE_READ);
}

TEST(BlockCoordinator, NeitherALateNorALeavingConsumerStallsTheOthers) {
    Source source(kLongSource);
    CXBlockCoordinator coordinator;
    int32_t fast = 0, late = 0, leaving = 0;
    for (int32_t* id : {&fast, &late, &leaving})
        ASSERT_EQ(coordinator.RegisterConsumer(*id), S_OK);
    ASSERT_EQ(coordinator.StartFromSource(&source, 5, kBlocksPerRead, kBlock), S_OK);

    auto fastBytes = std::async(std::launch::async, [&] { return Consume(coordinator, fast); });
    // A record is free again only when each registered consumer is done with it, so the two idle
    // ones hold up the fast one.
    EXPECT_EQ(fastBytes.wait_for(50ms), std::future_status::timeout);
    Consume(coordinator, leaving, 3);
    // This consumer leaves while holding a fourth record, which must not stay occupied.
    const BlockRecord* held = nullptr;
    EXPECT_EQ(coordinator.GetBlock(held, leaving), S_OK);
    EXPECT_EQ(coordinator.UnregisterConsumer(leaving), S_OK);

    EXPECT_TRUE(SameBytes(Consume(coordinator, late), source.Blocks(5, kLongSource - 5)));
    EXPECT_TRUE(SameBytes(fastBytes.get(), source.Blocks(5, kLongSource - 5)));
    // Each piece is read once, however many consumers take it.
    EXPECT_EQ(source.reads, DivideRoundingUp(kLongSource - 5, kBlocksPerRead));

    EXPECT_EQ(coordinator.GetBlock(held, leaving), E_INVALIDARG);
    // -1 serves a single consumer that did not register, and is refused once others have.
    EXPECT_EQ(coordinator.GetBlock(held, -1), E_INVALIDARG);
    EXPECT_EQ(coordinator.RegisterConsumer(late), E_INVALID_STATE);
    EXPECT_EQ(coordinator.Stop(), S_OK);
}

TEST(BlockCoordinator, ServesOneUnregisteredConsumer) {
    Source source(kLongSource);
    CXBlockCoordinator coordinator;
    ASSERT_EQ(coordinator.StartFromBuffer(&source, 0, kBlocksPerRead, kBlock, kLongSource), S_OK);
    EXPECT_TRUE(SameBytes(Consume(coordinator, -1), source.Blocks(0, kLongSource)));
}

} // namespace
} // namespace tessaly::test
