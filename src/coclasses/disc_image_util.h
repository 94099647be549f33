#pragma once

#include "runtime/com/co_class.h"
#include "tessaly/image_util.h"

namespace tessaly {

/// The host's way to count, size, copy, move and delete the files of an image.
class CDiscImageUtil final : public CoClass<IXDiscImageUtil> {
public:
    HRESULT GetFileCount(const char* path, uint32_t* count) override;
    HRESULT GetTotalSize(const char* path, uint64_t* bytes) override;
    HRESULT CopyImage(const char* path, const char* newPath) override;
    HRESULT MoveImage(const char* path, const char* newPath) override;
    HRESULT DeleteImage(const char* path) override;
};

} // namespace tessaly
