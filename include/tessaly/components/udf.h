#pragma once

// The UDF reader, volscan.dll, and the UDF writer, volforge.dll, which copy a disc that was written in
// packets. COM counting. A `device` is the host's device object, never an agent.

#include "tessaly/progress.h"

#include <stddef.h>

// The flags of a volume. Each layout bit has a writer mode: 2 for the lowest, up to 6.
inline constexpr uint32_t UDFVOLUME_FIRST_LAYOUT = 0x00020000;
inline constexpr uint32_t UDFVOLUME_ANY_LAYOUT = 0x003E0000;
inline constexpr uint32_t UDFVOLUME_PACKET_WRITTEN = 0x10000000;

// The flags of `IUdfWriteSetup::SetWriteFlags`, beside the writer mode in the lowest bits.
inline constexpr uint32_t UDFSETUP_VIDEO = 0x00000100;
inline constexpr uint32_t UDFSETUP_VIDEO_RECORDING = 0x00000200;
inline constexpr uint32_t UDFSETUP_WRITE_ONCE = 0x00001000;
inline constexpr uint32_t UDFSETUP_PREPARE = 0x40000000;
inline constexpr uint32_t UDFSETUP_FORMAT = 0x80000000;

// The flags of `IUdfTargetVolume::Write`.
inline constexpr uint32_t UDFWRITE_CLOSE_SESSION = 0x00000004;
inline constexpr uint32_t UDFWRITE_CLOSE_DISC = 0x00000008;
inline constexpr uint32_t UDFWRITE_CLOSE_AS_VIDEO = 0x00020000;
inline constexpr uint32_t UDFWRITE_NO_EJECT = 0x00200000;
inline constexpr uint32_t UDFWRITE_KEEP_SESSION_OPEN = 0x01000000;
inline constexpr uint32_t UDFWRITE_KEEP_DISC_OPEN = 0x80000000;

/// The mode in which the writer stages the content in the working folder.
inline constexpr uint32_t UDFMODE_THROUGH_FILE = 0x10000000;
inline constexpr uint32_t UDF_LABEL_SIZE = 260;

/// A file or folder at the root of a volume. The reserved bytes are the component's.
struct UdfEntry {
    uint8_t reserved[16];
    wchar_t name[256];
};
static_assert(sizeof(UdfEntry) == 528 && offsetof(UdfEntry, name) == 16);

TESSALY_INTERFACE(IUdfReader, "{0B5E1C74-6A39-4D52-9F08-C3E7A41D2B96}")
/// The interface of CLSID_UdfReader1.
struct IUdfReader : IUnknown {
    /// The UDFVOLUME_ bits of the disc in a closed drive.
    virtual HRESULT GetVolumeFlags(IUnknown* device, uint32_t* flags) = 0;
};

TESSALY_INTERFACE(IUdfVolume, "{5C92D0A8-17F4-4B6E-A3D1-84B60F7E39C5}")
/// The interface of CLSID_UdfReader2, for a source, and of CLSID_UdfWriter2, for a target.
struct IUdfVolume : IUnknown {
    virtual HRESULT Attach(IUnknown* device) = 0;
    virtual HRESULT Detach() = 0;
};

TESSALY_INTERFACE(IUdfEntryTree, "{E3479B1F-8C05-4A7D-B26A-5D19F0C8A473}")
/// The root of a volume. It also offers `IUdfEntryWriter` and, for a source, `IUdfEntryReader`.
struct IUdfEntryTree : IUnknown {
    virtual HRESULT GetEntryCount(int32_t* count) = 0;
};

TESSALY_INTERFACE(IUdfEntryReader, "{F1923072-7ADD-4E96-9FEB-21C6433348B1}")
struct IUdfEntryReader : IUnknown {
    virtual HRESULT GetEntry(int32_t index, UdfEntry* entry) = 0;
    /// Both arguments may be null. What `workData` takes stays the component's.
    virtual HRESULT SetWorkFolder(const char* folder, void** workData) = 0;
};

TESSALY_INTERFACE(IUdfEntryWriter, "{BC08E9E5-7508-40C3-B4F1-C8232EB240F7}")
struct IUdfEntryWriter : IUnknown {
    /// Adds an entry of the source, with all that is below it. Tessaly passes 0 for the other values.
    virtual HRESULT CopyEntry(IUdfEntryReader* source, int32_t index, uint32_t reserved1, uint32_t reserved2,
                              uint32_t reserved3) = 0;
};

TESSALY_INTERFACE(IUdfVolumeInfo, "{7D472167-F2BF-40D5-9F3E-F6072C0A9DC5}")
/// Offered by an attached source.
struct IUdfVolumeInfo : IUnknown {
    /// Into a buffer of UDF_LABEL_SIZE.
    virtual HRESULT GetVolumeLabel(char* label) = 0;
};

TESSALY_INTERFACE(IUdfVolumeTree, "{CB3FFD10-0720-4A66-8F2E-B4433316ACA2}")
/// Offered by an attached source.
struct IUdfVolumeTree : IUnknown {
    virtual HRESULT GetRoot(IUdfEntryTree** root) = 0;
};

TESSALY_INTERFACE(IUdfWriter, "{91A6F35D-4E2B-47C8-8D70-2F5BC9E61A04}")
/// The interface of CLSID_UdfWriter1.
struct IUdfWriter : IUnknown {
    /// The blocks that `content` needs on the disc in the device, and those that the disc has.
    virtual HRESULT PlanCopy(IUnknown* device, uint32_t writerMode, uint32_t packetBytes,
                             IUdfEntryWriter* content, uint32_t* neededBlocks, uint32_t* capacity) = 0;
};

TESSALY_INTERFACE(IUdfWriteSetup, "{760011B4-703C-4182-A181-822D7309BB67}")
/// Offered by an attached target.
struct IUdfWriteSetup : IUnknown {
    virtual HRESULT SetWriteFlags(uint32_t flags, IKCDRProgress* progress) = 0;
};

TESSALY_INTERFACE(IUdfTargetVolume, "{9957C4DD-1F21-4F47-8F0F-6702666DCAE1}")
/// Offered by an attached target.
struct IUdfTargetVolume : IUnknown {
    virtual HRESULT GetRoot(IUdfEntryTree** root) = 0;
    virtual HRESULT SetVolumeLabel(const char* label) = 0;
    /// Records the entries. Tessaly passes 0xFFFFFFFF for `speed` and 0 for `reserved`.
    virtual HRESULT Write(const char* workingFolder, uint32_t mode, uint32_t speed, uint32_t flags,
                          IKCDRProgress* progress, uint32_t reserved) = 0;
};
