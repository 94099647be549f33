#pragma once

// The DVD engine, vobsmith.dll (CLSID_DvdEngine). COM counting.

#include "tessaly/progress.h"

TESSALY_INTERFACE(IUdfImageBuilder, "{49D5E07B-4769-48B4-A588-2A87903ED9AD}")
/// Masters a VIDEO_TS folder to an image. The methods are called once each, in this order.
struct IUdfImageBuilder : IUnknown {
    virtual HRESULT Initialize() = 0;
    virtual HRESULT SetSourceFolder(const char* videoTsFolder) = 0;
    /// Leaves the image at `imagePath`. `flags` are the host's; `progress` is optional.
    virtual HRESULT BuildImage(uint32_t flags, uint32_t reserved, const char* imagePath,
                               const char* extraPath, IKdvdProgress* progress) = 0;
};
