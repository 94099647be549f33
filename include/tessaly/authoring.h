#pragma once

// The authoring interfaces of CLSID_OVXBurnCom. COM counting. Sibling components build the discs'
// structures, and the host's device object records them (`IQVDeviceControl`).
//
// Temporary files have fixed names, so two jobs must not use one work folder at the same time. A
// folder too long for those names is E_INVALIDARG. `progress` is required; `text` is optional, and
// goes to the component that makes the image.

#include "tessaly/device.h"
#include "tessaly/flags.h"
#include "tessaly/menu_settings.h"
#include "tessaly/progress.h"
#include "tessaly/session.h"

inline constexpr uint32_t AUTHOR_KIND_DVD = 0;
inline constexpr uint32_t AUTHOR_KIND_RESERVED = 1; ///< E_NOTIMPL
inline constexpr uint32_t AUTHOR_KIND_VCD = 3;
inline constexpr uint32_t AUTHOR_KIND_SVCD = 4;

// Where the items' pictures come from. Any other value gives them none.
inline constexpr uint32_t PICTUREMODE_FILES = 0;      ///< each item's `picturePath`
inline constexpr uint32_t PICTUREMODE_MENU_PAGES = 1; ///< a list of all items, with this one highlighted
inline constexpr uint32_t PICTUREMODE_BACKGROUND = 2; ///< one plain page for all

/// The most titles of a disc, and the most items of a title.
inline constexpr int32_t AUTHOR_MAX_COUNT = 99;

struct AuthoringItem {
    /// Empty for a generated caption.
    char name[257];
    /// A 24-bit BMP or a JPEG file.
    char picturePath[260];
    uint32_t pictureValue;
    uint8_t reserved[32];
};
static_assert(sizeof(AuthoringItem) == 556 && offsetof(AuthoringItem, picturePath) == 257 &&
              offsetof(AuthoringItem, pictureValue) == 520);

struct AuthoringTitle {
    int32_t itemCount;
    const AuthoringItem* items;
    /// Optional; handed to the authoring component in place of the name.
    void* hostObject;
    char name[260];
    /// What `IKdvdPhotoSet::GetImageSize` reports for pictures from files; 0 stands for 1.
    uint8_t countA;
    uint8_t countB;
    uint8_t reserved[34];
};
static_assert(sizeof(AuthoringTitle) == 320 && offsetof(AuthoringTitle, items) == 8 &&
              offsetof(AuthoringTitle, name) == 24 && offsetof(AuthoringTitle, countA) == 284);

struct AuthoringParams {
    int32_t titleCount;
    const AuthoringTitle* titles;
    MenuSettings menu;
    /// These two and an item's `pictureValue` are what `IKdvdPhotoSet::GetPhotoInfo` reports.
    uint32_t pictureValueA;
    uint32_t pictureValueB;
    uint32_t discKind;
    uint32_t pictureMode;
    /// The DVD-Video builder gets its opposite.
    uint8_t builderOption;
    /// For PICTUREMODE_BACKGROUND, in the form of `MenuSettings::backgroundColor`.
    uint32_t backgroundColor;
    uint8_t videoStandard;
    /// When 0, a job that generates pictures sets `menu.pageNumberStyle` to null.
    uint8_t hasPageNumberStyle;
};
static_assert(sizeof(AuthoringParams) == 280 && offsetof(AuthoringParams, menu) == 16 &&
              offsetof(AuthoringParams, pictureValueA) == 248 && offsetof(AuthoringParams, discKind) == 256 &&
              offsetof(AuthoringParams, builderOption) == 264 &&
              offsetof(AuthoringParams, backgroundColor) == 268 &&
              offsetof(AuthoringParams, hasPageNumberStyle) == 273);

TESSALY_INTERFACE(XOVIBurnFactoryEx, "{D2799642-C0D3-467D-855F-5D7CFF99DCCB}")
/// DVD-Audio. Each track of `job` is one item.
struct XOVIBurnFactoryEx : IUnknown {
    /// A test write when either `burnFlags` or the agent asks for one.
    virtual HRESULT BurnDVDAudio(IQVTrackMgr* job, IQVDeviceBase* agent, const char* text,
                                 const char* workFolder, uint32_t burnFlags, uint32_t value,
                                 IKdvdProgress* progress) = 0;
    virtual HRESULT CreateDVDAudioImage(IQVTrackMgr* job, const char* imagePath, const char* text,
                                        const char* workFolder, uint32_t burnFlags, uint32_t value,
                                        IKdvdProgress* progress) = 0;
    /// Leaves VIDEO_TS and AUDIO_TS in `folder`.
    virtual HRESULT AuthorDVDAudio(IQVTrackMgr* job, const char* folder, const void* unused,
                                   uint32_t burnFlags, uint32_t value, IKdvdProgress* progress) = 0;
};

TESSALY_INTERFACE(XOVIBurnFactoryEx2, "{B2E5D784-0AC9-4259-B184-DC547828EA73}")
/// DVD-Video, VCD and SVCD. The pictures that `CreateAuthoredImage` generates for a VCD or SVCD
/// ("~adt0000.bmp" and so on) stay in the work folder until this object's next DVD-Video job; a burn
/// removes its own.
struct XOVIBurnFactoryEx2 : IUnknown {
    /// A test write when either `burnFlags` or the agent asks for one.
    virtual HRESULT BurnAuthoredDisc(AuthoringParams* params, IQVDeviceBase* agent, const char* text,
                                     const char* workFolder, uint32_t burnFlags, uint32_t value,
                                     IKdvdProgress* progress) = 0;
    /// `burnFlags` and `value` go to the VCD or SVCD builder.
    virtual HRESULT CreateAuthoredImage(AuthoringParams* params, const char* imagePath, const char* text,
                                        const char* workFolder, uint32_t burnFlags, uint32_t value,
                                        IKdvdProgress* progress) = 0;
    /// Leaves VIDEO_TS and AUDIO_TS in `folder`.
    virtual HRESULT AuthorDVDVideo(AuthoringParams* params, const char* folder, const char* workFolder,
                                   uint32_t burnFlags, uint32_t value, IKdvdProgress* progress) = 0;
};
