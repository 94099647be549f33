#pragma once

#include "support/test_data.h"
#include "tessaly/data_source.h"
#include "tessaly/host/com_object.h"

#include <chrono>

namespace tessaly::test {

/// A host's own data source, which can break. It lives on the stack and must outlive its track.
class MemorySource : public host::ComObject<IQVDataSource> {
public:
    explicit MemorySource(Bytes bytes, uint32_t type = BLOCKTYPE_MODE1, uint32_t size = 2048)
        : content(std::move(bytes)), blockType(type), blockSize(size) {}

    /// Sources are hand-counted, so this adds no reference.
    HRESULT QueryInterface(REFIID iid, void** object) override;
    HRESULT Open() override;
    HRESULT Close() override;
    HRESULT Read(uint8_t* buffer, uint32_t count, uint32_t* read) override;
    HRESULT Seek(uint32_t origin, uint64_t offset) override;
    HRESULT GetSize(uint64_t* bytes) override;
    uint32_t GetBlockSize() override { return blockSize; }
    uint32_t GetSourceKind() override { return SOURCEKIND_OTHER; }
    uint32_t GetBlockType() override { return blockType; }
    uint32_t GetSubChannelType() override { return subChannelType; }

    Bytes content;
    uint32_t blockType;
    uint32_t blockSize;
    uint32_t subChannelType = SUBCHANNEL_NONE;
    /// From this byte on, a read delivers nothing and gives `resultAtBreak`.
    uint64_t breaksAt = UINT64_MAX;
    HRESULT resultAtBreak = S_OK;
    /// How long every read takes, as on a slow network share.
    std::chrono::milliseconds readTime{0};
    uint64_t bytesRead = 0;
    bool open = false;

private:
    uint64_t m_position = 0;
};

} // namespace tessaly::test
