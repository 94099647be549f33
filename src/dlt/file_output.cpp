/*
 * Writes a job's DDP files to disk instead of tape. The descriptor methods check state and path,
 * build the whole file in memory and save it, while OutputToFolder streams the image through one
 * LayerReader per layer. The job must be initialised first, and the current layer and the
 * scrambling counter have to be set before a layer is read.
 */
#include "dlt/dlt_output.h"

#include "dlt/layer_reader.h"
#include "model/images/multi_file_source.h"
#include "runtime/files.h"

namespace tessaly {
namespace {

// The commit runs only after a successful write; a failure of either gives E_FILE_WRITE.
HRESULT SaveFile(const char* path, ConstByteSpan bytes) {
    CXWin32File file;
    if (FAILED(file.Create(path, FILE_SHARE_READ)))
        return Fail(E_FILE_CREATE);
    return SUCCEEDED(file.Write(bytes)) && SUCCEEDED(file.Commit(E_FILE_WRITE)) ? S_OK : Fail(E_FILE_WRITE);
}

} // namespace

HRESULT CXDltOutput::CheckFileOutput(const char* heading, const char* path) const {
    m_log.Step("%s", heading);
    return Record(!m_initialised ? E_INVALID_STATE : !path ? E_INVALIDARG : S_OK);
}

HRESULT CXDltOutput::OutputDDPID(const char* path) {
    RETURN_IF_FAILED(CheckFileOutput("=== Output DDPID ===", path));
    std::vector<uint8_t> vobTable;
    if (m_job.HasVobTable())
        RETURN_IF_FAILED(BuildVobTable(vobTable));
    return SaveFile(path, BuildDdpidFile(vobTable.size()));
}

HRESULT CXDltOutput::OutputControlDat(const char* path) {
    RETURN_IF_FAILED(CheckFileOutput("=== Output Control.dat ===", path));
    std::vector<uint8_t> control;
    RETURN_IF_FAILED(BuildControlFile(control));
    return SaveFile(path, control);
}

HRESULT CXDltOutput::OutputVOBTableDat(const char* path) {
    RETURN_IF_FAILED(CheckFileOutput("=== Output VOBTable.dat ===", path));
    std::vector<uint8_t> table;
    RETURN_IF_FAILED(BuildVobTable(table));
    return SaveFile(path, table);
}

HRESULT CXDltOutput::OutputToFolder(const char* folder, IKdvdProgress* progress) {
    m_log.Dump(m_job.param);
    if (!m_initialised)
        return Fail(E_FILE_OPEN);
    if (!folder)
        return Fail(E_INVALIDARG);
    CPriMultiFileSource image;
    RETURN_IF_FAILED(image.Open(IMAGEMODE_DATA, m_imagePath));

    // Reset once for both layers, so the count towards each tenth video sector runs on from layer
    // 0 into layer 1.
    m_vobSectorCounter = 0;
    if (!m_job.IsDualLayer())
        return WriteLayerFile(image, JoinPath(folder, kImageFileName), progress);
    for (const int32_t layer : {0, 1}) {
        // LayerReader takes the current layer when it is constructed, so this must come before
        // WriteLayerFile. The value stays at 1 after the loop.
        m_job.param.currentLayer = layer;
        const std::string path = JoinPath(folder, Format("Layer%d\\%s", layer, kImageFileName));
        RETURN_IF_FAILED(WriteLayerFile(image, path, progress));
    }
    return S_OK;
}

HRESULT CXDltOutput::WriteLayerFile(IQVDataSource& image, const std::string& path, IKdvdProgress* progress) {
    LayerReader layer(*this, image, kEccBlockSectors);
    RETURN_IF_FAILED(layer.Start());
    CXWin32File file;
    if (FAILED(file.Create(path, FILE_SHARE_READ)))
        return Fail(E_FILE_CREATE);
    // In an earlier job's work folder this file takes the place of that job's image, and must not be
    // discarded with it.
    if (EqualsIgnoringCase(path, m_workImagePath))
        m_workImagePath.clear();

    // Rounded down, but at least 1 because it is a divisor. A layer of two and a half blocks gives
    // 2, and its three reads report 0, 50 and 100 percent.
    const uint32_t wholeBlocks = std::max(m_job.CurrentLayer().count / kEccBlockSectors, 1u);
    while (!layer.AtEnd()) {
        const uint32_t percent = 100 * layer.BlocksRead() / wholeBlocks;
        RETURN_IF_FAILED(layer.ReadNext());
        // Without the zero fill of a short last block, so the file ends with the layer's last
        // sector.
        if (FAILED(file.Write(layer.Sectors())))
            return Fail(E_FILE_WRITE);
        uint32_t cancel = 0;
        if (progress)
            RETURN_IF_FAILED(progress->SetProgress(percent, &cancel));
        if (cancel != 0)
            return Fail(E_ABORT);
    }
    return SUCCEEDED(file.Commit(E_FILE_WRITE)) ? S_OK : Fail(E_FILE_WRITE);
}

} // namespace tessaly
