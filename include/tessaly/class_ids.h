/*
 * Gives the library's own COM classes and its type library their identities as GUID constants,
 * parsed from text at compile time. Because they are inline, each is a single object across all
 * source files that include it, so the header can define them without link errors.
 */
#pragma once

// The classes of Tessaly.dll. The ProgID of CLSID_<name> is "Tessaly.<name>.1".

#include "tessaly/interface.h"

inline constexpr GUID CLSID_OVXAudioCDManager =
    tessaly::GuidFromText("{F5838CC6-EBBF-46D3-AE67-ED2F8D7218EC}");
inline constexpr GUID CLSID_OVXBurnCom = tessaly::GuidFromText("{9A2436EA-F658-4AC2-8ACB-73072EDD59D1}");
inline constexpr GUID CLSID_OVXDirectCD = tessaly::GuidFromText("{C2F1EEE2-9120-459C-8089-F54C9E15B886}");
inline constexpr GUID CLSID_OVXDLTOutput = tessaly::GuidFromText("{3DEE8BBF-3DD9-462E-84A1-D6B30C305029}");
inline constexpr GUID CLSID_OVXDiscManager = tessaly::GuidFromText("{4CF345DF-8B6E-4AF0-89FB-5689F7904C8F}");
inline constexpr GUID CLSID_DiscImageUtil = tessaly::GuidFromText("{7E89A87F-D90B-493D-9A61-A79C720E7E96}");
inline constexpr GUID CLSID_IQVShareLog = tessaly::GuidFromText("{FE520461-1A47-4D2F-8F0A-D741B1739022}");

// Names the type library, not a class, so the ProgID pattern above does not cover it.
inline constexpr GUID LIBID_TESSALYLib = tessaly::GuidFromText("{A10D8738-B424-49F5-AE07-682C60F77D12}");
