/*
 * Joins the parts of a file set into one run of bytes and offers it as bytes, counted blocks, a
 * pump into a sink, or pieces of a settled size. `OpenEx` lists the parts and fixes the block
 * layout. After that the reading calls go through `ReadBytes` and the seeking calls through
 * `SeekBytes`, and these switch parts by way of `OpenPart`. One position is shared by the
 * interfaces, so a read through one moves the others. `CloseFile` keeps the list of parts, which
 * is why a later seek can open one again.
 */
#include "model/images/multi_file_source.h"

#include "runtime/com/interface_table.h"
#include "runtime/error.h"

namespace tessaly {
namespace {

constexpr uint32_t kFewestBlocks = 32;

// The sink learns of the failure through `BlockDone`; the caller gets only the sink's wish to stop
// or not.
HRESULT ReportToSink(BlockSink& sink, HRESULT failure) {
    return sink.BlockDone(Fail(failure)) ? S_FALSE : S_OK;
}

} // namespace

HRESULT CPriMultiFileSource::OpenEx(uint32_t mode, const std::string& path, uint64_t startOffset,
                                    uint32_t blockSize) {
    CloseFile();
    m_parts = ListParts(path);
    m_totalSize = m_parts.empty() ? 0 : m_parts.back().start + m_parts.back().size;
    if (m_totalSize == 0)
        return Fail(E_FILE_OPEN);

    uint64_t blocks = 0;
    if (mode == IMAGEMODE_DATA || mode == IMAGEMODE_RAW) {
        blockSize = mode == IMAGEMODE_RAW ? kRawSectorSize : kDataBlockSize;
        // The first sector of a raw image is its header and does not count as a block. The
        // smallest raw image has 33 sectors, 77616 bytes, for 32 blocks.
        blocks = m_totalSize / blockSize - (mode == IMAGEMODE_RAW ? 1 : 0);
        if (m_totalSize % blockSize != 0 || blocks < kFewestBlocks || blocks > UINT32_MAX)
            return Fail(E_IMAGE_INVALID);
    }
    m_mode = mode;
    m_blockSize = blockSize;
    // Stays 0 in modes other than data and raw, so `GetBlockCount` reports E_IMAGE_INVALID for
    // them.
    m_blockCount = static_cast<uint32_t>(blocks);
    m_blockPosition = 0;
    m_headerSectorRead = false;
    m_startOffset = startOffset;
    ReadSegmentFile(path);
    return OpenPart(0);
}

HRESULT CPriMultiFileSource::OpenPart(size_t index) {
    // The current part is cleared before anything can fail, so a failed open leaves none selected
    // and reads fail instead of using a stale file. A part that is already open is only rewound.
    const bool isOpen = std::exchange(m_current, std::nullopt) == index;
    RETURN_IF_FAILED(isOpen ? m_file.Seek(0) : m_file.OpenRead(m_parts[index].name));
    m_current = index;
    m_partPosition = 0;
    return S_OK;
}

void CPriMultiFileSource::CloseFile() {
    m_file.Close();
    m_current.reset();
}

HRESULT CPriMultiFileSource::ReadBytes(ByteSpan buffer, uint32_t& read) {
    read = 0;
    while (read < buffer.size()) {
        if (!m_current)
            return Fail(E_FILE_READ);
        const uint64_t left = m_parts[*m_current].size - m_partPosition;
        // An exhausted part leads to the next, and after the last one the read ends short with
        // S_OK. With parts of 1000 and 500 bytes, 300 bytes from position 900 come as 100 and 200.
        if (left == 0) {
            if (*m_current + 1 == m_parts.size())
                break;
            RETURN_IF_FAILED(OpenPart(*m_current + 1));
            continue;
        }
        const ByteSpan piece = buffer.subspan(read, std::min<uint64_t>(left, buffer.size() - read));
        if (FAILED(m_file.ReadAll(piece))) {
            // The file pointer has moved by an unknown amount; a second try must start at the same byte.
            m_file.Seek(m_partPosition);
            return Fail(E_FILE_READ);
        }
        // Counts only whole pieces, so after a failure `read` and the position agree on what was
        // delivered.
        read += static_cast<uint32_t>(piece.size());
        m_partPosition += piece.size();
    }
    return S_OK;
}

HRESULT CPriMultiFileSource::ReadAll(ByteSpan buffer) {
    uint32_t read = 0;
    RETURN_IF_FAILED(ReadBytes(buffer, read));
    return read == buffer.size() ? S_OK : Fail(E_FILE_READ);
}

HRESULT CPriMultiFileSource::SeekBytes(uint32_t origin, uint64_t offset) {
    // Arithmetic is unsigned: an offset that reaches before the start wraps to a huge target,
    // which no part contains, and the seek fails. The position just past the last byte fails too.
    const uint64_t target = origin == SEEK_FROM_POSITION    ? Position() + offset
                            : origin == SEEK_FROM_LAST_BYTE ? m_totalSize - 1 - offset
                                                            : offset;
    const auto part = std::ranges::find_if(m_parts, [target](const MultiFilePart& candidate) {
        return target < candidate.start + candidate.size;
    });
    if (part == m_parts.end())
        return Fail(E_FAIL);
    if (const auto index = static_cast<size_t>(part - m_parts.begin()); m_current != index)
        RETURN_IF_FAILED(OpenPart(index));
    // `OpenPart` has set the position to 0, so the start of a newly opened part needs no further
    // seek.
    if (target - part->start != m_partPosition)
        RETURN_IF_FAILED(m_file.Seek(target - part->start));
    m_partPosition = target - part->start;
    return S_OK;
}

bool CPriMultiFileSource::CheckFileSet(const std::string& path, uint32_t* count) {
    return !ListParts(path, count).empty();
}

HRESULT CPriMultiFileSource::DeleteFileSet(const char* path) {
    return path ? DeleteDescribedSet(path) : Fail(E_INVALIDARG);
}

HRESULT CPriMultiFileSource::Transfer(SetTransfer transfer, const std::string& newBase) {
    // The open part is closed before its file is copied or moved; the list survives and names the
    // files.
    CloseFile();
    return m_parts.empty() ? Fail(E_INVALID_STATE) : TransferSet(transfer, m_parts, newBase);
}

HRESULT CPriMultiFileSource::DeleteOpenSet() {
    CloseFile();
    return m_parts.empty() ? Fail(E_INVALID_STATE) : DeleteSetFiles(m_parts.front().name, m_parts);
}

// COM requires IUnknown to yield the same pointer each time, so it is answered through one fixed
// base.
HRESULT CPriMultiFileSource::QueryInterface(REFIID iid, void** object) {
    if (!object)
        return E_POINTER;
    *object = FindInterface(iid == __uuidof(IUnknown) ? __uuidof(IKCDRDataSource) : iid);
    return *object ? S_OK : E_NOINTERFACE;
}

void* CPriMultiFileSource::FindInterface(REFIID iid) {
    return FindAmong<IKCDRDataSource, IKADPTYRangeList, IQVDataSource, IXDVDBlockBuffer, IKCDRDataSource3>(
        iid, this, this, this, this, this);
}

HRESULT CPriMultiFileSource::Rewind() {
    if (m_blockSize == 0)
        return Fail(E_INVALID_STATE);
    m_blockPosition = 0;
    // A raw image has to deliver its header sector again before `ReadBlocks` will work.
    m_headerSectorRead = false;
    return m_parts.empty() ? S_OK : Guard([this] { return OpenPart(0); });
}

HRESULT CPriMultiFileSource::GetBlockCount(uint32_t* blocks) {
    if (m_blockSize == 0)
        return E_INVALID_STATE;
    SetOptional(blocks, m_blockCount);
    return m_blockCount < kFewestBlocks ? E_IMAGE_INVALID : S_OK;
}

HRESULT CPriMultiFileSource::GetDataType(uint32_t* mode) {
    if (m_blockSize == 0)
        return E_INVALID_STATE;
    SetOptional(mode, m_mode);
    return m_mode == IMAGEMODE_DATA || m_mode == IMAGEMODE_RAW ? S_OK : E_IMAGE_INVALID;
}

HRESULT CPriMultiFileSource::ReadHeaderSector(uint8_t* buffer, uint32_t size, uint32_t* read) {
    if (m_blockSize == 0)
        return E_INVALID_STATE;
    if (m_mode != IMAGEMODE_RAW)
        return E_IMAGE_INVALID;
    // The header can be read once after each open or rewind, and only as a whole sector. The flag
    // is set after full delivery, so a failed attempt does not unlock `ReadBlocks`.
    if (m_headerSectorRead || size != kRawSectorSize)
        return E_BLOCK_SIZE;
    uint32_t delivered = 0;
    RETURN_IF_FAILED(Read(buffer, size, &delivered));
    if (delivered != size)
        return Fail(E_FILE_READ);
    SetOptional(read, size);
    m_headerSectorRead = true;
    return S_OK;
}

HRESULT CPriMultiFileSource::ReadBlocks(uint32_t count, uint8_t* buffer, uint32_t* read, uint32_t* position) {
    if (m_blockSize == 0)
        return E_INVALID_STATE;
    if (m_mode == IMAGEMODE_RAW && !m_headerSectorRead)
        return E_BLOCK_SIZE;
    // Keeps the product below within 32 bits. Blocks of 2048 bytes allow a count of up to 2097151.
    if (count > UINT32_MAX / m_blockSize)
        return E_INVALIDARG;
    uint32_t delivered = 0;
    RETURN_IF_FAILED(Read(buffer, count * m_blockSize, &delivered));
    // A partial block at the end counts as a whole one: 5000 bytes of 2048-byte blocks advance by
    // 3. `read` reports bytes, `position` blocks.
    m_blockPosition += static_cast<uint32_t>(DivideRoundingUp(delivered, m_blockSize));
    SetOptional(read, delivered);
    SetOptional(position, m_blockPosition);
    return S_OK;
}

HRESULT CPriMultiFileSource::PumpBlocks(BlockSink& sink) {
    if (m_mode != IMAGEMODE_DATA)
        return ReportToSink(sink, E_FAIL);
    while (uint8_t* buffer = sink.NextBuffer()) {
        uint32_t read = 0;
        const HRESULT result = Read(buffer, kDataBlockSize, &read);
        // The end of the set returns S_OK here without a word to the sink. A read that fails with
        // nothing delivered returns its error the same way.
        if (read == 0)
            return result;
        if (read != kDataBlockSize)
            return ReportToSink(sink, E_IMAGE_INVALID);
        if (sink.BlockDone(result))
            return result;
    }
    // Reached when the sink has no more buffers to give, which is reported as a failure.
    return ReportToSink(sink, E_FAIL);
}

HRESULT CPriMultiFileSource::GetRangeCount(uint32_t* count) {
    SetOptional(count, m_ranges.size());
    return S_OK;
}

HRESULT CPriMultiFileSource::GetRange(uint32_t index, ADPTYRange* range) {
    // Without a place for the result the call succeeds, even for an index out of range.
    if (!range)
        return S_OK;
    if (index >= m_ranges.size())
        return Fail(E_INVALIDARG);
    *range = {m_ranges[index].startLba, m_ranges[index].endLba, m_ranges[index].adpTy, {}};
    return S_OK;
}

HRESULT CPriMultiFileSource::Read(uint8_t* buffer, uint32_t count, uint32_t* read) {
    if (!buffer && count != 0)
        return Fail(E_POINTER);
    uint32_t ignored = 0;
    return Guard([&] { return ReadBytes({buffer, count}, read ? *read : ignored); });
}

HRESULT CPriMultiFileSource::Seek(uint32_t origin, uint64_t offset) {
    return Guard([&] { return SeekBytes(origin, offset); });
}

HRESULT CPriMultiFileSource::GetSize(uint64_t* bytes) {
    SetOptional(bytes, m_totalSize);
    return S_OK;
}

uint32_t CPriMultiFileSource::SettleBytesPerRead(uint32_t* wish) {
    // A missing or zero wish becomes 65536 bytes, and the caller is told the size chosen.
    const uint32_t bytes = wish && *wish != 0 ? *wish : kDefaultBytesPerRead;
    SetOptional(wish, bytes);
    return bytes;
}

HRESULT CPriMultiFileSource::ReadFirst(uint32_t, uint8_t* buffer, uint32_t* bytesPerRead, uint32_t* read) {
    // Has to precede `ReadAt`, which takes its read size from this member.
    m_bytesPerRead = SettleBytesPerRead(bytesPerRead);
    return ReadAt(0, buffer, read);
}

HRESULT CPriMultiFileSource::ReadAt(uint32_t block, uint8_t* buffer, uint32_t* read) {
    // With a start offset and block size of 2352, block 2 lies at 2352 + 2 * 2352 = 7056. A null
    // buffer stops after the seek.
    RETURN_IF_FAILED(Seek(SEEK_FROM_START, m_startOffset + uint64_t{m_blockSize} * block));
    return buffer ? Read(buffer, m_bytesPerRead, read) : S_OK;
}

HRESULT CPriMultiFileSource::SetSourceValue64(uint64_t value) {
    m_sourceValue = value;
    return S_OK;
}

} // namespace tessaly
