/*
 * Streams one layer of the image in blocks and applies the job's changes on the way. Start must
 * succeed before the first ReadNext, since it checks the image and seeks to the layer; after that
 * the reads are sequential. Each read replaces the bytes that Sectors and Block show.
 */
#include "dlt/layer_reader.h"

namespace tessaly {

LayerReader::LayerReader(CXDltOutput& output, IQVDataSource& image, uint32_t sectorsPerBlock)
    : m_output(output), m_image(image), m_layer(output.Job().CurrentLayer()),
      m_sectorsPerBlock(sectorsPerBlock), m_block(sectorsPerBlock * output.Job().bytesPerSector),
      m_plain(output.Job().HasPrefix() ? sectorsPerBlock * kDvdSectorSize : 0) {}

HRESULT LayerReader::Start() {
    if (m_layer.count == 0)
        return Fail(E_FAIL);
    uint64_t size = 0;
    RETURN_IF_FAILED(m_image.GetSize(&size));
    // Checked against the whole image, even when only one layer is read.
    if (size / kDvdSectorSize < m_output.Job().imageSectors)
        return Fail(E_FILE_READ);
    // Widened first, because byte offsets pass 32 bits from sector 2,097,152 on.
    return Record(m_image.Seek(SEEK_FROM_START, uint64_t{m_layer.first} * kDvdSectorSize));
}

HRESULT LayerReader::ReadNext() {
    const bool prefixed = m_output.Job().HasPrefix();
    const uint32_t first = m_layer.first + m_done;
    m_sectors = std::min(m_sectorsPerBlock, m_layer.count - m_done);
    // Otherwise the tail of a short last block would still hold bytes of the block before.
    if (m_sectors < m_sectorsPerBlock)
        std::ranges::fill(m_block, 0);

    const uint32_t wanted = m_sectors * kDvdSectorSize;
    const ByteSpan plain = ByteSpan(prefixed ? m_plain : m_block).first(wanted);
    uint32_t read = 0;
    RETURN_IF_FAILED(m_image.Read(plain.data(), wanted, &read));
    if (read != wanted)
        return Fail(E_FILE_READ);
    // Must come before MarkSectors, which copies these sectors into the output block.
    RETURN_IF_FAILED(m_output.GetFileCgms(plain, first));
    if (prefixed)
        m_output.MarkSectors(plain, m_block, first);
    m_done += m_sectors;
    return S_OK;
}

} // namespace tessaly
