#pragma once

// The video authoring component, drivelane.dll. The project and the builders follow COM. Titles, menus,
// the disc and the result belong to their project: neither it nor a query on them adds a reference.

#include "tessaly/components/photo_set.h"
#include "tessaly/progress.h"

/// What a project hands to a builder. Opaque.
struct DiscLayerResult;

/// All zeros. It stays valid as long as the project.
struct DiscLayerRecord {
    uint8_t bytes[272];
};

TESSALY_INTERFACE(IDiscLayerTitleSource, "{1DD9DF6F-8F64-4FD5-8185-1EAA68129DA3}")
/// Offered by a menu.
struct IDiscLayerTitleSource : IUnknown {
    /// Takes `AuthoringTitle::hostObject`; Tessaly passes 0 for every reserved value in this header.
    virtual HRESULT SetSource(void* hostObject, uintptr_t reserved1, uintptr_t reserved2, uintptr_t reserved3,
                              uintptr_t reserved4) = 0;
};

struct IDiscLayerMenu : IUnknown {
    /// For a title without a host object.
    virtual HRESULT SetName(const char* titleName) = 0;
    /// Called first, with 0.
    virtual HRESULT SetOption2(uintptr_t value) = 0;
};

struct IDiscLayerTitle : IUnknown {
    virtual HRESULT Reserved1() = 0;
    virtual HRESULT Reserved2() = 0;
    virtual HRESULT Reserved3() = 0;
    virtual HRESULT Reserved4() = 0;
    virtual HRESULT Reserved5() = 0;
    /// For a title that has no menu and takes no host object.
    virtual HRESULT SetName(const char* name, uintptr_t reserved1, uintptr_t reserved2) = 0;
    virtual HRESULT Reserved7() = 0;
    virtual HRESULT Reserved8() = 0;
    virtual HRESULT Reserved9() = 0;
    virtual HRESULT Reserved10() = 0;
    virtual HRESULT Reserved11() = 0;
    virtual HRESULT Reserved12() = 0;
    virtual HRESULT Reserved13() = 0;
    virtual HRESULT Reserved14() = 0;
    virtual HRESULT Reserved15() = 0;
    virtual HRESULT Reserved16() = 0;
    virtual HRESULT Reserved17() = 0;
    virtual HRESULT Reserved18() = 0;
    /// Takes `AuthoringParams::videoStandard`, last of a title's calls.
    virtual HRESULT SetVideoStandard(uint8_t standard) = 0;
    virtual HRESULT Reserved20() = 0;
    virtual HRESULT Reserved21() = 0;
    /// The title keeps a reference.
    virtual HRESULT SetPhotoSet(IKdvdPhotoSet* photos, uintptr_t reserved1, uintptr_t reserved2,
                                uintptr_t reserved3) = 0;
};

TESSALY_INTERFACE(IDiscLayerTitle2, "{95A315C1-0D14-411A-BB09-192AA78A4DAD}")
/// A title may offer this.
struct IDiscLayerTitle2 : IUnknown {
    /// Takes `AuthoringTitle::hostObject` when the title has no menu.
    virtual HRESULT SetSource(void* hostObject) = 0;
};

struct IDiscLayerTitleLanguage {
    /// Two letters of ISO 639, the first in the high byte.
    virtual HRESULT SetLanguage(uint16_t code) = 0;
};

struct IDiscLayerTitleMenus {
    /// Gives null when the title has no menu.
    virtual HRESULT GetMenu(IDiscLayerMenu** menu, uintptr_t reserved1, uintptr_t reserved2) = 0;
};

/// A title starts with the pointers to these three tables, in this order.
struct DiscLayerTitle : IDiscLayerTitle, IDiscLayerTitleLanguage, IDiscLayerTitleMenus {};
static_assert(sizeof(DiscLayerTitle) == 3 * sizeof(void*));

struct IDiscLayerDisc : IUnknown {
    virtual HRESULT Reserved1() = 0;
    virtual HRESULT Reserved2() = 0;
    virtual HRESULT Reserved3() = 0;
    virtual HRESULT Reserved4() = 0;
    virtual HRESULT Reserved5() = 0;
    virtual HRESULT Reserved6() = 0;
    virtual HRESULT Reserved7() = 0;
    virtual HRESULT Reserved8() = 0;
    virtual HRESULT Reserved9() = 0;
    virtual HRESULT Reserved10() = 0;
    virtual HRESULT Reserved11() = 0;
    virtual HRESULT Reserved12() = 0;
    virtual HRESULT Reserved13() = 0;
    virtual HRESULT Reserved14() = 0;
    virtual HRESULT Reserved15() = 0;
    virtual HRESULT Reserved16() = 0;
    virtual HRESULT Reserved17() = 0;
    virtual HRESULT Reserved18() = 0;
    virtual HRESULT Reserved19() = 0;
    /// For a VCD or SVCD; `value` is 1.
    virtual HRESULT SetDiscRecord(DiscLayerRecord* record, uintptr_t reserved1, uintptr_t reserved2,
                                  uint16_t value, uintptr_t reserved3) = 0;
};

TESSALY_INTERFACE(IDiscLayerProject, "{74CDDEBD-E4C5-4534-8818-D3B72CD87569}")
/// CLSID_VideoAuthoring1.
struct IDiscLayerProject : IUnknown {
    virtual HRESULT Reserved1() = 0;
    virtual HRESULT Reserved2() = 0;
    virtual HRESULT Reserved3() = 0;
    virtual HRESULT Reserved4() = 0;
    virtual HRESULT Reserved5() = 0;
    virtual HRESULT Reserved6() = 0;
    /// Called once the project is filled, also after a failure. Tessaly ignores how it ends.
    virtual HRESULT GetResult(DiscLayerResult** result) = 0;
    virtual HRESULT Reserved8() = 0;
    virtual HRESULT Reserved9() = 0;
    virtual HRESULT Reserved10() = 0;
    /// Asked for a VCD or SVCD, after the titles.
    virtual HRESULT GetDisc(IDiscLayerDisc** disc, uintptr_t reserved) = 0;
    virtual HRESULT Reserved12() = 0;
    virtual HRESULT Reserved13() = 0;
    virtual HRESULT Reserved14() = 0;
    virtual HRESULT Reserved15() = 0;
    virtual HRESULT Reserved16() = 0;
    virtual HRESULT Reserved17() = 0;
    virtual HRESULT Reserved18() = 0;
    virtual HRESULT Reserved19() = 0;
    virtual HRESULT Reserved20() = 0;
    virtual HRESULT Reserved21() = 0;
    virtual HRESULT Reserved22() = 0;
    virtual HRESULT Reserved23() = 0;
    virtual HRESULT Reserved24() = 0;
    virtual HRESULT Reserved25() = 0;
    virtual HRESULT Reserved26() = 0;
    virtual HRESULT Reserved27() = 0;
    virtual HRESULT Reserved28() = 0;
    virtual HRESULT Reserved29() = 0;
    virtual HRESULT Reserved30() = 0;
    virtual HRESULT Reserved31() = 0;
    virtual HRESULT Reserved32() = 0;
    virtual HRESULT Reserved33() = 0;
    virtual HRESULT Reserved34() = 0;
    /// Appends an empty title.
    virtual HRESULT AddTitle(DiscLayerTitle** title, uintptr_t reserved) = 0;
};

TESSALY_INTERFACE(IDvdVideoBuilder, "{419B092C-B966-492C-8F4A-5149178273D8}")
/// CLSID_VideoAuthoring2.
struct IDvdVideoBuilder : IUnknown {
    virtual HRESULT Reserved1() = 0;
    /// Fills the VIDEO_TS of `folder`. `project` is null if it gave no result.
    virtual HRESULT Build(DiscLayerResult* project, ICallBack* progress, uintptr_t reserved1,
                          const char* folder, uint32_t option, uintptr_t reserved2, uintptr_t reserved3) = 0;
};

TESSALY_INTERFACE(IVcdImageBuilder, "{41AB6389-8DC4-46C0-9E32-B09E9C5C0A6C}")
/// CLSID_VideoAuthoring3 for a VCD, CLSID_VideoAuthoring4 for an SVCD.
struct IVcdImageBuilder : IUnknown {
    /// Writes an .IXA image. `project` is null if it gave no result; `text` may be.
    virtual HRESULT Build(DiscLayerResult* project, ICallBack* progress, uintptr_t reserved1,
                          const char* text, const char* imagePath, uintptr_t reserved2, uint32_t burnFlags,
                          uint32_t value, uintptr_t reserved3) = 0;
};
