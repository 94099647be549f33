#pragma once

#include "runtime/com/hand_counted.h"
#include "tessaly/data_source.h"

namespace tessaly {

/// A run of zero blocks. Reading does not move the position, so the reader counts the blocks itself.
class CXForm1GapDataSource final : public HandCounted<IQVDataSource> {
public:
    /// E_INVALID_STATE while open; E_FAIL for no blocks.
    HRESULT Init(uint32_t blockCount, uint32_t blockSize);

    HRESULT Open() override;
    HRESULT Close() override;
    HRESULT Read(uint8_t* buffer, uint32_t count, uint32_t* read) override;
    /// Always from the start, whatever the origin.
    HRESULT Seek(uint32_t origin, uint64_t offset) override;
    HRESULT GetSize(uint64_t* bytes) override;
    uint32_t GetBlockSize() override { return m_blockSize; }
    uint32_t GetSourceKind() override { return SOURCEKIND_OTHER; }
    uint32_t GetBlockType() override { return BLOCKTYPE_MODE1; }
    uint32_t GetSubChannelType() override { return SUBCHANNEL_NONE; }

private:
    bool IsReadable() const { return m_open && m_size != 0; }

    uint32_t m_blockSize = 0;
    bool m_open = false;
    uint64_t m_size = 0;
    uint64_t m_position = 0;
};

} // namespace tessaly
