/*
 * Finds the maker of a recordable CD by the start of its lead-in and describes its dye, code and
 * name. `LookupAtipManufacturer` serves both the code and the description; it tries the old codes
 * exactly, then the current ones without the units of the frame. The extended capacity has a table
 * of its own and needs the nominal lead-out as well.
 */
#include "device/atip_makers.h"

#include <algorithm>
#include <span>

namespace tessaly {
namespace {

constexpr char kUnknownOldCode[] = "Unknown old Manufacturer code";
// Codes from here on mark old entries as illegal, and 0 marks those without a known maker.
constexpr int8_t kFirstIllegalCode = 80;
constexpr uint32_t kCodeNotInTable = 255;
constexpr uint8_t kFirstShortStrategy = 5;

/// Codes given out before the frame's units meant the dye; they match exactly.
constexpr AtipManufacturer kOldCodes[] = {
    {{97, 25, 0}, 80, "ILLEGAL OLD CODE: TDK ???"},
    {{97, 25, 15}, 0, kUnknownOldCode},
    {{97, 27, 25}, 0, kUnknownOldCode},
    {{97, 30, 0}, 0, kUnknownOldCode},
    {{97, 33, 0}, 82, "ILLEGAL OLD CODE: Old CDA Datentr\xE4ger Albrechts GmbH."},
    {{97, 35, 44}, 0, kUnknownOldCode},
    {{97, 39, 0}, 0, kUnknownOldCode},
    {{97, 45, 36}, 83, "ILLEGAL OLD CODE: Old Kodak Photo CD"},
    {{97, 47, 0}, 0, kUnknownOldCode},
    {{97, 47, 30}, 0, kUnknownOldCode},
    {{97, 48, 14}, 0, kUnknownOldCode},
    {{97, 48, 33}, 0, kUnknownOldCode},
    {{97, 49, 0}, 0, kUnknownOldCode},
    {{97, 54, 0}, 0, kUnknownOldCode},
    {{97, 55, 6}, 0, kUnknownOldCode},
    {{97, 57, 0}, 0, kUnknownOldCode},
};

// The frames must end in 0, since the lookup rounds down before it searches; another row would
// never match.
constexpr AtipManufacturer kManufacturers[] = {
    {{97, 15, 0}, 26, "TDK Corporation"},
    {{97, 24, 0}, 25, "Taiyo Yuden Company Limited"},
    {{97, 26, 60}, 3, "CMC Magnetics Corporation"},
    {{97, 27, 20}, 20, "Princo Corporation"},
    {{97, 31, 0}, 22, "Ritek Co."},
    {{97, 34, 20}, 11, "Mitsubishi Chemical Corporation"},
    // Doubtful.
    {{97, 20, 10}, 32, "??? CDA Datentr\xE4ger Albrechts GmbH."},
    {{97, 23, 40}, 32, "??? CDA Datentr\xE4ger Albrechts GmbH."},
    {{97, 24, 40}, 29, "????? Princo Corporation"},
    {{97, 28, 0}, 28, "?????"},
};

struct ExtendedCapacity {
    Msf leadInStart;
    int32_t nominalLeadOut;
    int32_t capacity;
};

constexpr ExtendedCapacity kExtendedCapacities[] = {
    {{97, 35, 44}, 359849, 449700},
    {{97, 26, 50}, 337050, 351205},
    {{97, 32, 0}, 96600, 106502},
};

const AtipManufacturer* Find(std::span<const AtipManufacturer> table, Msf leadInStart) {
    const auto row = std::ranges::find(table, leadInStart, &AtipManufacturer::leadInStart);
    return row != table.end() ? &*row : nullptr;
}

} // namespace

const AtipManufacturer* LookupAtipManufacturer(Msf leadInStart) {
    // The exact search must come first: 97:27:25 is an old code, but rounded to 97:27:20 it would
    // find a current maker.
    if (const AtipManufacturer* row = Find(kOldCodes, leadInStart))
        return row;
    // Changes the local copy: 97:26:66 is looked up as 97:26:60.
    leadInStart.frame -= leadInStart.frame % 10;
    return Find(kManufacturers, leadInStart);
}

int32_t GetAtipManufacturerCode(Msf leadInStart) {
    const AtipManufacturer* row = LookupAtipManufacturer(leadInStart);
    // -1 stays distinct from 0, which a matching row can hold.
    return row ? row->code : -1;
}

AtipDescription DescribeAtipDisc(Msf leadInStart, bool rewritable) {
    const AtipManufacturer* row = LookupAtipManufacturer(leadInStart);
    if (!row)
        return {"unknown", kCodeNotInTable, "unknown (not in table)"};

    const auto code = static_cast<uint32_t>(row->code);
    // Legal codes run from 1 to 79.
    const bool legal = row->code != 0 && row->code < kFirstIllegalCode;
    if (rewritable)
        return {"Phase change", code, legal ? row->name : "Illegal Manufacturer code"};
    if (!legal)
        return {"unknown", code, row->name};
    // Uses the frame as the disc states it, as the lookup rounded only its copy: 97:26:62 is long,
    // 97:26:66 short.
    if (leadInStart.frame % 10 < kFirstShortStrategy)
        return {"Long strategy type (Cyanine, AZO or similar)", code, row->name};
    return {"Short strategy type (Phthalocyanine or similar)", code, row->name};
}

int32_t GetAtipExtendedCapacity(Msf leadInStart, int32_t nominalLeadOut) {
    for (const ExtendedCapacity& row : kExtendedCapacities) {
        // Compared with the units of the frame, and both values must match: 97:26:50 with 337050
        // gives 351205, with any other lead-out 0.
        if (row.leadInStart == leadInStart && row.nominalLeadOut == nominalLeadOut)
            return row.capacity;
    }
    return 0;
}

} // namespace tessaly
