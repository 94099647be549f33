#pragma once

#include "dlt/dlt_output.h"

namespace tessaly {

/// Makes IMAGE.DAT, block by block, from the current layer of a job's image. Tape, folder and
/// verification all take their bytes from here.
class LayerReader {
public:
    LayerReader(CXDltOutput& output, IQVDataSource& image, uint32_t sectorsPerBlock);

    /// E_FAIL for a layer without sectors, E_FILE_READ for an image that has lost some.
    HRESULT Start();
    bool AtEnd() const { return m_done == m_layer.count; }
    HRESULT ReadNext();

    /// The sectors of the last read, with their prefixes if the job has them.
    ConstByteSpan Sectors() const { return Block().first(m_sectors * m_output.Job().bytesPerSector); }
    /// The same, filled with zeros to the length of a whole block.
    ConstByteSpan Block() const { return m_block; }

    uint32_t SectorsInBlock() const { return m_sectors; }
    uint32_t SectorsRead() const { return m_done; }
    uint32_t BlocksRead() const { return BlocksOf(m_done); }
    uint32_t BlockCount() const { return BlocksOf(m_layer.count); }

private:
    uint32_t BlocksOf(uint32_t sectors) const {
        return static_cast<uint32_t>(DivideRoundingUp(sectors, m_sectorsPerBlock));
    }

    CXDltOutput& m_output;
    IQVDataSource& m_image;
    const SectorRange m_layer;
    const uint32_t m_sectorsPerBlock;
    uint32_t m_done = 0;
    uint32_t m_sectors = 0;
    std::vector<uint8_t> m_block;
    /// Takes the sectors first when they get prefixes.
    std::vector<uint8_t> m_plain;
};

} // namespace tessaly
