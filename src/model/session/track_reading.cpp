/*
 * Reads a track's blocks from its source and builds sectors of the form that the caller wants.
 * Open and Seek set m_position, a byte offset that has to match the source's own position;
 * ReadSource advances it, and ReadBlocks compares it with the source's size to find the end.
 * ReadBlock wraps ReadBlocks and reports what was made.
 */
#include "model/session/track.h"

namespace tessaly {
namespace {

/// The most blocks that one read of the source fetches.
constexpr uint64_t kBlocksPerRead = 64;

} // namespace

HRESULT CXTrack::Open() {
    if (!m_source)
        return Fail(E_FILE_OPEN);
    RETURN_IF_FAILED(m_source->Open());
    m_position = 0;
    return S_OK;
}

HRESULT CXTrack::Close() {
    // Assigning a new vector gives the memory back, which clear() would not. For source blocks of
    // 2352 bytes that is 150,528 bytes.
    m_staging = std::vector<uint8_t>();
    return m_source ? Record(m_source->Close()) : Fail(E_FILE_OPEN);
}

HRESULT CXTrack::Seek(uint32_t origin, uint32_t block) {
    if (!m_source)
        return Fail(E_FILE_READ);
    uint64_t size = 0;
    RETURN_IF_FAILED(m_source->GetSize(&size));
    const uint64_t offset = uint64_t{block} * m_source->GetBlockSize();
    // The source moves first, so a refused seek leaves m_position as it was. The 64-bit product
    // above keeps high block numbers from overflowing.
    RETURN_IF_FAILED(m_source->Seek(origin, offset));
    if (origin == SEEK_FROM_LAST_BYTE)
        m_position = size - 1 - offset;
    else
        m_position = (origin == SEEK_FROM_POSITION ? m_position : 0) + offset;
    return S_OK;
}

HRESULT CXTrack::ReadBlock(uint32_t readForm, uint32_t subChannelType, uint32_t lba, int32_t count,
                           uint8_t* buffer, uint32_t* bytes, uint32_t* blocks) {
    const ReadFormat wanted{readForm, m_blockSize, subChannelType};
    uint32_t made = 0;
    const HRESULT result = Guard([&] {
        if (!m_source || !buffer)
            return Fail(E_INVALID_STATE);
        // A negative count becomes an empty output, which makes no blocks.
        return ReadBlocks(wanted, lba, {buffer, static_cast<size_t>(std::max(count, 0)) * wanted.BlockSize()},
                          made);
    });
    // Both counts are set on failure too, and then tell how many blocks were finished before it.
    SetOptional(bytes, made * wanted.BlockSize());
    SetOptional(blocks, made);
    return result;
}

HRESULT CXTrack::ReadBlocks(const ReadFormat& wanted, uint32_t lba, ByteSpan output, uint32_t& made) {
    uint64_t size = 0;
    RETURN_IF_FAILED(m_source->GetSize(&size));
    const SourceFormat source{m_source->GetBlockType(), m_source->GetBlockSize(),
                              m_source->GetSubChannelType()};
    RETURN_IF_FAILED(CheckConversion(source, wanted));
    // When both sizes agree, blocks are read straight into the output and built where they lie;
    // otherwise they pass through m_staging.
    const bool inPlace = source.MainSize() == wanted.mainSize && source.blockSize == wanted.BlockSize();
    if (!inPlace)
        m_staging.resize(kBlocksPerRead * source.blockSize);

    while (!output.empty() && m_position < size) {
        // With room for 100 blocks and 150,000 bytes left in blocks of 2048, the first round takes
        // 64 blocks and the second 10, the last of them partial. Reaching the end is no error: the
        // caller gets S_OK and fewer blocks.
        const uint64_t count = std::min({kBlocksPerRead, output.size() / wanted.BlockSize(),
                                         DivideRoundingUp(size - m_position, source.blockSize)});
        ByteSpan input = (inPlace ? output : ByteSpan(m_staging)).first(count * source.blockSize);
        RETURN_IF_FAILED(ReadSource(input, size));
        for (; !input.empty(); input = input.subspan(source.blockSize)) {
            // Addresses count up from the caller's lba and do not depend on m_position.
            BuildSector(source, input, wanted, static_cast<int32_t>(lba + made++), output);
            output = output.subspan(wanted.BlockSize());
        }
    }
    return S_OK;
}

HRESULT CXTrack::ReadSource(ByteSpan blocks, uint64_t sourceSize) {
    // The caller's loop guarantees that m_position is below sourceSize, so the difference cannot
    // wrap. Three blocks of 2048 from a 5000-byte source read 5000 bytes and leave 1144 zeros.
    ByteSpan missing = blocks.first(std::min<uint64_t>(blocks.size(), sourceSize - m_position));
    std::ranges::fill(blocks.subspan(missing.size()), 0);
    while (!missing.empty()) {
        uint32_t read = 0;
        RETURN_IF_FAILED(m_source->Read(missing.data(), static_cast<uint32_t>(missing.size()), &read));
        // A read of nothing would repeat this loop forever, and one larger than asked would run
        // past the span.
        if (read == 0 || read > missing.size())
            return Fail(E_FILE_READ);
        m_position += read;
        missing = missing.subspan(read);
    }
    return S_OK;
}

HRESULT CXTrack::GetBlockCount(uint64_t* blocks) {
    if (!m_source)
        return Fail(E_INVALID_STATE);
    uint64_t size = 0;
    RETURN_IF_FAILED(m_source->GetSize(&size));
    const uint32_t blockSize = m_source->GetBlockSize();
    if (blockSize == 0)
        return Fail(E_BLOCK_SIZE);
    // Counts the source's blocks, a partial last one as whole, and not blocks of m_blockSize.
    SetOptional(blocks, DivideRoundingUp(size, blockSize));
    return S_OK;
}

HRESULT CXTrack::GetBlockSize(uint32_t* bytes) {
    SetOptional(bytes, m_blockSize);
    return S_OK;
}

HRESULT CXTrack::SetBlockSize(uint32_t bytes) {
    if (!IsReadableBlockSize(bytes))
        return E_INVALIDARG;
    m_blockSize = bytes;
    return S_OK;
}

} // namespace tessaly
