#include "engines/dvd/proxy_block_source.h"

#include "cdformat/block_size.h"
#include "engines/dvd/dvd_sizes.h"
#include "runtime/bytes.h"

namespace tessaly {
namespace {

/// Neither of the CD forms: the 2048 bytes of user data and nothing else.
constexpr uint32_t kDvdReadForm = 2;

} // namespace

HRESULT CProxyBlockDataSource::Attach(IQVReadBlock& source) {
    uint64_t blocks = 0;
    RETURN_IF_FAILED(source.GetBlockCount(&blocks));
    m_source = &source;
    m_position = 0;
    m_blockCount = static_cast<uint32_t>(blocks);
    return S_OK;
}

HRESULT CProxyBlockDataSource::ReadFirst(uint32_t /*first*/, uint8_t* buffer, uint32_t* bytesPerRead,
                                         uint32_t* read) {
    RETURN_IF_FAILED(m_source->Seek(SEEK_FROM_START, 0));
    m_position = 0;
    if (!buffer)
        return S_OK;
    const auto blocks =
        static_cast<uint32_t>(DivideRoundingUp(bytesPerRead ? *bytesPerRead : 0, kDataBlockSize));
    return Read(blocks != 0 ? blocks : kBlocksPerWrite, buffer, read);
}

HRESULT CProxyBlockDataSource::ReadAt(uint32_t block, uint8_t* buffer, uint32_t* read) {
    if (block != m_position) {
        RETURN_IF_FAILED(m_source->Seek(SEEK_FROM_START, block));
        m_position = block;
    }
    return Read(kBlocksPerWrite, buffer, read);
}

HRESULT CProxyBlockDataSource::Read(uint32_t mostBlocks, uint8_t* buffer, uint32_t* read) {
    const uint32_t wanted = std::min(mostBlocks, m_blockCount - std::min(m_position, m_blockCount));
    uint32_t blocks = 0;
    RETURN_IF_FAILED(m_source->ReadBlock(kDvdReadForm, SUBCHANNEL_NONE, m_position,
                                         static_cast<int32_t>(wanted), buffer, read, &blocks));
    m_position += blocks;
    return S_OK;
}

} // namespace tessaly
