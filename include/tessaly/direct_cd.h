#pragma once

// The interfaces of CLSID_OVXDirectCD, which writes a CD track by track from blocks that the host
// makes itself. COM counting; one thread drives one object.

#include "tessaly/device.h"
#include "tessaly/flags.h"
#include "tessaly/session.h"

TESSALY_INTERFACE(IQVDataWriter, "{F6A8486F-E1EE-45ED-87EE-1B16E486F514}")
struct IQVDataWriter : IUnknown {
    /// Appends blocks to the open track with one command, so they must fit the drive's transfer size.
    /// Both outputs are optional; `nextAddress` is 0 unless something was written.
    virtual HRESULT Write(const uint8_t* buffer, int32_t blocks, uint32_t* bytes, uint32_t* nextAddress) = 0;
};

TESSALY_INTERFACE(IQVDirectCD_TAO, "{7BD8EC58-6D84-4FA7-8D63-F3F2FF96C9F7}")
/// Without an open recorder every call but `Open` and `Close` gives E_INVALID_STATE.
struct IQVDirectCD_TAO : IUnknown {
    /// Takes the agent's drive and locks its disc, which must be blank or have an open session.
    /// `burnFlags` is a BURNPARAM word. E_INVALID_STATE when this object has a drive already.
    virtual HRESULT Open(IQVDeviceBase* agent, uint32_t burnFlags, uint32_t unused) = 0;
    /// For the session that starts next; SESSIONFORMAT_CDROM and MS_FINAL after `Open`.
    virtual HRESULT SetSessionParameters(uint8_t sessionFormat, uint8_t multiSessionMode) = 0;
    /// `dataBlockType` and `trackMode` are those of MMC's write-parameters page. Both outputs are
    /// optional; `*writer` carries no reference.
    virtual HRESULT OpenTrack(IQVDataWriter** writer, uint8_t dataBlockType, uint8_t trackMode,
                              uint32_t* startAddress, uint32_t blockSize) = 0;
    /// Flushes the drive and closes the track, trying twice (E_CLOSE_TRACK_FAILED).
    virtual HRESULT CloseTrack() = 0;
    /// Only flushes when BURNPARAM_OPENSESSION and MS_MULTI keep the session open.
    virtual HRESULT CloseSession() = 0;
    /// Ejects the disc and lets go of the drive. With BURNPARAM_DONOTEJECTAFTERBURNING the disc stays
    /// in, still locked.
    virtual HRESULT Close() = 0;
};
