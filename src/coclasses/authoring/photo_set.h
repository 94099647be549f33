#pragma once

#include "coclasses/authoring/picture.h"
#include "runtime/com/hand_counted.h"
#include "tessaly/components/jpeg_decoder.h"
#include "tessaly/components/photo_set.h"

#include <optional>

namespace tessaly {

struct CPhoto {
    std::string path;
    uint32_t value1 = 0;
    uint32_t value2 = 0;
    uint32_t value3 = 0;
    int32_t countA = 1;
    int32_t countB = 1;
};

/// A title's pictures, decoded on demand: BMP files here, JPEG files by the decoder component.
class CPhotoSet final : public HandCounted<IKdvdPhotoSet> {
public:
    /// Does not open the file. Counts below 1 become 1. E_INVALIDARG for a path that does not fit.
    HRESULT AddPhoto(CPhoto photo);

    HRESULT QueryInterface(REFIID iid, void** object) override;
    HRESULT GetCount(uint32_t* count) override;
    HRESULT GetPhotoFlags(uint32_t index, uint8_t* flag, uint8_t* second, uint8_t* third) override;
    HRESULT GetPhotoInfo(uint32_t index, uint32_t* value2, uint32_t* value3, uint32_t* value1) override;
    HRESULT GetImageSize(uint32_t index, int32_t* width, int32_t* height, int32_t* countA,
                         int32_t* countB) override;
    HRESULT GetScaledImage(uint32_t index, int32_t width, int32_t height, uint8_t* pixels) override;
    HRESULT GetUserData(uint32_t index, uintptr_t* data) override;

private:
    HRESULT CheckIndex(uint32_t index) const { return index < m_photos.size() ? S_OK : E_FAIL; }
    /// Makes that picture the decoded one.
    HRESULT Select(uint32_t index);
    HRESULT LoadPhoto(const CPhoto& photo);
    HRESULT LoadBmp(const std::string& path);
    HRESULT LoadJpeg(const std::string& path);

    std::vector<CPhoto> m_photos;
    Picture m_picture;
    std::optional<uint32_t> m_decoded;
    ComPtr<IJpegDecoder> m_jpegDecoder;
};

} // namespace tessaly
