#pragma once

// The two interfaces that the agent of a tape drive adds (SSC). Hand-counted.

#include "tessaly/interface.h"

// The values of `IQVDevice_SeqAccess::GetTapeStatus`; 0 stands for any other condition.
inline constexpr uint32_t TAPESTATUS_FILEMARK = 0x05;
inline constexpr uint32_t TAPESTATUS_END_OF_MEDIUM = 0x02;
inline constexpr uint32_t TAPESTATUS_SETMARK = 0x08;
inline constexpr uint32_t TAPESTATUS_BEGINNING_OF_MEDIUM = 0x10;
inline constexpr uint32_t TAPESTATUS_END_OF_DATA = 0x20;
inline constexpr uint32_t TAPESTATUS_NO_SENSE = 0x80; ///< after a failed read: a block of another length

TESSALY_INTERFACE(IQVDevice_SeqAccess, "{929CA60D-ECC5-41DD-8187-D3402B75F93A}")
/// The stream commands. Each gives 1 for success; `IQVDeviceBase` has the sense data of a failure.
struct IQVDevice_SeqAccess : IUnknown {
    /// 0 keeps the cartridge in the drive.
    virtual BOOL PreventAllowRemoval(BOOL allow) = 0;
    /// `value` takes the drive's own number from sense bytes 25-28, and `blockSize` always 4096.
    virtual BOOL RequestSense(int64_t* value, uint32_t* blockSize) = 0;
    /// An `immediate` command returns before the tape has got there.
    virtual BOOL Rewind(BOOL immediate) = 0;
    /// 0 for a write-protected tape, and when the drive does not say.
    virtual BOOL IsWritable() = 0;
    /// `length` is the size of `buffer`. `transferLength` counts blocks when `fixed`, else bytes.
    virtual BOOL Read(uint8_t* buffer, uint32_t length, uint32_t transferLength, uint8_t suppressLengthError,
                      BOOL fixed) = 0;
    /// Winds to a block; the flags are BT, CP and IMMED of LOCATE.
    virtual BOOL Locate(BOOL blockType, BOOL changePartition, BOOL immediate, uint32_t block) = 0;
    /// What the last command met, as a TAPESTATUS_ value. Sends nothing.
    virtual uint32_t GetTapeStatus() = 0;
    /// The lengths are those of `Read`.
    virtual BOOL Write(const uint8_t* buffer, uint32_t length, uint32_t transferLength, BOOL fixed) = 0;
    /// Unless `immediate`, it returns once all that was written before is on the tape.
    virtual BOOL WriteFilemarks(BOOL setmarks, BOOL immediate, uint32_t count) = 0;
};

TESSALY_INTERFACE(IQVDevice_SeqAccess2, "{875F66B6-56A3-4F2F-ADA8-0ACEAEAC932F}")
struct IQVDevice_SeqAccess2 : IUnknown {
    /// `previous` is optional. A drive that refuses the new setting is no failure.
    virtual HRESULT SetCompression(BOOL enable, BOOL* previous) = 0;
    /// Ends at once with an E_TAPE_ code when the sense data name one, except while the drive is becoming
    /// ready or busy with an operation (ASC 04h, ASCQ 01h or 07h): that is waited for, up to `milliseconds`.
    virtual HRESULT WaitUntilReady(uint32_t milliseconds) = 0;
};
