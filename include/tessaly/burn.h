#pragma once

// The recording interfaces of CLSID_OVXBurnCom. COM counting. Every call runs on the caller's thread
// and returns when its job is over.

#include "tessaly/device.h"
#include "tessaly/flags.h"
#include "tessaly/session.h"

TESSALY_INTERFACE(XOVIDeviceMgr, "{6F3BB75B-E60E-4778-8E95-D8532DAF930B}")
struct XOVIDeviceMgr : IUnknown {
    /// Wraps a device object in an agent (agent.h). End the agent with one `Release`, or with
    /// `AddRef` now and `Release` later. A unit that is neither an optical nor a tape drive gives
    /// S_OK and leaves `*agent` as it was.
    virtual HRESULT CreateDeviceAgent(IQVDeviceBase* deviceObject, IQVDeviceBase** agent) = 0;
};

TESSALY_INTERFACE(XOVIBurnDataMgr, "{ACFEA12B-C64B-417B-BD42-14327E903102}")
struct XOVIBurnDataMgr : IUnknown {
    /// A new, empty session. It lives as long as this object; do not release it.
    virtual HRESULT CreateBurnData(IQVTrackMgr** session) = 0;
};

TESSALY_INTERFACE(XOVIBurnFactory, "{A08396E0-B4FB-481F-8E3E-E5568F26BA61}")
struct XOVIBurnFactory : IUnknown {
    /// Always 0.
    virtual HRESULT GetCapabilities(uint32_t* capabilities) = 0;
    /// Records the session on the disc in the agent's drive, which must be closed (E_DEVICE_BUSY).
    /// `progress` is optional; `burnFlags` is a BURNPARAM word; `option` is for the DVD engine.
    virtual HRESULT Burn(IQVTrackMgr* session, IQVDeviceBase* agent, IKCDRProgress* progress,
                         uint32_t burnFlags, uint32_t option) = 0;
};

TESSALY_INTERFACE(XOVIBurnFactory2, "{02552B61-7C44-4F74-B886-F1870C385CB6}")
struct XOVIBurnFactory2 : IUnknown {
    /// Records an .IXB, .IXA or .ISO image.
    virtual HRESULT BurnImageFile(const char* imagePath, IQVDeviceBase* agent, IKCDRProgress* progress,
                                  uint32_t burnFlags, uint32_t option) = 0;
    /// `Burn`, with the first track of a track-at-once recording at `startAddress`.
    virtual HRESULT BurnEx(IQVTrackMgr* session, IQVDeviceBase* agent, IKCDRProgress* progress,
                           uint32_t burnFlags, uint32_t option, uint32_t startAddress) = 0;
};

TESSALY_INTERFACE(XOVIBurnFactory3, "{A6DF2769-FDFD-4751-89FE-2066D3F408AB}")
struct XOVIBurnFactory3 : IUnknown {
    /// The disc's free blocks and those that the session needs. Every pointer is optional.
    virtual HRESULT EstimateSize(IQVTrackMgr* session, IQVDeviceBase* agent, uint32_t* capacity,
                                 uint32_t* neededBlocks, uint32_t burnFlags) = 0;
};

// The options of `XOVIBurnFactory4::WriteImageFile`.
inline constexpr uint32_t IMAGEOPTION_OWN_BLOCK_FORMAT = 0x1; ///< without a header: each source's block form
inline constexpr uint32_t IMAGEOPTION_NO_HEADER = 0x2;        ///< the track data alone

TESSALY_INTERFACE(XOVIBurnFactory4, "{074C70E7-2589-4495-AF90-B18C179D8139}")
struct XOVIBurnFactory4 : IUnknown {
    /// Writes the session as an .IXB image. A header needs a catalogue number (E_INVALIDARG).
    virtual HRESULT WriteImageFile(IQVTrackMgr* session, const char* path, IKCDRProgress* progress,
                                   uint32_t unused, uint32_t burnFlags, uint32_t imageOptions) = 0;
};

TESSALY_INTERFACE(XOVIBurnFactory5, "{14320B01-246D-4999-9C36-0534776A3CC8}")
struct XOVIBurnFactory5 : IUnknown {
    /// `BurnEx` with two more choices for a CD. `noCueSheetRetry`: a refused cue sheet is not tried
    /// in other session modes. `resetTestWrite`: after a test write, take the drive out of test mode;
    /// when 0, restart the drive after a real write instead.
    virtual HRESULT Burn(IQVTrackMgr* session, IQVDeviceBase* agent, IKCDRProgress* progress,
                         uint32_t burnFlags, uint32_t option, uint8_t useStartAddress, uint32_t startAddress,
                         uint8_t noCueSheetRetry, uint8_t resetTestWrite) = 0;
};

TESSALY_INTERFACE(XOVIBurnFactoryEx3, "{E890DB7E-7FD7-4E48-BDD0-DB5435114E3B}")
struct XOVIBurnFactoryEx3 : IUnknown {
    /// Reads a session of one track once and records it in `count` DVD, BD or HD DVD drives at the same
    /// time. S_OK only says that the job ran: each drive's own HRESULT is in `results`, E_NOTIMPL for
    /// one that holds a CD. `progress` hears from every drive's thread and cannot cancel.
    virtual HRESULT BurnToMultipleDevices(IQVTrackMgr* session, int32_t count, IQVDeviceBase** agents,
                                          IKCDRProgress* progress, uint32_t burnFlags, uint32_t option,
                                          uint32_t* results) = 0;
};
