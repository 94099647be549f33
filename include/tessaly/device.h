#pragma once

// The device-command object that a host supplies for each drive (COM counting). It must offer
// `IQVDeviceBase` and may offer the rest. The agent that wraps it (agent.h, hand-counted) offers the
// numbered `IQVDeviceBase` interfaces too.

#include "tessaly/interface.h"
#include "tessaly/progress.h"

struct IKCDRDataSource;

// The directions of `IQVDeviceBase::ExecuteCdb`.
inline constexpr uint32_t CDB_DATA_IN = 8;
inline constexpr uint32_t CDB_DATA_OUT = 16;

/// The speed, in kB/s, that stands for the drive's fastest.
inline constexpr uint32_t SPEED_MAXIMUM = 65535;
/// The size of the buffers that take the vendor, product and revision texts.
inline constexpr uint32_t DEVICE_TEXT_SIZE = 200;

TESSALY_INTERFACE(IQVDeviceBase, "{C68476C6-1FF1-4E89-B5DB-A5CD1829EFD1}")
/// One drive, command by command (MMC, SPC).
///
/// A method that returns BOOL is a command and gives 1 for success. After any other value
/// `GetCommandStatus` differs from 1, the sense getters describe the failure and `GetLastError` is
/// negative. Buffers come from `GetDataBuffer`; lengths are in bytes.
struct IQVDeviceBase : IUnknown {
    // The Query and AuxQuery methods are the device object's own business; the agent passes them on.
    virtual HRESULT QueryDevice(void* argument) = 0;
    virtual HRESULT QueryDeviceEx(void* argument) = 0;
    /// Each output is optional.
    virtual HRESULT GetScsiAddress(uint32_t* adapter, uint32_t* target, uint32_t* unit) = 0;
    /// 1 when the last command succeeded.
    virtual uint32_t GetCommandStatus() = 0;
    /// These three give the sense data of the last command.
    virtual uint8_t GetSenseKey() = 0;
    virtual uint8_t GetAsc() = 0;
    virtual uint8_t GetAscq() = 0;
    /// The reply starts with the 8-byte mode parameter header.
    virtual BOOL ModeSense(uint8_t* buffer, uint32_t length, uint8_t pageControl, uint8_t pageCode) = 0;
    /// Sends back a reply of `ModeSense`, as long as its header says.
    virtual BOOL ModeSelect(uint8_t* buffer) = 0;
    /// FORMAT UNIT with a 12-byte parameter list.
    virtual BOOL FormatMedium(uint8_t* list, uint32_t length) = 0;
    /// The size and free room of the drive's buffer, in blocks or in bytes.
    virtual BOOL ReadBufferCapacity(uint8_t* buffer, uint32_t length, BOOL inBlocks) = 0;
    virtual BOOL AuxQueryA(uint8_t* buffer, uint32_t length) = 0;
    /// The standard disc information block.
    virtual BOOL ReadDiscInformation(uint8_t* buffer, uint32_t length) = 0;
    /// Address type 1 with number 0xFF names the invisible track.
    virtual BOOL ReadTrackInformation(uint8_t* buffer, uint32_t length, uint8_t addressType,
                                      uint32_t number) = 0;
    /// `asTime` asks for addresses as minute, second and frame; `track` is the first track or session.
    virtual BOOL ReadTocPmaAtip(uint8_t* buffer, uint32_t length, BOOL asTime, uint8_t format,
                                uint8_t track) = 0;
    /// The current capacity and the formats that the drive offers for the medium.
    virtual BOOL ReadFormatCapacities(uint8_t* buffer, uint32_t length) = 0;
    /// A structure of a DVD or HD DVD; `IQVDeviceBase12` reads those of a BD.
    virtual BOOL ReadDiscStructure(uint8_t* buffer, uint32_t length, uint32_t address, uint8_t layer,
                                   uint8_t format) = 0;
    /// The current profile, and the features from `firstFeature` on.
    virtual BOOL GetConfiguration(uint8_t* buffer, uint32_t length, uint8_t requestType,
                                  uint16_t firstFeature) = 0;
    /// Type 0 gives nominal speeds, of the kind that `dataType` names; type 3 the write speeds.
    virtual BOOL GetPerformance(uint8_t* buffer, uint32_t length, uint8_t type, uint8_t dataType,
                                uint16_t maxDescriptors) = 0;
    /// Speeds in kB/s.
    virtual BOOL SetCDSpeed(uint32_t readSpeed, uint32_t writeSpeed) = 0;
    /// Runs power calibration.
    virtual BOOL SendOpcInformation() = 0;
    /// Announces a session that is written at once, in entries of 8 bytes.
    virtual BOOL SendCueSheet(const uint8_t* entries, uint32_t length) = 0;
    /// The write parameters decide the size of a block. Lead-in and pregap have negative addresses.
    virtual BOOL Write(const uint8_t* buffer, uint32_t length, int32_t lba, uint32_t blocks) = 0;
    /// Blocks of 2048 bytes; fewer than asked for is a failure.
    virtual BOOL Read(uint8_t* buffer, uint32_t length, int32_t lba, uint32_t blocks) = 0;
    /// `sectorType`, `fields` and `subChannel` are the selections of READ CD.
    virtual BOOL ReadCD(uint8_t* buffer, uint32_t length, uint8_t sectorType, int32_t lba, uint32_t blocks,
                        uint8_t fields, uint8_t subChannel) = 0;
    /// Has the drive record what it holds. An `immediate` command returns before its work is done.
    virtual BOOL FlushCache(BOOL immediate) = 0;
    /// `function` is the close function of CLOSE TRACK/SESSION.
    virtual BOOL CloseSession(BOOL immediate, uint8_t function) = 0;
    /// Tracks count from 1.
    virtual BOOL CloseTrack(BOOL immediate, uint32_t track) = 0;
    /// Sets the size of the next track.
    virtual BOOL ReserveTrack(uint32_t blocks) = 0;
    /// `type` is the blanking type: 0 for the whole disc, 1 for a quick blank.
    virtual BOOL Blank(BOOL immediate, uint8_t type, uint32_t startAddress) = 0;
    /// Opens or closes the tray.
    virtual BOOL InsertEject(BOOL eject) = 0;
    /// LOAD/UNLOAD MEDIUM, for a changer.
    virtual BOOL LoadUnload(BOOL immediate, BOOL loadUnload, BOOL start, uint8_t slot) = 0;
    /// Stops the disc or spins it up.
    virtual BOOL StartStopUnit(BOOL stop) = 0;
    /// Asks once, without waiting.
    virtual BOOL TestUnitReady() = 0;
    virtual BOOL AuxQueryB(uint8_t* buffer, uint32_t length) = 0;
    /// Prevents or allows the removal of the medium.
    virtual BOOL LockUnlock(BOOL lock) = 0;
    /// Sets the speeds of a DVD by a performance descriptor of 28 bytes.
    virtual BOOL SetStreaming(const uint8_t* descriptor, uint32_t length) = 0;
    /// A pointer at most 128 bytes into `scratch`, aligned as the drive needs it; null when unusable.
    virtual uint8_t* GetDataBuffer(uint8_t* scratch) = 0;
    /// Takes the drive for a job. The arguments are the device object's own; Tessaly passes zeros.
    virtual HRESULT Open(uintptr_t first = 0, uintptr_t second = 0, uintptr_t third = 0) = 0;
    /// Ends what `Open` began.
    virtual HRESULT Close() = 0;
    /// No command: non-zero while a job has the drive open, which a burn refuses.
    virtual BOOL IsOpen() = 0;
    /// Eight bytes: the last recorded block and the block size.
    virtual BOOL ReadCapacity(uint8_t* buffer, uint32_t length) = 0;
    /// Sets the time-out of later commands, and waits that long for a drive that is still working.
    /// 1 when the drive is ready.
    virtual BOOL SetCommandTimeout(uint32_t seconds) = 0;
    /// The most bytes that one command can move.
    virtual HRESULT GetTransferSize(uint32_t* bytes) = 0;
    /// The INQUIRY texts, into buffers of DEVICE_TEXT_SIZE.
    virtual HRESULT GetVendor(char* text) = 0;
    virtual HRESULT GetProduct(char* text) = 0;
    virtual HRESULT GetRevision(char* text) = 0;
    /// Why the last command failed.
    virtual HRESULT GetLastError() = 0;
    /// Sends any command block of 6, 10 or 12 bytes; `direction` is CDB_DATA_IN or CDB_DATA_OUT.
    virtual BOOL ExecuteCdb(uint32_t direction, uint8_t* buffer, uint32_t length, uint32_t cdbLength,
                            const uint8_t* cdb) = 0;
    virtual BOOL AuxQueryC() = 0;
};

TESSALY_INTERFACE(IQVDeviceBase2, "{2A228711-34ED-4FBF-8734-8BF66F68FF01}")
/// Long commands that return when the drive has finished, feeding an optional timer meanwhile.
struct IQVDeviceBase2 : IUnknown {
    /// These two are `FlushCache` and `CloseSession` of `IQVDeviceBase`.
    virtual BOOL DoFlushCache(IQVThreadProgressTimer* timer) = 0;
    virtual BOOL DoCloseSession(IQVThreadProgressTimer* timer, uint8_t function) = 0;
    /// Waits for the end of an immediate command.
    virtual BOOL Ex_WaitForComplete(IQVThreadProgressTimer* timer) = 0;
    /// Waits that long for a medium to be in the drive and ready.
    virtual BOOL Ex_WaitForLoadMedia(uint32_t seconds) = 0;
    /// The current write speed as a multiple of 1x and in kB/s. Each output is optional.
    virtual BOOL GetDVDWriteSpeed(uint32_t* factor, uint32_t* speed, uint32_t* reserved) = 0;
};

TESSALY_INTERFACE(IQVDeviceBase3, "{DFF2591A-2C85-44E9-818A-44928ADD0E7E}")
struct IQVDeviceBase3 : IUnknown {
    /// As `IQVDeviceBase2::GetDVDWriteSpeed`, for a CD.
    virtual BOOL GetCDWriteSpeed(uint32_t* factor, uint32_t* speed, uint32_t* reserved) = 0;
};

TESSALY_INTERFACE(IQVDeviceBase4, "{A8604429-3D7A-4903-8829-496624FB8688}")
struct IQVDeviceBase4 : IUnknown {
    /// Closes a track and waits for the drive, feeding the optional timer.
    virtual BOOL Ex_DoCloseTrack(IQVThreadProgressTimer* timer, uint32_t track) = 0;
};

TESSALY_INTERFACE(IQVDeviceBase5, "{5A0E3E2D-DF9C-477B-8283-54F5BFF80438}")
/// The busy mark, which holds for all users of a drive.
struct IQVDeviceBase5 : IUnknown {
    /// Fails when the drive is marked already.
    virtual HRESULT Ex_CheckAndSetDeviceBusyState() = 0;
    /// For the job that set the mark.
    virtual HRESULT Ex_ClearDeviceBusyState() = 0;
};

TESSALY_INTERFACE(IQVDeviceBase8, "{5D3628BD-5457-4B8C-AA6C-26859E622FBA}")
struct IQVDeviceBase8 : IUnknown {
    /// The device object's own business; the agent passes it on.
    virtual HRESULT Ex_DeviceCall(void* argument, uint32_t value, uintptr_t extra) = 0;
};

TESSALY_INTERFACE(IQVDeviceBase12, "{902FF7F8-1BB4-404B-ABFF-0978320078AE}")
/// Needed for BD media.
struct IQVDeviceBase12 : IUnknown {
    /// The device object's own business; the agent passes it on.
    virtual HRESULT Ex_Base12Command(uint32_t value, uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint8_t e,
                                     uint64_t wide, uint16_t narrow) = 0;
    /// `mediaType` is 0 for DVD and HD DVD, 1 for BD.
    virtual BOOL ReadDiscStructureEx(uint8_t* buffer, uint32_t length, uint32_t address, uint8_t layer,
                                     uint8_t format, uint8_t mediaType, uint8_t agid) = 0;
};

// The flags of `IQVDeviceControl`'s recording calls.
inline constexpr uint32_t CONTROLBURN_RAW_IMAGE = 0x00000001; ///< the file is an .IXA image
inline constexpr uint32_t CONTROLBURN_NO_EJECT = 0x00200000;
inline constexpr uint32_t CONTROLBURN_REFORMAT = 0x40000000;
inline constexpr uint32_t CONTROLBURN_KEEP_OPEN = 0x80000000;

TESSALY_INTERFACE(IQVDeviceControl, "{D637B8BB-95FC-4743-9EF8-2049007EE5D5}")
/// Whole jobs that the device object carries out by itself. Not offered by the agent.
struct IQVDeviceControl : IUnknown {
    /// The text stays valid as long as the object. It starts with the drive letter, as in "[D:] ...".
    virtual const char* GetDisplayName() = 0;
    /// Called with (0, 0) before `Erase`.
    virtual HRESULT Prepare(uint32_t first, uint32_t second) = 0;
    /// `type` is the blanking type of MMC.
    virtual HRESULT Erase(uint32_t type, uint32_t flag) = 0;
    virtual HRESULT Reserved4() = 0;
    /// These two settings apply to the recording calls below.
    virtual HRESULT SetTestWrite(BOOL on) = 0;
    virtual HRESULT SetBufferUnderrunFree(BOOL on) = 0;
    virtual HRESULT Reserved7() = 0;
    /// Record a whole image. `progress` and `status` are optional.
    virtual HRESULT BurnImageFile(uint32_t flags, const char* path, IKCDRProgress* progress,
                                  uint32_t* status) = 0;
    virtual HRESULT BurnDataSource(uint32_t flags, IKCDRDataSource* source, IKCDRProgress* progress,
                                   uint32_t* status) = 0;
};

TESSALY_INTERFACE(IQVDeviceExtension, "{386EA308-F063-48A8-992C-DF40AAD4A946}")
/// Reached through the agent's `IQVDeviceBase6`. The lettered calls are the device object's own.
struct IQVDeviceExtension : IUnknown {
    virtual HRESULT Reserved1() = 0;
    virtual HRESULT Reserved2() = 0;
    virtual HRESULT Reserved3() = 0;
    virtual HRESULT Reserved4() = 0;
    virtual HRESULT Ex_ExtensionCallA(void* argument, uint32_t first, uint32_t second, uint32_t third) = 0;
    virtual HRESULT Ex_ExtensionCallB(uint32_t value) = 0;
    virtual HRESULT Ex_ExtensionCallC() = 0;
    virtual HRESULT Ex_ExtensionCallD() = 0;
    virtual HRESULT Ex_ExtensionCallE() = 0;
    virtual HRESULT Ex_ExtensionCallF() = 0;
    /// Asks the host to treat the medium as removed for the length of a burn.
    virtual HRESULT Ex_SetFakeMediaRemoval() = 0;
    virtual HRESULT Ex_ResetFakeMediaRemoval() = 0;
};

TESSALY_INTERFACE(IQVDeviceBurnTarget, "{D277B6ED-F137-4557-81A9-C81146B85B27}")
/// The recorder as the data-disc builder component takes it. Tessaly only hands it over.
struct IQVDeviceBurnTarget : IUnknown {};
