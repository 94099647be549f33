#pragma once

// The interfaces of CLSID_OVXDLTOutput, which writes a DVD image as a DDP master. COM counting. An
// object holds one job and serves one call at a time.

#include "tessaly/ddp_param.h"
#include "tessaly/progress.h"
#include "tessaly/tape.h"

TESSALY_INTERFACE(IQVDLT_Output, "{992868B7-39FC-4B4D-A148-9D5CD266CAEC}")
struct IQVDLT_Output : IUnknown {
    /// Sets the job up from a DVD-Video or DVD-Audio image, which may be a split set.
    virtual HRESULT Init(const char* imagePath, const DDPPARAM* param) = 0;
    /// Sets the job up from a VIDEO_TS folder. `OutputToDLT` builds the image, as IMAGE.Dat in
    /// `workFolder`, and passes `flags` to the image builder; until then no file can be written.
    virtual HRESULT InitEx2(uint32_t flags, const char* videoTsFolder, uintptr_t ignored,
                            const char* workFolder, const DDPPARAM* param) = 0;
    /// Writes the job's current layer over the whole tape, and leaves the drive closed. `progress` is
    /// optional. `flags` may hold BURNPARAM_DLT_VERIFYAFTERWRITE and BURNPARAM_REWINDAFTERWRITE.
    virtual HRESULT OutputToDLT(IQVDevice_SeqAccess* tape, IKdvdProgress* progress, uint32_t flags,
                                uintptr_t ignored) = 0;
    /// These three write one file of the current layer's master.
    virtual HRESULT OutputDDPID(const char* path) = 0;
    virtual HRESULT OutputControlDat(const char* path, uintptr_t ignored1, uintptr_t ignored2) = 0;
    virtual HRESULT OutputVOBTableDat(const char* path) = 0;
};

TESSALY_INTERFACE(IQVDLT_Output2, "{E01CE628-3DBE-4AC2-A816-6F7BCE401A2A}")
struct IQVDLT_Output2 : IUnknown {
    /// Writes IMAGE.DAT into `folder`; for a dual-layer job, into its subfolders Layer0 and Layer1,
    /// which must exist. The last layer written becomes the job's current layer.
    virtual HRESULT OutputToFolder(const char* folder, IKdvdProgress* progress, uintptr_t ignored1,
                                   uintptr_t ignored2) = 0;
};
