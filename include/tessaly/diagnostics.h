#pragma once

#include "tessaly/device.h"
#include "tessaly/log.h"

// The blocks of a report, in the order in which they are written.
inline constexpr uint32_t DEVDUMP_PROFILE = 0x4; ///< the profiles and features of GET CONFIGURATION
inline constexpr uint32_t DEVDUMP_FEATURE = 0x8; ///< the mode pages
inline constexpr uint32_t DEVDUMP_PERFORMANCE = 0x10;
inline constexpr uint32_t DEVDUMP_BUFFERCAPACITY = 0x20;
inline constexpr uint32_t DEVDUMP_READCAPACITY = 0x40;
inline constexpr uint32_t DEVDUMP_DISCINFO = 0x80;
inline constexpr uint32_t DEVDUMP_DEVICEINFO = 0x100;
inline constexpr uint32_t DEVDUMP_READDISCINFORMATION = 0x200;
inline constexpr uint32_t DEVDUMP_DVDSTRUCTURE = 0x400;
/// Which write parameters the drive accepts; nothing is recorded. The block's result is the drive's
/// answer to the last combination.
inline constexpr uint32_t DEVDUMP_TESTWRITEMODE = 0x1;
inline constexpr uint32_t DEVDUMP_TOCPMAATIP = 0x2000;
/// The same block, with the disc's and the drive's words before it and a disc manager's view after it.
inline constexpr uint32_t DEVDUMP_TOCPMAATIP_FULL = 0x800;
inline constexpr uint32_t DEVDUMP_FORMATCAPACITY = 0x1000;
/// Has the logging utility write a tape's labels and blocks to c:\Orvane_DLT_DDPInfo.txt. Fails on a
/// recorder.
inline constexpr uint32_t DEVDUMP_TESTDLT = 0x2;

TESSALY_INTERFACE(XOVIDeviceParse, "{26047EAA-A7B6-4084-9C9A-1BDFAAF33652}")
/// An interface of CLSID_OVXBurnCom. COM counting.
struct XOVIDeviceParse : IUnknown {
    /// Writes the selected DEVDUMP_ blocks about an agent's drive, indented by `level`, and returns the
    /// result of the last. A command that the drive refuses is a line of the report. The drive is left
    /// open or closed as it was found; it must not be recording. The flag words are listed only in a
    /// log that offers `IXLogUtil2`.
    virtual HRESULT DumpDeviceInfo(IQVDeviceBase* agent, uint32_t selection, uint32_t level,
                                   IXLogUtil* log) = 0;
};
