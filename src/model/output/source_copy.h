#pragma once

// Saving a data source. Each function opens the source, writes exactly its size or fails, and closes it
// again. A null target or source is E_FILE_OPEN; a cancel through the callback is E_ABORT.

#include "tessaly/data_source.h"
#include "tessaly/progress.h"

#include <cstdio>

struct IFileWriter;

namespace tessaly {

class WriteBehind;

/// The percentages from `base` over `span`. The callback may be null.
struct ProgressRange {
    IKCDRProgress* callback = nullptr;
    int32_t base = 0;
    double span = 100.0;
};

/// Shares 100 percent among tracks by their blocks.
class ProgressShares {
public:
    ProgressShares(IKCDRProgress* callback, uint64_t totalBlocks)
        : m_callback(callback), m_scale(totalBlocks == 0 ? 1.0 : 100.0 / static_cast<double>(totalBlocks)) {}

    ProgressRange Next(uint64_t blocks);

private:
    IKCDRProgress* m_callback;
    double m_scale;
    double m_done = 0.0;
};

/// In both forms a partial last block is filled with zeros.
enum class BlockForm {
    /// What the source's block type calls for: whole sectors are reduced to their user data.
    Own,
    /// 2352 bytes: user data lie where they do in a sector, among zeros; a sub-channel is left out.
    Sector,
};

HRESULT WriteWaveFile(const char* path, uint32_t channels, IQVDataSource* source,
                      const ProgressRange& progress);
HRESULT SaveSourceToFile(const char* path, IQVDataSource* source, const ProgressRange& progress,
                         BlockForm form);

HRESULT CopySourceToFile(WriteBehind& output, IQVDataSource* source, const ProgressRange& progress,
                         BlockForm form);
HRESULT CopySourceToStream(IFileWriter* writer, IQVDataSource* source, const ProgressRange& progress,
                           BlockForm form);
/// Reads ahead on another thread where the source allows it and is no file.
HRESULT CopySourceToStreamBuffered(IFileWriter* writer, IQVDataSource* source, const ProgressRange& progress,
                                   BlockForm form);

} // namespace tessaly
