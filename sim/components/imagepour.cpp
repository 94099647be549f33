// The image burner. It holds the whole image in memory.

#include "sim/components/files.h"
#include "sim/components/stand_in.h"
#include "tessaly/components/image_burner.h"

namespace tessaly::sim {
namespace {

// Set the block size first, then open the image, since the number of blocks is worked out on
// opening. Reading then moves `m_next` forward until Rewind().
class ImageBurner final : public StandIn<IImageBurner, IKCDRDataSource> {
public:
    HRESULT Reserved1() override { return E_NOTIMPL; }

    HRESULT SetBlockSize(uint32_t bytes) override {
        REPORT_CALL("SetBlockSize(%u)", bytes);
        m_blockSize = bytes;
        return S_OK;
    }

    HRESULT OpenImage(uint32_t mode, const char* path) override {
        REPORT_CALL("OpenImage(%u, %s)", mode, path);
        if (m_blockSize == 0)
            return E_INVALID_STATE;
        m_image = LoadBytes(path);
        // A last partial block is dropped: 5000 bytes in blocks of 2048 make 2. A file that can't
        // be read and one shorter than a block both come to 0 blocks and E_FILE_OPEN.
        m_blocks = static_cast<uint32_t>(m_image.size() / m_blockSize);
        return m_blocks != 0 ? S_OK : E_FILE_OPEN;
    }

    HRESULT Rewind() override {
        REPORT_CALL("Rewind()");
        m_next = 0;
        return S_OK;
    }

    HRESULT GetBlockCount(uint32_t* blocks) override {
        REPORT_CALL("GetBlockCount()");
        return Answer(blocks, m_blocks);
    }

    HRESULT GetDataType(uint32_t* mode) override {
        REPORT_CALL("GetDataType()");
        return Answer(mode, IMAGEMODE_DATA);
    }

    HRESULT ReadHeaderSector(uint8_t*, uint32_t, uint32_t*) override { return E_NOTIMPL; }

    HRESULT ReadBlocks(uint32_t count, uint8_t* buffer, uint32_t* read, uint32_t* position) override {
        REPORT_CALL("ReadBlocks(%u)", count);
        // Near the end fewer blocks are given: with 8 of 10 read, a request for 4 yields 2. At the
        // end the call succeeds with 0 bytes read.
        const uint32_t blocks = std::min(count, m_blocks - m_next);
        // The offset is computed as size_t, so that it doesn't wrap at 4 GB in a 64-bit build.
        std::copy_n(m_image.data() + size_t{m_next} * m_blockSize, blocks * m_blockSize, buffer);
        m_next += blocks;
        // `read` is in bytes, but `position` is in blocks.
        Answer(read, blocks * m_blockSize);
        return Answer(position, m_next);
    }

private:
    // Callers may pass null for an answer they don't need.
    static HRESULT Answer(uint32_t* output, uint32_t value) {
        if (output)
            *output = value;
        return S_OK;
    }

    Bytes m_image;
    uint32_t m_blockSize = 0;
    uint32_t m_blocks = 0;
    uint32_t m_next = 0;
};

} // namespace

std::span<const StandInClass> StandInClasses() {
    static const StandInClass classes[] = {{CLSID_ImageBurner, CreateStandIn<ImageBurner>}};
    return classes;
}

} // namespace tessaly::sim
