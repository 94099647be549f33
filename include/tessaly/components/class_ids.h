/*
 * Maps each sibling DLL to the class ids requested from it, as compile-time GUID constants. The
 * ids are a binary contract: a component is found by comparing all 16 bytes, so a changed digit
 * still compiles and fails only when the object is created. The interfaces to ask for are declared
 * in the headers beside this one.
 */
#pragma once

// The sibling components. Each is loaded on first use from the folder of Tessaly.dll, or else from
// its registered in-process server path.

#include "tessaly/interface.h"

// titlescope.dll
inline constexpr GUID CLSID_DvdParser = tessaly::GuidFromText("{1A0F0959-3DBA-4361-80C6-F1520D3832F5}");
// Created separately from the parser above, and needed only for IDvdDiscParser2, the second
// attempt at a mounted volume.
inline constexpr GUID CLSID_DvdParser2 = tessaly::GuidFromText("{B21A20C8-B807-4795-996A-EB86DC7F56CF}");

// vobsmith.dll
inline constexpr GUID CLSID_DvdEngine = tessaly::GuidFromText("{7630D6A2-4512-4CA2-915D-F457BC782564}");

// glyphcast.dll
inline constexpr GUID CLSID_TextRenderer = tessaly::GuidFromText("{756B14CC-C0D3-417D-B7B2-CA42DCDCFD64}");

// drivelane.dll
inline constexpr GUID CLSID_VideoAuthoring1 = tessaly::GuidFromText("{E69C308A-0582-4BFF-B3DA-697BB2BB5CDA}");
// A file name covers each id down to the next file name, so all four of these belong to
// drivelane.dll.
inline constexpr GUID CLSID_VideoAuthoring2 = tessaly::GuidFromText("{BB37EFA1-7BA6-437D-99AA-16E023451DE2}");
inline constexpr GUID CLSID_VideoAuthoring3 = tessaly::GuidFromText("{94515F8C-8451-4067-9816-4166B3418F0B}");
inline constexpr GUID CLSID_VideoAuthoring4 = tessaly::GuidFromText("{D19355DC-9045-4B3A-B321-1710330B5AB8}");

// tracewell.dll
inline constexpr GUID CLSID_LogUtility = tessaly::GuidFromText("{9885A107-6FB9-4D28-8864-8DB73413B7E9}");

// quirkbook.dll
inline constexpr GUID CLSID_QuirkTable = tessaly::GuidFromText("{44244D5C-8354-48A5-BE07-0FCA673A8E95}");

// volscan.dll
inline constexpr GUID CLSID_UdfReader1 = tessaly::GuidFromText("{D960A3E9-FF13-46B3-8A8A-2F6F6F9D1FFD}");
// Shares its DLL with the id above, but COM requests a class object by exact id, so neither can
// stand in for the other.
inline constexpr GUID CLSID_UdfReader2 = tessaly::GuidFromText("{F81D4B21-8E41-4283-B854-C2343756A157}");

// volforge.dll
inline constexpr GUID CLSID_UdfWriter1 = tessaly::GuidFromText("{B4282392-EB00-4326-92E3-8CC0A02B9C8D}");
inline constexpr GUID CLSID_UdfWriter2 = tessaly::GuidFromText("{8C68F8A3-0F03-4DAB-970E-4DDDD03ED6B0}");

// fstacker.dll
inline constexpr GUID CLSID_DataDiscBuilder = tessaly::GuidFromText("{66F69E5E-B808-4C51-BD48-E9CC010942AD}");

// pixdecode.dll
inline constexpr GUID CLSID_JpegDecoder = tessaly::GuidFromText("{2DC990CF-AAB3-4DCE-819B-7CE260BFA7FE}");

// chorusmill.dll
inline constexpr GUID CLSID_DvdAudioAuthor = tessaly::GuidFromText("{AED51F91-EBE9-4344-84A6-D116C4EC40D8}");

// imagepour.dll
inline constexpr GUID CLSID_ImageBurner = tessaly::GuidFromText("{AC8BF71E-E41F-4FE7-B58C-E4AC3555C0BF}");
