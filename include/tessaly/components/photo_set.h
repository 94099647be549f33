#pragma once

#include "tessaly/interface.h"

TESSALY_INTERFACE(IKdvdPhotoSet, "{9B3E9267-71DC-11D4-A6F3-0004AC584CC3}")
/// The pictures of a title, as Tessaly hands them to an authoring component. Hand-counted. Only the
/// latest picture stays decoded. An index out of range is E_FAIL; outputs but `pixels` are optional.
struct IKdvdPhotoSet : IUnknown {
    virtual HRESULT GetCount(uint32_t* count) = 0;
    /// The low byte of value 1, then 1 and 1.
    virtual HRESULT GetPhotoFlags(uint32_t index, uint8_t* flag, uint8_t* second, uint8_t* third) = 0;
    /// Value 1 is the item's `pictureValue`; 2 and 3 are the job's `pictureValueB` and `pictureValueA`.
    virtual HRESULT GetPhotoInfo(uint32_t index, uint32_t* value2, uint32_t* value3, uint32_t* value1) = 0;
    virtual HRESULT GetImageSize(uint32_t index, int32_t* width, int32_t* height, int32_t* countA,
                                 int32_t* countB) = 0;
    /// Fills `height` rows of 24-bit pixels, each padded to 4 bytes, in the file's row and byte order.
    virtual HRESULT GetScaledImage(uint32_t index, int32_t width, int32_t height, uint8_t* pixels) = 0;
    /// Always 0.
    virtual HRESULT GetUserData(uint32_t index, uintptr_t* data) = 0;
};
