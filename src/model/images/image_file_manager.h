#pragma once

#include "model/discs/disc_manager_base.h"

namespace tessaly {

/// An .IXB, .IXA or .ISO image, one file or a set of parts, as the source of a copy.
class CXDiscImageFileManager final : public CXDiscManagerBase {
public:
    CXDiscImageFileManager();
    ~CXDiscImageFileManager() override;

    /// After a failure the manager has no tracks. The image is not kept open.
    HRESULT ParseDiscContent(const char* path);

    HRESULT CreateRangeSource(Ref<IQVDataSource>&, uint32_t*, int32_t, int32_t) override {
        return Fail(E_NOTIMPL);
    }
    HRESULT CreateTrackSource(int32_t index, Ref<IQVDataSource>& source, uint32_t* bytesPerRead) override;

private:
    std::vector<CXWin32File> HoldSourceFiles() const override;
    HRESULT ParseImageFile(const std::string& path);
    void ReadLayerBreak(const std::string& path);

    std::string m_imagePath;
    uint64_t m_dataOffset = 0;
    uint32_t m_blockSize = 0;
};

} // namespace tessaly
