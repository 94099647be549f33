/*
 * Reads a range of blocks from a drive through one buffer, in one of two modes. In stream mode
 * ReadBuffer copies out of the buffer and refills it when it is drained, and SeekTo refills it
 * from the block that holds the target byte. In piece mode ReadAt addresses blocks directly and
 * can read straight into the caller's memory. Both modes meet in ReadPiece, which tries a piece in
 * bulk, then block by block, with StandInForBlock deciding whether zeros may replace a failed
 * block. Init must succeed first, as it sets the block size, buffer and retry settings.
 */
#include "model/sources/track_buffer_handler.h"

#include "cdformat/block_size.h"
#include "runtime/share_log.h"

namespace tessaly {
namespace {

constexpr const char* kLogSource = ".\\CXTrackBufferHandler";
/// READ CD counts the four bytes of a form 2 sector's EDC as user data.
constexpr uint32_t kForm2ReadSize = kForm2BlockSize + 4;
/// The system area of ISO 9660, which a DVD may leave unrecorded.
constexpr int32_t kSystemAreaBlocks = 16;

// Audio and Any both take the default, the raw sector size. ChooseBlockFormat relies on this when
// it turns a request for whole sectors into Any.
uint32_t UserDataSize(SectorType sectorType) {
    switch (sectorType) {
    case SectorType::Mode1:
    case SectorType::Form1:
        return kDataBlockSize;
    case SectorType::Mode2:
        return kMode2BlockSize;
    case SectorType::Form2:
        return kForm2ReadSize;
    default:
        return kRawSectorSize;
    }
}

} // namespace

HRESULT CXTrackBufferHandler::Init(IQVDeviceBase* recorder, int32_t start, int32_t end, SectorType sectorType,
                                   uint8_t fields, uint32_t* bytesPerRead, uint32_t runOutBlocks) {
    // An empty range is allowed: start 100 with end 99 passes and has a total size of 0, while end
    // 98 is refused. Widening keeps the addition from overflowing at the largest end.
    if (!recorder || int64_t{end} + 1 < start)
        return Fail(E_INVALIDARG);
    m_recorder = recorder;
    m_start = start;
    m_end = end;
    m_runOutBlocks = runOutBlocks;
    Rewind();
    RETURN_IF_FAILED(ChooseBlockFormat(sectorType, fields));

    // Rounds down to whole blocks, so a transfer size of 65536 with 2048-byte blocks gives 32. The
    // lower bound of one covers a transfer size smaller than a block.
    m_pieceBlocks = std::max(TransferSizeOf(*recorder) / m_blockSize, 1u);
    // Must come before the buffer is reserved, since the buffer is sized for the settled piece and
    // ReadFirst later takes its upper limit from that buffer.
    SettlePiece(bytesPerRead);
    RETURN_IF_FAILED(m_buffer.Reserve(*recorder, m_pieceBlocks * m_blockSize));

    IKCDRDiscSourceErrorReport2* errors = nullptr;
    uint8_t ignoreErrors = 0;
    RETURN_IF_FAILED(Borrow(recorder, errors));
    RETURN_IF_FAILED(errors->GetErrorReportFlag(&ignoreErrors));
    RETURN_IF_FAILED(errors->GetErrorReportMode(&m_attempts));
    m_ignoreErrors = ignoreErrors != 0;
    SetReadSpeed();
    return S_OK;
}

HRESULT CXTrackBufferHandler::ChooseBlockFormat(SectorType sectorType, uint8_t fields) {
    IQVDeviceInfo* info = nullptr;
    uint32_t discInfo = 0;
    RETURN_IF_FAILED(Borrow(m_recorder.Get(), info));
    RETURN_IF_FAILED(info->GetDiscInfo(&discInfo));
    m_readCd = (discInfo & DISCINFO_ANY_CD) != 0;

    // User data has no fixed size unless the sector type is given.
    const bool whole = fields == kReadWholeSector || sectorType == SectorType::Any;
    m_fields = whole ? kReadWholeSector : fields;
    // ReadBlocks hands this type to the drive on a CD, so it has to agree with the block size
    // chosen on the next line: Any goes with raw sectors.
    m_sectorType = whole || !m_readCd ? SectorType::Any : sectorType;
    m_blockSize = m_readCd ? UserDataSize(m_sectorType) : kDataBlockSize;
    return S_OK;
}

// Shrinks the piece to whole blocks that fit the caller's byte count and reports the result; it
// never enlarges it. With 2048-byte blocks and a 32-block piece, 10000 becomes 4 blocks and is
// reported as 8192, and 1000 becomes one block. Zero or null keeps the piece as it is.
void CXTrackBufferHandler::SettlePiece(uint32_t* bytesPerRead) {
    if (bytesPerRead && *bytesPerRead != 0)
        m_pieceBlocks = std::clamp(*bytesPerRead / m_blockSize, 1u, m_pieceBlocks);
    SetOptional(bytesPerRead, m_pieceBlocks * m_blockSize);
}

// Uses the first interface the device offers, with the maximum standing in for a speed no client
// can supply. The outcome of the speed call is not looked at, so a refusal does not stop the read.
void CXTrackBufferHandler::SetReadSpeed() {
    auto* client = Borrow<IQVDeviceClient>(m_recorder.Get());
    auto* client2 = Borrow<IQVDeviceClient2>(m_recorder.Get());
    const uint32_t readSpeed = client2 ? client2->GetReadSpeed() : SPEED_MAXIMUM;
    const uint32_t writeSpeed = client ? client->GetWriteSpeed() : SPEED_MAXIMUM;
    if (auto* action = Borrow<IQVDeviceAction2>(m_recorder.Get()))
        action->SetReadWriteSpeed(readSpeed, writeSpeed);
    else if (client2)
        m_recorder->SetCDSpeed(readSpeed, writeSpeed);
    else
        m_recorder->SetCDSpeed(UINT32_MAX, UINT32_MAX);
}

// Equal consumed and filled counts mark the buffer as empty, so the next Read fetches from the
// start of the range again. Piece reads move m_next and may overwrite the buffer, which is why the
// stream can only resume through here.
void CXTrackBufferHandler::Rewind() {
    m_mode = Mode::Stream;
    m_next = m_start;
    m_position = m_consumed = m_filled = 0;
}

HRESULT CXTrackBufferHandler::GetSize(uint64_t* bytes) {
    SetOptional(bytes, TotalSize());
    return S_OK;
}

HRESULT CXTrackBufferHandler::Read(uint8_t* buffer, uint32_t count, uint32_t* read) {
    uint32_t delivered = 0;
    // A null buffer becomes an empty span, which ReadBuffer refuses just as it does a zero count.
    // Bytes copied before a failure are still reported.
    const HRESULT result = ReadBuffer({buffer, buffer ? count : 0}, delivered);
    SetOptional(read, delivered);
    return result;
}

HRESULT CXTrackBufferHandler::ReadBuffer(ByteSpan target, uint32_t& delivered) {
    if (m_mode != Mode::Stream)
        return Fail(E_FAIL);
    if (target.empty())
        return Fail(E_INVALIDARG);
    // Copies what is buffered, then refills until the target is full. With 1000 bytes left and
    // 3000 wanted, the first pass copies 1000 and the second 2000. The first pass copies nothing
    // if the buffer is empty.
    for (;;) {
        const uint32_t count =
            std::min(m_filled - m_consumed, static_cast<uint32_t>(target.size()) - delivered);
        StoreBytes(target, delivered, m_buffer.Span().subspan(m_consumed, count));
        m_consumed += count;
        m_position += count;
        delivered += count;
        // The end of the range is no error: the caller gets S_OK and a count that is short, or 0
        // when nothing was left.
        if (delivered == target.size() || m_next > m_end)
            return S_OK;
        if (const HRESULT result = _pri_RefillBuffer(); FAILED(result)) {
            ShareLog.LogTimedError(kLogSource, __LINE__,
                                   "CXTrackBufferHandler::ReadBuffer(...): Fail in _pri_RefillBuffer()\n");
            return Fail(result);
        }
    }
}

HRESULT CXTrackBufferHandler::Seek(uint32_t origin, uint64_t offset) {
    if (origin == SEEK_FROM_POSITION)
        return SeekTo(m_position + offset);
    // Offset 0 from the last byte names that byte itself, not the position after it.
    return SeekTo(origin == SEEK_FROM_LAST_BYTE ? TotalSize() - 1 - offset : offset);
}

HRESULT CXTrackBufferHandler::SeekTo(uint64_t position) {
    if (m_mode != Mode::Stream)
        return Fail(E_FAIL);
    if (position == m_position)
        return S_OK;
    // Any real move drops the buffer, even if the target byte is already in it.
    m_consumed = m_filled = 0;
    if (position >= TotalSize()) {
        m_position = TotalSize();
        // Puts the next block past the range, so that a following Read returns S_OK with no bytes
        // rather than going to the drive.
        m_next = m_end + 1;
        return S_OK;
    }
    // The drive reads whole blocks only, so the seek goes to the block's start and then skips into
    // it. With 2048-byte blocks, position 5000 is 904 bytes into block 2, whose first byte is
    // 4096.
    const auto intoBlock = static_cast<uint32_t>(position % m_blockSize);
    m_next = m_start + static_cast<int64_t>(position / m_blockSize);
    // Set to the block's start until the refill succeeds. If the refill fails, the position still
    // matches m_next and the empty buffer.
    m_position = position - intoBlock;
    RETURN_IF_FAILED(_pri_RefillBuffer());
    m_consumed = intoBlock;
    m_position = position;
    return S_OK;
}

HRESULT CXTrackBufferHandler::_pri_RefillBuffer() {
    // Refilling now would lose bytes that have not been delivered yet.
    if (m_consumed < m_filled)
        return Fail(E_FAIL);
    m_consumed = m_filled = 0;
    if (m_next > m_end)
        ShareLog.LogTimedError(kLogSource, __LINE__,
                               "CXTrackBufferHander::_pri_RefillBuffer(...) Fail to refill buffer: "
                               "No next available block to read\n");
    return ReadPiece(m_buffer.Span(), m_filled);
}

HRESULT CXTrackBufferHandler::GetFirstBuffer(uint32_t first, uint8_t** buffer, uint32_t* bytesPerRead,
                                             uint32_t* read) {
    // A null buffer pointer makes this settle the piece size without reading from the drive.
    // Otherwise the caller receives the handler's own memory, which a later read into it
    // overwrites.
    RETURN_IF_FAILED(ReadFirst(first, buffer ? m_buffer.Data() : nullptr, bytesPerRead, read));
    SetOptional(buffer, m_buffer.Data());
    return S_OK;
}

HRESULT CXTrackBufferHandler::GetBufferAt(uint32_t block, uint8_t** buffer, uint32_t* read) {
    if (m_mode != Mode::Pieces)
        return Fail(E_INVALID_STATE);
    RETURN_IF_FAILED(ReadAt(block, m_buffer.Data(), read));
    SetOptional(buffer, m_buffer.Data());
    return S_OK;
}

// The first argument is ignored and reading starts at block 0 of the range. Unlike Init, a byte
// count smaller than one block is refused here, not raised to a block.
HRESULT CXTrackBufferHandler::ReadFirst(uint32_t /*first*/, uint8_t* buffer, uint32_t* bytesPerRead,
                                        uint32_t* read) {
    if (m_buffer.Size() == 0)
        return Fail(E_INVALID_STATE);
    if (bytesPerRead && *bytesPerRead < m_blockSize)
        return Fail(E_INVALIDARG);
    // Starts again from the buffer's capacity, so a smaller piece settled by an earlier call does
    // not limit this one.
    m_pieceBlocks = m_buffer.Size() / m_blockSize;
    SettlePiece(bytesPerRead);
    SetReadSpeed();
    m_mode = Mode::Pieces;
    return ReadAt(0, buffer, read);
}

// The block number counts single blocks from the start of the range, not pieces. The target's size
// is not passed, so the caller must provide room for a whole settled piece. A block past the end
// gives S_OK and 0 bytes.
HRESULT CXTrackBufferHandler::ReadAt(uint32_t block, uint8_t* buffer, uint32_t* read) {
    if (m_mode != Mode::Pieces)
        return Fail(E_FAIL);
    m_next = m_start + block;
    return _priReadBlock(buffer, read);
}

HRESULT CXTrackBufferHandler::_priReadBlock(uint8_t* buffer, uint32_t* read) {
    uint32_t bytes = 0;
    const HRESULT result = buffer ? ReadPiece({buffer, size_t{m_pieceBlocks} * m_blockSize}, bytes) : S_OK;
    SetOptional(read, bytes);
    return result;
}

HRESULT CXTrackBufferHandler::ReadPiece(ByteSpan target, uint32_t& read) {
    const int64_t left = m_end - m_next + 1;
    if (left < 1)
        return S_OK;
    // With the last block at 99, the next at 90 and pieces of 32, 10 blocks are left, so this is
    // the final piece and only 10 are read.
    const bool atEnd = left <= m_pieceBlocks;
    const uint32_t count = atEnd ? static_cast<uint32_t>(left) : m_pieceBlocks;
    const ByteSpan piece = target.first(size_t{count} * m_blockSize);
    // Reading from the start of a tolerated run or before it judges those blocks afresh. Without
    // the reset, a readable block ahead of the old run would be refused in ReadOneByOne.
    if (m_trailingRun && *m_trailingRun >= m_next)
        m_trailingRun.reset();

    // The end of a CD track is often unreadable, and some drives take long to refuse a whole piece.
    if ((m_readCd && atEnd) || !ReadInBulk(piece))
        RETURN_IF_FAILED(ReadOneByOne(piece, atEnd));
    // Reached only on success, so after a failure the next stream read tries the same piece again.
    m_next += count;
    read = count * m_blockSize;
    return S_OK;
}

bool CXTrackBufferHandler::ReadInBulk(ByteSpan piece) {
    const auto read = [&] { return ReadBlocks(piece, m_next); };
    if (m_mode == Mode::Pieces)
        return Attempt(m_attempts, read);
    // The stream makes one read before Attempt comes in. The first retry in the object's life
    // reads twice and ignores the first outcome; exchange clears the flag, and neither Rewind nor
    // Init sets it again.
    return Accepted(read()) || Attempt(m_attempts, [&] {
               if (std::exchange(m_firstRetryDoubled, false))
                   read();
               return read();
           });
}

HRESULT CXTrackBufferHandler::ReadOneByOne(ByteSpan piece, bool atEnd) {
    const auto count = static_cast<int32_t>(piece.size() / m_blockSize);
    if (m_mode == Mode::Pieces)
        ShareLog.LogText("CXTrackBufferHander::_priReadBlock(...) !!! Change to one-by-one sector reading "
                         "(from 0x%x for %d blocks)\n",
                         static_cast<unsigned>(m_next), count);

    // The last piece of a CD has had no attempt in bulk.
    const uint32_t attempts = m_readCd && atEnd ? std::max(m_attempts, 1u) : 1;
    for (int32_t index = 0; index < count; ++index) {
        const auto lba = static_cast<int32_t>(m_next + index);
        const ByteSpan block = piece.subspan(static_cast<size_t>(index) * m_blockSize, m_blockSize);
        if (!Attempt(attempts, [&] { return ReadBlocks(block, lba); })) {
            RETURN_IF_FAILED(StandInForBlock(lba));
            // Clears whatever the failed read may have left in the block.
            std::ranges::fill(block, 0);
        } else if (m_trailingRun) {
            // A readable block after a tolerated run shows that the run does not reach the end of
            // the range, so its zeros cannot be accepted as run-out.
            return Fail(E_READ_FAILED);
        }
    }
    return S_OK;
}

HRESULT CXTrackBufferHandler::StandInForBlock(int32_t lba) {
    if (m_mode == Mode::Pieces)
        LogUnreadable(lba);
    // Other kinds of failure end the read here, even when errors are to be ignored.
    if (!IsBlockUnreadable(*m_recorder))
        return Fail(E_READ_FAILED);
    // The limit applies to the absolute address on the disc, not to the offset within the range.
    if (m_ignoreErrors || (!m_readCd && lba < kSystemAreaBlocks)) {
        ShareLog.LogText("###### Ignore read error: LBA=%d, BlockCount=%d (endLBA=%d)\n", lba, 1,
                         static_cast<int32_t>(m_end));
        return S_OK;
    }
    // With the last block at 99 and a run-out of 2, block 97 fails while 98 and 99 may be
    // replaced. With a run-out of 0, every block in the range fails.
    if (lba <= m_end - m_runOutBlocks)
        return Fail(E_READ_FAILED);
    // Later blocks of the same run keep the address where it began.
    m_trailingRun = m_trailingRun.value_or(lba);
    return S_OK;
}

// The target must be a whole number of blocks, because the block count comes from dividing its
// size.
BOOL CXTrackBufferHandler::ReadBlocks(ByteSpan target, int64_t lba) {
    const auto bytes = static_cast<uint32_t>(target.size());
    const auto address = static_cast<int32_t>(lba);
    if (!m_readCd)
        return m_recorder->Read(target.data(), bytes, address, bytes / m_blockSize);
    return m_recorder->ReadCD(target.data(), bytes, static_cast<uint8_t>(m_sectorType), address,
                              bytes / m_blockSize, m_fields, 0);
}

void CXTrackBufferHandler::LogUnreadable(int32_t lba) {
    const uint8_t key = m_recorder->GetSenseKey();
    const uint8_t asc = m_recorder->GetAsc();
    const uint8_t ascq = m_recorder->GetAscq();
    // The sense values appear in decimal and again in hexadecimal, such as 3-17-0 (0x3-0x11-0x0).
    ShareLog.LogError(kLogSource, __LINE__,
                      "CXTrackBufferHander::_priReadBlock(...) Fail to refill buffer: startlba=%d, "
                      "readblock=%d (endlba=%d)\n",
                      lba, 1, static_cast<int32_t>(m_end));
    ShareLog.LogError(kLogSource, __LINE__,
                      "CXTrackBufferHander::_priReadBlock(...) Sense Key = %d-%d-%d (0x%x-0x%x-0x%x)\n", key,
                      asc, ascq, key, asc, ascq);
}

} // namespace tessaly
