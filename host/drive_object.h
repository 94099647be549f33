/*
 * Puts one drive behind a family of COM-style interfaces. The small queries answered here read a
 * single shared channel, so status, sense bytes and last error all describe the same object-wide
 * state, and a caller should read them before it sends another command. Calls without support give
 * E_NOTIMPL, or pass it to the channel where the return type is BOOL. Two setters store recording
 * options, which the two whole-image recordings read when they begin, so the options have to be
 * set first.
 */
#pragma once

#include "channel.h"
#include "handle.h"
#include "tessaly/host/device_object.h"

#include <optional>

namespace tessaly::host {

// Options for recordings that start later. Without a call to the setters, a recording is a real
// one with underrun protection on.
struct RecordingSettings {
    bool testWrite = false;
    bool bufferUnderrunFree = true;
};

/// The device-command object: turns each call into an MMC command block.
class DriveObject
    : public ComObject<IQVDeviceBase, IQVDeviceBase2, IQVDeviceBase3, IQVDeviceBase4, IQVDeviceBase5,
                       IQVDeviceBase12, IQVDeviceControl, IQVDeviceExtension, IQVDeviceBurnTarget> {
public:
    DriveObject(std::shared_ptr<Transport> transport, std::string driveName);

    // Returns without touching the channel, so GetLastError and the sense bytes still tell of an
    // earlier command. Nothing is written through the pointer.
    HRESULT QueryDevice(void*) override { return E_NOTIMPL; }
    HRESULT QueryDeviceEx(void*) override { return E_NOTIMPL; }
    HRESULT GetScsiAddress(uint32_t* adapter, uint32_t* target, uint32_t* unit) override;
    // 1 means success and 0 failure, so a caller that takes zero for "no error" reads it
    // backwards.
    uint32_t GetCommandStatus() override { return m_channel.Succeeded() ? 1 : 0; }
    // Key, ASC and ASCQ belong to one sense record but come through three calls. A command sent
    // between them can mix the bytes of two records.
    uint8_t GetSenseKey() override { return m_channel.LastSense().key; }
    uint8_t GetAsc() override { return m_channel.LastSense().asc; }
    uint8_t GetAscq() override { return m_channel.LastSense().ascq; }
    BOOL ModeSense(uint8_t* buffer, uint32_t length, uint8_t pageControl, uint8_t pageCode) override;
    BOOL ModeSelect(uint8_t* buffer) override;
    BOOL FormatMedium(uint8_t* list, uint32_t length) override;
    BOOL ReadBufferCapacity(uint8_t* buffer, uint32_t length, BOOL inBlocks) override;
    // A BOOL has no room for E_NOTIMPL, so the code goes to the channel, which is also where
    // GetLastError looks.
    BOOL AuxQueryA(uint8_t*, uint32_t) override { return m_channel.Reject(kInvalidOperation, E_NOTIMPL); }
    // The command has only 16 bits for its allocation length, although `length` has 32: 65535 is
    // the largest size that fits, and the low 16 bits of 65536 are 0.
    BOOL ReadDiscInformation(uint8_t* buffer, uint32_t length) override;
    BOOL ReadTrackInformation(uint8_t* buffer, uint32_t length, uint8_t addressType,
                              uint32_t number) override;
    // With times instead of block numbers, a CD address counts minutes, seconds and 75ths of a
    // second, and includes the two-second lead: block 0 is 00:02:00.
    BOOL ReadTocPmaAtip(uint8_t* buffer, uint32_t length, BOOL asTime, uint8_t format,
                        uint8_t track) override;
    BOOL ReadFormatCapacities(uint8_t* buffer, uint32_t length) override;
    // In MMC the allocation length of this command starts at byte 8, not at byte 7 as in the
    // information and TOC reads above. That is the kind of difference `lengthOffset` of Ask exists
    // for.
    BOOL ReadDiscStructure(uint8_t* buffer, uint32_t length, uint32_t address, uint8_t layer,
                           uint8_t format) override;
    BOOL GetConfiguration(uint8_t* buffer, uint32_t length, uint8_t requestType,
                          uint16_t firstFeature) override;
    // The command limits its answer by a number of descriptors, not of bytes, so the buffer must
    // have room for the header and `maxDescriptors` entries.
    BOOL GetPerformance(uint8_t* buffer, uint32_t length, uint8_t type, uint8_t dataType,
                        uint16_t maxDescriptors) override;
    BOOL SetCDSpeed(uint32_t readSpeed, uint32_t writeSpeed) override;
    BOOL SendOpcInformation() override;
    BOOL SendCueSheet(const uint8_t* entries, uint32_t length) override;
    // The address is signed because a CD has blocks before its first: the pregap of track 1 runs
    // from -150 to -1.
    BOOL Write(const uint8_t* buffer, uint32_t length, int32_t lba, uint32_t blocks) override;
    BOOL Read(uint8_t* buffer, uint32_t length, int32_t lba, uint32_t blocks) override;
    // The bytes per block follow from `fields` and `subChannel`. Ten whole CD sectors of 2352
    // bytes, each with 96 bytes of raw subchannel, need 10 * 2448 = 24480 bytes.
    BOOL ReadCD(uint8_t* buffer, uint32_t length, uint8_t sectorType, int32_t lba, uint32_t blocks,
                uint8_t fields, uint8_t subChannel) override;
    // With the immediate form a drive answers before the work is over, so success means that the
    // command was accepted, not that the cache is empty.
    BOOL FlushCache(BOOL immediate) override;
    BOOL CloseSession(BOOL immediate, uint8_t function) override;
    BOOL CloseTrack(BOOL immediate, uint32_t track) override;
    BOOL ReserveTrack(uint32_t blocks) override;
    BOOL Blank(BOOL immediate, uint8_t type, uint32_t startAddress) override;
    BOOL InsertEject(BOOL eject) override;
    BOOL LoadUnload(BOOL immediate, BOOL loadUnload, BOOL start, uint8_t slot) override;
    BOOL StartStopUnit(BOOL stop) override;
    BOOL TestUnitReady() override;
    BOOL AuxQueryB(uint8_t*, uint32_t) override { return m_channel.Reject(kInvalidOperation, E_NOTIMPL); }
    BOOL LockUnlock(BOOL lock) override;
    BOOL SetStreaming(const uint8_t* descriptor, uint32_t length) override;
    uint8_t* GetDataBuffer(uint8_t* scratch) override;
    HRESULT Open(uintptr_t first, uintptr_t second, uintptr_t third) override;
    HRESULT Close() override;
    BOOL IsOpen() override { return m_channel.IsOpen(); }
    // A drive reports the address of its last block, not a count: a last address of 999 means 1000
    // blocks.
    BOOL ReadCapacity(uint8_t* buffer, uint32_t length) override;
    BOOL SetCommandTimeout(uint32_t seconds) override;
    HRESULT GetTransferSize(uint32_t* bytes) override;
    // No buffer size is passed here or in the next two calls, so the caller must provide enough
    // room. The SCSI inquiry fields have 8, 16 and 4 characters, before any terminator.
    HRESULT GetVendor(char* text) override;
    HRESULT GetProduct(char* text) override;
    HRESULT GetRevision(char* text) override;
    // Inside this class the name hides the Win32 function. A member that wants the system's error
    // code has to write `::GetLastError()`.
    HRESULT GetLastError() override { return m_channel.Error(); }
    BOOL ExecuteCdb(uint32_t direction, uint8_t* buffer, uint32_t length, uint32_t cdbLength,
                    const uint8_t* cdb) override;
    // Unlike AuxQueryA and AuxQueryB this is not refused: it gives the result of TestUnitReady.
    BOOL AuxQueryC() override { return TestUnitReady(); }

    BOOL DoFlushCache(IQVThreadProgressTimer* timer) override;
    BOOL DoCloseSession(IQVThreadProgressTimer* timer, uint8_t function) override;
    BOOL Ex_WaitForComplete(IQVThreadProgressTimer* timer) override;
    BOOL Ex_WaitForLoadMedia(uint32_t seconds) override;
    BOOL GetDVDWriteSpeed(uint32_t* factor, uint32_t* speed, uint32_t* reserved) override;

    BOOL GetCDWriteSpeed(uint32_t* factor, uint32_t* speed, uint32_t* reserved) override;

    BOOL Ex_DoCloseTrack(IQVThreadProgressTimer* timer, uint32_t track) override;

    HRESULT Ex_CheckAndSetDeviceBusyState() override;
    HRESULT Ex_ClearDeviceBusyState() override;

    HRESULT Ex_Base12Command(uint32_t, uint8_t, uint8_t, uint8_t, uint8_t, uint8_t, uint64_t,
                             uint16_t) override {
        return E_NOTIMPL;
    }
    BOOL ReadDiscStructureEx(uint8_t* buffer, uint32_t length, uint32_t address, uint8_t layer,
                             uint8_t format, uint8_t mediaType, uint8_t agid) override;

    const char* GetDisplayName() override;
    HRESULT Prepare(uint32_t first, uint32_t second) override;
    HRESULT Erase(uint32_t type, uint32_t flag) override;
    HRESULT Reserved4() override { return E_NOTIMPL; }
    HRESULT SetTestWrite(BOOL on) override;
    HRESULT SetBufferUnderrunFree(BOOL on) override;
    HRESULT Reserved7() override { return E_NOTIMPL; }
    /// A CD ends as its image says, whatever the flags: closed, for an .IXA or .ISO image.
    HRESULT BurnImageFile(uint32_t flags, const char* path, IKCDRProgress* progress,
                          uint32_t* status) override;
    /// Takes 2048-byte blocks only; a raw image comes as a file.
    HRESULT BurnDataSource(uint32_t flags, IKCDRDataSource* source, IKCDRProgress* progress,
                           uint32_t* status) override;

    HRESULT Reserved1() override { return E_NOTIMPL; }
    HRESULT Reserved2() override { return E_NOTIMPL; }
    HRESULT Reserved3() override { return E_NOTIMPL; }
    HRESULT Ex_ExtensionCallA(void*, uint32_t, uint32_t, uint32_t) override { return E_NOTIMPL; }
    HRESULT Ex_ExtensionCallB(uint32_t) override { return E_NOTIMPL; }
    HRESULT Ex_ExtensionCallC() override { return E_NOTIMPL; }
    HRESULT Ex_ExtensionCallD() override { return E_NOTIMPL; }
    HRESULT Ex_ExtensionCallE() override { return E_NOTIMPL; }
    HRESULT Ex_ExtensionCallF() override { return E_NOTIMPL; }
    /// A job takes and lets go of the drive. This object keeps no picture of the medium to hide, but
    /// remembers a reset in between.
    HRESULT Ex_SetFakeMediaRemoval() override;
    HRESULT Ex_ResetFakeMediaRemoval() override;

private:
    struct Identification {
        std::string vendor;
        std::string product;
        std::string revision;
    };

    /// Asks the drive once.
    const std::optional<Identification>& Identify();
    // The pointer to member selects the text, so one body can serve all three getters:
    // `&Identification::product` stands for the product.
    HRESULT CopyIdentification(std::string Identification::*field, char* text);

    /// A command whose 16-bit allocation length stands at `lengthOffset`.
    bool Ask(Cdb cdb, uint8_t* buffer, uint32_t length, size_t lengthOffset = 7);
    /// Fails a read that the drive called good but did not fill.
    bool RequireBytes(uint64_t bytes);
    /// Starts a long command in its immediate form and waits; a drive without that form gets the other.
    bool RunToCompletion(const std::function<BOOL(BOOL immediate)>& command, IQVThreadProgressTimer* timer);
    bool CurrentWriteSpeed(uint32_t singleSpeed, uint32_t* factor, uint32_t* speed);

    // Declared first, so it is built before the other members and destroyed after them.
    Channel m_channel;
    std::string m_driveName;
    std::string m_displayName;
    // An empty optional differs from three blank strings: it means that there is no identification
    // at all.
    std::optional<Identification> m_identification;
    UniqueHandle m_busyMark;
    // A recording takes these by const reference and does not reset them, so a test-write setting
    // also holds for the next recording.
    RecordingSettings m_recording;
};

} // namespace tessaly::host
