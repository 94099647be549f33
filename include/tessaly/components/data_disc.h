#pragma once

// The data-disc builder, fstacker.dll, which records files and folders as a new volume. COM counting.

#include "tessaly/device.h"

// The modes of `IDataDiscBuilder::Burn`.
inline constexpr uint32_t DATADISC_ON_THE_FLY = 0x00000001;
inline constexpr uint32_t DATADISC_THROUGH_FILE = 0x10000000;

TESSALY_INTERFACE(IDataDiscProject, "{2D84E6B0-95C1-4F3A-B7E2-6A03D51C8F49}")
/// The items at the root of the new volume. Tessaly passes 0 for the reserved values.
struct IDataDiscProject : IUnknown {
    virtual HRESULT GetItemCount(int32_t* count) = 0;
    virtual HRESULT RemoveItem(int32_t index) = 0;
    virtual HRESULT AddFile(const char* path, const char* name, uint32_t reserved1, uint32_t reserved2,
                            uint32_t reserved3) = 0;
    virtual HRESULT AddFolder(const char* path, const char* name, uint32_t reserved1, BOOL withContent,
                              uint32_t reserved2, uint32_t reserved3, uint32_t reserved4) = 0;
};

TESSALY_INTERFACE(IDataDiscBuilder, "{78F1B2C9-0D64-4E85-93AB-E4C2075D16F8}")
struct IDataDiscBuilder : IUnknown {
    virtual HRESULT SetRecorder(IQVDeviceBurnTarget* recorder) = 0;
    virtual HRESULT GetProject(IDataDiscProject** project) = 0;
    virtual HRESULT SetVolumeLabel(const char* label) = 0;
    /// Tessaly passes 0xFFFFFFFF for `speed` and 0 for `flags`, and ignores `status`.
    virtual HRESULT Burn(const char* workingFolder, uint32_t mode, uint32_t speed, uint32_t flags,
                         IKCDRProgress* progress, uint32_t* status) = 0;
};
