#include "coclasses/authoring/photo_set.h"

#include "coclasses/authoring/bmp.h"
#include "runtime/component_loader.h"
#include "runtime/files.h"
#include "runtime/text.h"
#include "runtime/win32_file.h"

namespace tessaly {

HRESULT CPhotoSet::AddPhoto(CPhoto photo) {
    if (!PathFits(photo.path.size()))
        return Fail(E_INVALIDARG);
    photo.countA = std::max(photo.countA, 1);
    photo.countB = std::max(photo.countB, 1);
    m_photos.push_back(std::move(photo));
    return S_OK;
}

HRESULT CPhotoSet::QueryInterface(REFIID iid, void** object) {
    SetOptional(object, nullptr);
    return HandCounted::QueryInterface(iid, object);
}

HRESULT CPhotoSet::GetCount(uint32_t* count) {
    SetOptional(count, m_photos.size());
    return S_OK;
}

HRESULT CPhotoSet::GetPhotoFlags(uint32_t index, uint8_t* flag, uint8_t* second, uint8_t* third) {
    RETURN_IF_FAILED(CheckIndex(index));
    SetOptional(flag, m_photos[index].value1);
    SetOptional(second, 1);
    SetOptional(third, 1);
    return S_OK;
}

HRESULT CPhotoSet::GetPhotoInfo(uint32_t index, uint32_t* value2, uint32_t* value3, uint32_t* value1) {
    RETURN_IF_FAILED(CheckIndex(index));
    SetOptional(value2, m_photos[index].value2);
    SetOptional(value3, m_photos[index].value3);
    SetOptional(value1, m_photos[index].value1);
    return S_OK;
}

HRESULT CPhotoSet::GetImageSize(uint32_t index, int32_t* width, int32_t* height, int32_t* countA,
                                int32_t* countB) {
    RETURN_IF_FAILED(Guard([&] { return Select(index); }));
    SetOptional(width, m_picture.View().size.width);
    SetOptional(height, m_picture.View().size.height);
    SetOptional(countA, m_photos[index].countA);
    SetOptional(countB, m_photos[index].countB);
    return S_OK;
}

HRESULT CPhotoSet::GetScaledImage(uint32_t index, int32_t width, int32_t height, uint8_t* pixels) {
    return Guard([&] {
        RETURN_IF_FAILED(Select(index));
        const PictureSize size{width, height};
        if (!pixels || size.Empty())
            return Fail(E_INVALIDARG);
        ScalePicture(m_picture.View(), size, {pixels, size.TotalBytes()});
        return S_OK;
    });
}

HRESULT CPhotoSet::GetUserData(uint32_t index, uintptr_t* data) {
    RETURN_IF_FAILED(CheckIndex(index));
    SetOptional(data, 0);
    return S_OK;
}

HRESULT CPhotoSet::Select(uint32_t index) {
    RETURN_IF_FAILED(CheckIndex(index));
    if (m_decoded == index)
        return S_OK;
    m_decoded.reset();
    RETURN_IF_FAILED(LoadPhoto(m_photos[index]));
    m_decoded = index;
    return S_OK;
}

HRESULT CPhotoSet::LoadPhoto(const CPhoto& photo) {
    const std::string_view extension = std::string_view(photo.path).substr(photo.path.rfind('.') + 1);
    if (EqualsIgnoringCase(extension, "bmp"))
        return LoadBmp(photo.path);
    if (EqualsIgnoringCase(extension, "jpg") || EqualsIgnoringCase(extension, "jpeg"))
        return LoadJpeg(photo.path);
    return Fail(E_PICTURE_FORMAT);
}

HRESULT CPhotoSet::LoadBmp(const std::string& path) {
    CXWin32File file;
    if (FAILED(file.OpenRead(path)))
        return Fail(E_FILE_OPEN);
    std::array<uint8_t, kBmpHeadersSize> headers = {};
    if (FAILED(file.ReadAll(headers)))
        return Fail(E_PICTURE_READ);
    const BmpLayout layout = DecodeBmpHeaders(headers, file.Size());
    if (layout.status != BmpStatus::Usable)
        return Fail(layout.status == BmpStatus::Unsupported ? E_PICTURE_FORMAT : E_PICTURE_READ);
    if (FAILED(file.Seek(layout.dataOffset)) || FAILED(file.ReadAll(m_picture.Prepare(layout.size))))
        return Fail(E_PICTURE_READ);
    return S_OK;
}

HRESULT CPhotoSet::LoadJpeg(const std::string& path) {
    if (!m_jpegDecoder && FAILED(CreateComponent(CLSID_JpegDecoder, m_jpegDecoder)))
        return Fail(E_FAIL);
    RETURN_IF_FAILED(m_jpegDecoder->Open(path.c_str()));
    ScopeExit close([this] { m_jpegDecoder->Close(); });
    JpegInfo info = {};
    RETURN_IF_FAILED(m_jpegDecoder->GetInfo(&info));
    const PictureSize size{static_cast<int32_t>(info.width), static_cast<int32_t>(info.height)};
    if (!size.Acceptable())
        return Fail(E_PICTURE_FORMAT);
    RETURN_IF_FAILED(m_jpegDecoder->Decode(m_picture.Prepare(size).data()));
    close.Dismiss();
    return Record(m_jpegDecoder->Close());
}

} // namespace tessaly
