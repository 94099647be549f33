#pragma once

#include "runtime/com/hand_counted.h"
#include "tessaly/track.h"

namespace tessaly {

/// Serves a session's or a track's blocks to the read-ahead reader, 32 at a time.
class CProxyBlockDataSource final : public HandCounted<IXDVDBlockBuffer> {
public:
    /// The source is not held. It must be open and deliver blocks of 2048 bytes.
    HRESULT Attach(IQVReadBlock& source);

    HRESULT GetFirstBuffer(uint32_t, uint8_t**, uint32_t*, uint32_t*) override { return E_NOTIMPL; }
    HRESULT GetBufferAt(uint32_t, uint8_t**, uint32_t*) override { return E_NOTIMPL; }
    HRESULT ReadFirst(uint32_t first, uint8_t* buffer, uint32_t* bytesPerRead, uint32_t* read) override;
    HRESULT ReadAt(uint32_t block, uint8_t* buffer, uint32_t* read) override;

private:
    HRESULT Read(uint32_t mostBlocks, uint8_t* buffer, uint32_t* read);

    IQVReadBlock* m_source = nullptr;
    uint32_t m_position = 0;
    uint32_t m_blockCount = 0;
};

} // namespace tessaly
