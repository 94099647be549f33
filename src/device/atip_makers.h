#pragma once

// The start of the lead-in, as a recordable CD states it in its ATIP, names its maker: the minute, the
// second and the tens of the frame. The units of the frame tell the dye. Only some makers are known.

#include "cdformat/msf.h"

namespace tessaly {

struct AtipManufacturer {
    Msf leadInStart;
    int16_t code = 0;
    const char* name = "";
};

/// Null when no row matches.
const AtipManufacturer* LookupAtipManufacturer(Msf leadInStart);

/// -1 when no row matches.
int32_t GetAtipManufacturerCode(Msf leadInStart);

/// The texts are in code page 1252.
struct AtipDescription {
    const char* dye = "";
    uint32_t code = 0;
    const char* name = "";
};

AtipDescription DescribeAtipDisc(Msf leadInStart, bool rewritable);

/// The blocks that a disc holds although its ATIP states fewer; 0 for a disc not known to.
int32_t GetAtipExtendedCapacity(Msf leadInStart, int32_t nominalLeadOut);

} // namespace tessaly
