#pragma once

#include "tessaly/interface.h"

// The items that Tessaly looks up. Each is answered with "yes" or "no".
inline constexpr uint32_t QUIRK_CDTEXT_WRITE = 1;
inline constexpr uint32_t QUIRK_RWINFO_BIT30 = 3;
inline constexpr uint32_t QUIRK_SKIP_SUBCHANNEL = 4; ///< never ask for the catalogue number or an ISRC
inline constexpr uint32_t QUIRK_SLOW_DRIVE = 5;

TESSALY_INTERFACE(IQVDeviceQuirkTable, "{74A8E87F-AE3F-4ABD-B5FF-5742720F3184}")
/// Corrections to what drive models say of themselves, kept in OCDCfg.dat. COM counting.
struct IQVDeviceQuirkTable : IUnknown {
    /// `length` brings the size of `answer` and takes back the length of its text.
    /// E_NO_DEVICE_ENTRY when the table does not know the model. Tessaly passes 1 for `flags`.
    virtual HRESULT Lookup(const char* vendor, const char* product, const char* revision, uint32_t item,
                           char* answer, uint32_t* length, uint32_t flags) = 0;
};
