#pragma once

#include "tessaly/data_source.h"
#include "tessaly/host/com_object.h"
#include "tessaly/image_source.h"

namespace tessaly::host {

/// An image of 2048-byte blocks as the source of a track. It is read in whole blocks.
class ImageStream final : public ComObject<IQVDataSource> {
public:
    /// E_IMAGE_INVALID for a raw image. `image` must outlive this object.
    HRESULT Attach(IKCDRDataSource& image);

    /// Sources are hand-counted, so this adds no reference.
    HRESULT QueryInterface(REFIID iid, void** object) override;
    HRESULT Open() override;
    HRESULT Close() override { return S_OK; }
    HRESULT Read(uint8_t* buffer, uint32_t count, uint32_t* read) override;
    /// From the start only.
    HRESULT Seek(uint32_t origin, uint64_t offset) override;
    HRESULT GetSize(uint64_t* bytes) override;
    uint32_t GetBlockSize() override { return kBlockSize; }
    uint32_t GetSourceKind() override { return SOURCEKIND_OTHER; }
    uint32_t GetBlockType() override { return BLOCKTYPE_MODE1; }
    uint32_t GetSubChannelType() override { return SUBCHANNEL_NONE; }

private:
    static constexpr uint32_t kBlockSize = 2048;

    IKCDRDataSource* m_image = nullptr;
    uint32_t m_blocks = 0;
    uint32_t m_next = 0;
};

} // namespace tessaly::host
