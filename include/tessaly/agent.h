#pragma once

// The agent: what `XOVIDeviceMgr::CreateDeviceAgent` wraps around a device object. It is
// hand-counted, serves one job at a time, and answers an unknown interface with E_NOTIMPL.

#include "tessaly/device.h"
#include "tessaly/flags.h"
#include "tessaly/log.h"
#include "tessaly/session.h"

/// The size of the buffer that takes a drive's display name.
inline constexpr uint32_t DEVICE_NAME_SIZE = 300;
/// The size of the buffers of `IQVDeviceInfo::GetDiscManufacturer`.
inline constexpr uint32_t DISC_TEXT_SIZE = 52;

TESSALY_INTERFACE(IQVDeviceClient, "{F8D7C6FD-AC0F-4471-B7E1-D669F75443FB}")
/// The drive's identity and the host's settings for it.
struct IQVDeviceClient : IUnknown {
    // These are the methods of `IQVDeviceBase`, but for `GetDeviceName`.
    virtual HRESULT QueryDevice(void* argument) = 0;
    /// The device object's display name, into a buffer of DEVICE_NAME_SIZE.
    virtual HRESULT GetDeviceName(char* name) = 0;
    virtual HRESULT GetScsiAddress(uint32_t* adapter, uint32_t* target, uint32_t* unit) = 0;
    virtual HRESULT QueryDeviceEx(void* argument) = 0;
    virtual HRESULT GetVendor(char* text) = 0;
    virtual HRESULT GetProduct(char* text) = 0;
    virtual HRESULT GetRevision(char* text) = 0;
    /// Probes the drive and caches its capabilities; a second time only with bit 0 of `flags`.
    virtual HRESULT RefreshDeviceInfo(uint32_t flags, uint32_t reserved = 0) = 0;
    /// In kB/s, as of the last probe.
    virtual HRESULT GetMaxSpeeds(uint32_t* readSpeed, uint32_t* writeSpeed) = 0;
    /// A log for this agent alone, which it keeps a reference on; null for none.
    virtual HRESULT SetLogSink(IXLogUtil2* log) = 0;
    /// Both flags go into the write parameters, and are off at first. Sending those switches test writing
    /// off where the drive or the medium cannot simulate (DVD+R and restricted overwrite never can), and
    /// may switch the underrun protection on.
    virtual void SetTestWrite(uint8_t on) = 0;
    virtual void SetBufferUnderrunFree(uint8_t on) = 0;
    virtual uint8_t GetTestWrite() = 0;
    virtual uint8_t GetBufferUnderrunFree() = 0;
    /// The speed that burns ask for, in kB/s; SPEED_MAXIMUM at first.
    virtual void SetWriteSpeed(uint32_t speed) = 0;
    virtual uint32_t GetWriteSpeed() = 0;
};

TESSALY_INTERFACE(IQVDeviceClient2, "{CEAE3C3F-8F67-439C-BA78-A81793FD69C9}")
/// The speed that reading asks for, in kB/s; SPEED_MAXIMUM at first.
struct IQVDeviceClient2 : IUnknown {
    virtual void SetReadSpeed(uint32_t speed) = 0;
    virtual uint32_t GetReadSpeed() = 0;
};

TESSALY_INTERFACE(IQVDeviceInfo, "{DC899A78-E47B-4FB8-B230-E7BA2973B42F}")
/// What the drive can do and what is in it. Every output is optional.
struct IQVDeviceInfo : IUnknown {
    /// Probes the drive anew for its DEVINFO and DEVRWINFO words. The probe overwrites the drive's write
    /// parameters, so it must not fall into a burn.
    virtual HRESULT GetDeviceInfo(uint32_t* devInfo, uint32_t* rwInfo) = 0;
    /// The DISCINFO word, block counts, 4 bytes of identification and 8 of bar code. Without a disc it
    /// succeeds and writes nothing, so start from zeros.
    virtual HRESULT GetDiscInfo(uint32_t* discInfo, uint32_t* freeBlocks = nullptr,
                                uint32_t* totalBlocks = nullptr, uint32_t* usedBlocks = nullptr,
                                uint32_t* blockSize = nullptr, uint8_t* discId = nullptr,
                                uint8_t* barCode = nullptr) = 0;
    /// The dye and maker of a recordable CD, from its ATIP; the texts take DISC_TEXT_SIZE.
    virtual HRESULT GetDiscManufacturer(char* type, uint32_t* code, char* name) = 0;
    /// The finished tracks and sessions, and the last possible lead-out. Without a disc it writes nothing.
    virtual HRESULT GetDiscLayout(uint32_t* tracks, uint32_t* sessions, uint32_t* leadOut) = 0;

    // One bit each of the words cached by `IQVDeviceClient::RefreshDeviceInfo`.
    virtual BOOL CanReadDVDROM() = 0;
    virtual BOOL CanReadDVDR() = 0;
    virtual BOOL CanReadDVDDashRW() = 0;
    virtual BOOL CanReadDVDRAM() = 0;
    virtual BOOL CanReadDVDPlusR() = 0;
    virtual BOOL CanReadDVDPlusRW() = 0;
    virtual BOOL CanReadCDROM() = 0;
    virtual BOOL CanReadCDR() = 0;
    virtual BOOL CanReadCDRW() = 0;
    virtual BOOL CanReadCDText() = 0;
    virtual BOOL CanReadMountRainier() = 0;
    virtual BOOL CanWriteDVDR() = 0;
    virtual BOOL CanWriteDVDDashRW() = 0;
    virtual BOOL CanWriteDVDRAM() = 0;
    virtual BOOL CanWriteDVDPlusR() = 0;
    virtual BOOL CanWriteDVDPlusRW() = 0;
    virtual BOOL CanWriteCDR() = 0;
    virtual BOOL CanWriteCDRW() = 0;
    virtual BOOL CanWriteCDText() = 0;
    virtual BOOL CanWriteMountRainier() = 0;
    virtual BOOL CanWriteIncremental() = 0;
    virtual BOOL CanWriteRestrictedOverwrite() = 0;
    virtual BOOL SupportBufferUnderrunFree() = 0;
    virtual BOOL SupportTestWrite() = 0;
    virtual BOOL SupportNoLoLimit() = 0;
    virtual BOOL SupportSAO() = 0;
    virtual BOOL SupportSAO2() = 0;
    virtual BOOL SupportTAO() = 0;
    virtual BOOL SupportPacket() = 0;
    virtual BOOL SupportRaw() = 0;
    virtual BOOL SupportRaw16() = 0;
    virtual BOOL SupportRaw96P() = 0;
    virtual BOOL SupportRaw96R() = 0;
    virtual BOOL SupportSRaw16() = 0;
    virtual BOOL SupportSRaw96P() = 0;
    virtual BOOL SupportSRaw96R() = 0;

    /// The drive's buffer in KB, both returned and written.
    virtual uint32_t GetBufferSize(uint32_t* size) = 0;
    /// The speed in kB/s that the drive would write at now.
    virtual uint32_t GetActualWriteSpeed() = 0;
};

TESSALY_INTERFACE(IQVDeviceInfo2, "{9602F3D1-07DC-4ECC-B2B1-99403A228036}")
struct IQVDeviceInfo2 : IUnknown {
    /// From the physical format information; `layers` is 0 for one layer. Every output is optional.
    virtual HRESULT GetDVDPhysicalFormat(uint32_t* layers, uint32_t* bookType, uint32_t* partVersion,
                                         uint32_t* startSector, uint32_t* endSector,
                                         uint32_t* layer0EndSector) = 0;
};

TESSALY_INTERFACE(IQVDeviceInfo3, "{6D153C38-F242-4E4C-92F5-C0C1109A68DD}")
/// Cached capabilities: writing (bit 29) and reading (bit 28) dual-layer DVD+R.
struct IQVDeviceInfo3 : IUnknown {
    virtual BOOL HasRWInfoBit29() = 0;
    virtual BOOL HasRWInfoBit28() = 0;
};

TESSALY_INTERFACE(IQVDeviceInfo4, "{ED91D95F-45E1-4D9B-A181-CE314F1AAF73}")
/// Cached capabilities.
struct IQVDeviceInfo4 : IUnknown {
    virtual BOOL CanReadBDROM() = 0;
    virtual BOOL CanReadBDR() = 0;
    virtual BOOL CanReadBDRE() = 0;
    virtual BOOL CanReadHDDVD() = 0;
    virtual BOOL CanReadHDDVDR() = 0;
    virtual BOOL CanReadHDDVDRAM() = 0;
};

TESSALY_INTERFACE(IQVDeviceInfo5, "{7665FFBC-EF2C-457D-A377-C0C0D5D5A15C}")
/// Cached capabilities.
struct IQVDeviceInfo5 : IUnknown {
    virtual BOOL CanReadDVDRDualLayer() = 0;
    virtual BOOL CanReadDVDPlusRWDualLayer() = 0;
    virtual BOOL CanWriteDVDPlusRWDualLayer() = 0;
};

TESSALY_INTERFACE(IQVDeviceInfo6, "{54D6B889-E365-497B-B0E3-4C26CEDE865B}")
/// Cached capabilities.
struct IQVDeviceInfo6 : IUnknown {
    virtual BOOL CanReadHDDVDRW() = 0;
    virtual BOOL CanWriteHDDVDRW() = 0;
};

TESSALY_INTERFACE(IQVDeviceInfoEx, "{21464A8F-8A90-40AD-AA97-FB067AF545DF}")
/// The queries of `IQVDeviceInfo` with the words for BD and HD DVD. Every output is optional.
struct IQVDeviceInfoEx : IUnknown {
    /// Adds the DEVEXINFO word; `reserved` gets 0.
    virtual HRESULT GetDeviceInfoEx(uint32_t* devInfo, uint32_t* rwInfo, uint32_t* reserved,
                                    uint32_t* exInfo) = 0;
    /// Adds the DISCEXINFO word and a MEDIACLASS_ value, which alone is written without a disc.
    virtual HRESULT GetDiscInfoEx(uint32_t* discInfo, uint32_t* discExInfo, uint32_t* mediaClass = nullptr,
                                  uint32_t* freeBlocks = nullptr, uint32_t* totalBlocks = nullptr,
                                  uint32_t* usedBlocks = nullptr, uint32_t* blockSize = nullptr,
                                  uint8_t* discId = nullptr, uint8_t* barCode = nullptr) = 0;
};

TESSALY_INTERFACE(IQVWriteParameter, "{71F11120-F5DB-44EB-A0F1-39492957D173}")
/// Values for the write-parameters mode page. The agent reads the track mode and the block type.
struct IQVWriteParameter : IUnknown {
    virtual uint8_t GetTrackMode() = 0;
    virtual uint8_t GetDataBlockType() = 0;
    virtual uint8_t GetBufferUnderrunFree() = 0;
    virtual uint32_t GetPacketSize() = 0;
    virtual uint16_t GetAudioPauseLength() = 0;
    /// Four bytes inside the object.
    virtual uint8_t* GetSubHeader() = 0;
    virtual uint8_t GetLinkSize() = 0;
    virtual uint8_t GetFixedPacket() = 0;
    virtual void SetTrackMode(uint8_t mode) = 0;
    virtual void SetDataBlockType(uint8_t type) = 0;
    virtual void SetBufferUnderrunFree(uint8_t on) = 0;
    virtual void SetPacketSize(uint32_t blocks) = 0;
    virtual void SetAudioPauseLength(uint16_t blocks) = 0;
    /// Copies four bytes; null changes nothing.
    virtual void SetSubHeader(const uint8_t* subHeader) = 0;
    virtual void SetLinkSize(uint8_t blocks) = 0;
    virtual void SetFixedPacket(uint8_t on) = 0;
    virtual void SetWriteType(uint8_t type) = 0;
    virtual uint8_t GetWriteType() = 0;
};

TESSALY_INTERFACE(IQVDeviceAction, "{BDCA5658-66DA-4729-AAB7-9A7983A9EBA4}")
/// The steps that recording is made of.
struct IQVDeviceAction : IUnknown {
    // Each of these three fills the write-parameters page and sends it; a refusal is a failure.
    virtual HRESULT PrepareSessionWriteParameters(IQVSessionParameter* session, BOOL raw, uint32_t subChannel,
                                                  BOOL keepMulti) = 0;
    virtual HRESULT PrepareTrackWriteParameters(IQVTrack* track, IQVSessionParameter* session, BOOL packet,
                                                uint32_t reserved1, uint32_t reserved2, BOOL fixedPacket,
                                                BOOL multi) = 0;
    virtual HRESULT SetWriteParameters(IQVWriteParameter* parameters, IQVSessionParameter* session,
                                       BOOL packet) = 0;

    /// Where the next track starts and its number; 0 and 1 when the drive does not say.
    virtual HRESULT GetNextWriteLBA(BOOL keepLastSession, uint32_t* address, uint32_t* track) = 0;
    /// As `IQVDeviceBase::GetTransferSize`.
    virtual HRESULT GetTransferSize(uint32_t* bytes) = 0;
    /// Switches the drive's write cache on.
    virtual HRESULT CheckAndEnableCache() = 0;
    /// Log the sense data of the last command if it failed: also to the agent's log, or to `log`.
    virtual HRESULT LogSenseError() = 0;
    virtual HRESULT ReportSenseError(IXLogUtil2* log) = 0;
    /// The BURNOPTION word.
    virtual void SetActionValue(uint32_t options) = 0;
    virtual uint32_t GetActionValue() = 0;
    /// Has the device object erase the disc (`IQVDeviceControl::Erase`).
    virtual HRESULT EraseCDRWDisc(uint32_t type, uint32_t flag) = 0;
};

TESSALY_INTERFACE(IQVDeviceAction2, "{0CA61DAA-A0A9-439A-8DA4-1987AB3C6DDB}")
struct IQVDeviceAction2 : IUnknown {
    /// Opens the drive with the first three arguments, blanks the disc with progress, and ejects it
    /// unless `burnFlags` has BURNPARAM_DONOTEJECTAFTERBURNING.
    virtual HRESULT EraseMedia(uintptr_t first, uintptr_t second, uintptr_t third, uint8_t quick,
                               uint32_t startAddress, IKCDRProgress* progress, uint32_t burnFlags) = 0;
    /// Sets the fastest speeds the drive offers that are not above these, in kB/s.
    virtual HRESULT SetReadWriteSpeed(uint32_t readSpeed, uint32_t writeSpeed) = 0;
};

TESSALY_INTERFACE(IQVDeviceAction3, "{01D29CB2-5CF4-46FD-83F2-91D0BDF764E4}")
struct IQVDeviceAction3 : IUnknown {
    /// The host's device object, with a reference for the caller.
    virtual HRESULT GetDevice(IQVDeviceBase** device) = 0;
    /// As `IQVDeviceAction2::SetReadWriteSpeed`, but fails when the disc cannot be identified.
    virtual HRESULT SetSpeed(BOOL dvd, uint32_t readSpeed, uint32_t writeSpeed) = 0;
};

TESSALY_INTERFACE(IQVDeviceAction4, "{8E49CD56-EF92-44B3-B25A-4DA6C0833986}")
struct IQVDeviceAction4 : IUnknown {
    /// As `PrepareSessionWriteParameters`, with the session's write method and a given block type.
    virtual HRESULT PrepareSessionWriteParametersEx(IQVSessionParameter* session, BOOL raw,
                                                    uint32_t subChannel, uint8_t dataBlockType,
                                                    BOOL keepMulti) = 0;
};

TESSALY_INTERFACE(IQVDeviceAction5, "{9E28CB04-EC80-45DE-A811-BE2FD6CFE09B}")
/// Where layer 0 of a dual-layer disc ends. Bit 0 of `selector` picks structure 0x21 over 0x20.
struct IQVDeviceAction5 : IUnknown {
    /// `fixed` tells that the split can no longer be changed. Both outputs are optional.
    virtual HRESULT GetLayerSplitAddress(uint32_t* address, uint32_t* fixed, uint32_t selector) = 0;
    /// `address` is the size of layer 0 in blocks. A refusal gives the device object's last error.
    virtual HRESULT SetLayerSplitAddress(uint32_t address, uint32_t selector) = 0;
};

TESSALY_INTERFACE(IQVDevice_MMCInfo, "{AAF7F516-909E-4E32-9BDF-51095EDC60EE}")
struct IQVDevice_MMCInfo : IUnknown {
    /// The length of the MODE SENSE and MODE SELECT command blocks in use.
    virtual uint32_t GetModeCommandLength() = 0;
};

TESSALY_INTERFACE(IKCDRDiscSourceErrorReport2, "{A97E7B01-B0B2-4DBF-B71A-95B170B4EF3C}")
/// How copies from this drive treat unreadable sectors.
struct IKCDRDiscSourceErrorReport2 : IUnknown {
    /// When set, an unreadable sector is replaced by zeros instead of failing the copy.
    virtual HRESULT SetErrorReportFlag(uint8_t ignoreErrors) = 0;
    virtual HRESULT GetErrorReportFlag(uint8_t* ignoreErrors) = 0;
    /// How often a read is attempted; 2 at first.
    virtual HRESULT SetErrorReportMode(uint32_t attempts) = 0;
    virtual HRESULT GetErrorReportMode(uint32_t* attempts) = 0;
};

TESSALY_INTERFACE(IQVDeviceDVDCmd, "{A3DFB859-D4D8-4DD6-BE8A-A48681EB2C1F}")
/// Commands; 1 is success.
struct IQVDeviceDVDCmd : IUnknown {
    /// `format` is the structure's format code of MMC.
    virtual BOOL SendDVDStructure(uint8_t format, uint8_t* buffer, uint16_t length) = 0;
    /// Only the low 16 bits of `length` count.
    virtual BOOL ReadDVDStructure(uint32_t address, uint8_t layer, uint8_t format, uint8_t* buffer,
                                  uint32_t length, uint8_t agid) = 0;
};

TESSALY_INTERFACE(IQVDeviceBase6, "{60CF667F-EFC9-4687-8AF7-AE6DD0D52C05}")
/// The device object's `IQVDeviceExtension`; E_FAIL when it has none.
struct IQVDeviceBase6 : IUnknown {
    virtual HRESULT Ex_DeviceCallA(void* argument, uint32_t first, uint32_t second, uint32_t third) = 0;
    virtual HRESULT Ex_DeviceCallB(uint32_t value) = 0;
    virtual HRESULT Ex_DeviceCallC() = 0;
    virtual HRESULT Ex_DeviceCallD() = 0;
    virtual HRESULT Ex_DeviceCallE() = 0;
    virtual HRESULT Ex_DeviceCallF() = 0;
    virtual HRESULT Ex_SetFakeMediaRemoval() = 0;
    virtual HRESULT Ex_ResetFakeMediaRemoval() = 0;
};

TESSALY_INTERFACE(IQVDeviceBase10, "{F816F655-5BF7-47E2-8043-4E08D7F8981B}")
struct IQVDeviceBase10 : IUnknown {
    /// FORMAT UNIT with the caller's parameter list; `flags` is byte 1 of the command block.
    virtual HRESULT FormatUnitEx(uint8_t* list, uint32_t length, uint8_t flags, uint16_t interleave,
                                 uint8_t control) = 0;
};
