#include "coclasses/disc_image_util.h"

#include "model/images/multi_file_source.h"

namespace tessaly {
namespace {

template <class Action>
HRESULT WithImage(const char* path, const Action& action) {
    return Guard([&] {
        CPriMultiFileSource image;
        RETURN_IF_FAILED(image.Open(IMAGEMODE_AS_IS, path));
        return action(image);
    });
}

} // namespace

HRESULT CDiscImageUtil::GetFileCount(const char* path, uint32_t* count) {
    if (!path)
        return Fail(E_INVALIDARG);
    return Guard([&] {
        if (count)
            CPriMultiFileSource::CheckFileSet(path, count);
        return S_OK;
    });
}

HRESULT CDiscImageUtil::GetTotalSize(const char* path, uint64_t* bytes) {
    if (!path)
        return Fail(E_INVALIDARG);
    return bytes ? WithImage(path, [&](CPriMultiFileSource& image) { return image.GetSize(bytes); }) : S_OK;
}

HRESULT CDiscImageUtil::CopyImage(const char* path, const char* newPath) {
    if (!path || !newPath)
        return Fail(E_INVALIDARG);
    return WithImage(path, [&](CPriMultiFileSource& image) { return image.CopyFileSet(newPath); });
}

HRESULT CDiscImageUtil::MoveImage(const char* path, const char* newPath) {
    if (!path || !newPath)
        return Fail(E_INVALIDARG);
    return WithImage(path, [&](CPriMultiFileSource& image) { return image.MoveFileSet(newPath); });
}

HRESULT CDiscImageUtil::DeleteImage(const char* path) {
    return Guard([&] { return CPriMultiFileSource::DeleteFileSet(path); });
}

} // namespace tessaly
