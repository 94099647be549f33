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

// What an authored folder holds.
inline constexpr uint32_t MASTERCONTENT_VIDEO = 0;
inline constexpr uint32_t MASTERCONTENT_AUDIO = 1;

// The flags of `IDvdMastering2::BuildImage`.
inline constexpr uint32_t MASTERING_IMAGE = 0x8000000;
inline constexpr uint32_t MASTERING_FOR_BURN = 0x1; ///< the image is burned at once, and not kept

TESSALY_INTERFACE(IDvdMastering, "{1486CF56-141B-454B-84B2-642879C6D7D1}")
struct IDvdMastering : IUnknown {
    /// `folder` holds VIDEO_TS and AUDIO_TS. Called between the two methods of `IDvdMastering2`.
    virtual HRESULT SetSourceFolder(const char* folder, uint32_t contentKind) = 0;
};

TESSALY_INTERFACE(IDvdMastering2, "{DBD57BF4-7CCD-4411-983B-A699EAD94C67}")
struct IDvdMastering2 : IUnknown {
    virtual HRESULT Initialize() = 0;
    virtual HRESULT Reserved2() = 0;
    virtual HRESULT Reserved3() = 0;
    virtual HRESULT Reserved4() = 0;
    virtual HRESULT BuildImage(uint32_t flags, uint32_t reserved, const char* imagePath, const char* text,
                               IKdvdProgress* progress) = 0;
};
