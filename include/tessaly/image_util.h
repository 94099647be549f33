#pragma once

// The interface of CLSID_DiscImageUtil. COM counting.

#include "tessaly/interface.h"

TESSALY_INTERFACE(IXDiscImageUtil, "{F8D7C6FD-AC0F-4471-B7E1-D669F75443FB}")
/// File operations on an image as a whole: its base file, the parts "<path>.001" and so on, their
/// description "<path>.000" and the segment file "<path>.adp". Paths name the base file; a null one is
/// E_INVALIDARG. A description that names anything but plain files beside it is E_FILE_OPEN.
struct IXDiscImageUtil : IUnknown {
    /// The parts that the description claims, complete or not; 1 for a plain file, 0 for none.
    virtual HRESULT GetFileCount(const char* path, uint32_t* count) = 0;
    /// These three give E_FILE_OPEN for an image that is incomplete or empty.
    virtual HRESULT GetTotalSize(const char* path, uint64_t* bytes) = 0;
    /// Replaces what is at `newPath`, unless that is a folder or a part of this image (E_INVALIDARG).
    virtual HRESULT CopyImage(const char* path, const char* newPath) = 0;
    virtual HRESULT MoveImage(const char* path, const char* newPath) = 0;
    /// Files that are missing already are no failure.
    virtual HRESULT DeleteImage(const char* path) = 0;
};
