/*
 * Looks up the maker, dye and extended capacity that belong to an ATIP lead-in time and compares
 * them with a table of expected answers.
 */
#include "device/atip_makers.h"

#include <gmock/gmock.h>

namespace tessaly::test {
namespace {

TEST(AtipMakers, TheLeadInTimeGivesMakerAndDye) {
    const struct {
        Msf time;
        bool rewritable;
        const char* dye;
        uint32_t code;
        const char* name;
    } cases[] = {
        {{97, 24, 1}, false, "Long strategy", 25, "Taiyo Yuden Company Limited"},
        {{97, 24, 5}, false, "Short strategy", 25, "Taiyo Yuden Company Limited"},
        {{97, 34, 23}, true, "Phase change", 11, "Mitsubishi Chemical Corporation"},
        {{97, 25, 0}, false, "unknown", 80, "ILLEGAL OLD CODE: TDK ???"},
        {{97, 25, 0}, true, "Phase change", 80, "Illegal Manufacturer code"},
        {{97, 27, 25}, false, "unknown", 0, "Unknown old Manufacturer code"},
        {{97, 59, 0}, true, "unknown", 255, "unknown (not in table)"},
    };
    // Maker and dye are separate answers: 97:24:01 and 97:24:05 share code 25 but differ in
    // strategy, and for 97:25:00 the rewritable flag changes both texts while the code stays 80.
    for (const auto& row : cases) {
        const AtipDescription found = DescribeAtipDisc(row.time, row.rewritable);
        EXPECT_THAT(found.dye, testing::StartsWith(row.dye));
        EXPECT_EQ(found.code, row.code);
        EXPECT_STREQ(found.name, row.name);
    }
    EXPECT_EQ(GetAtipManufacturerCode({97, 27, 24}), 20);
    // The bare lookup answers -1 for this time, where the description above carries 255.
    EXPECT_EQ(GetAtipManufacturerCode({97, 59, 0}), -1);
    // 359,849 is 79:59:74 as a sector address: (79 * 60 + 59) * 75 + 74 - 150. One sector less
    // gives no extended capacity.
    EXPECT_EQ(GetAtipExtendedCapacity({97, 35, 44}, 359849), 449700);
    EXPECT_EQ(GetAtipExtendedCapacity({97, 35, 44}, 359848), 0);
}

} // namespace
} // namespace tessaly::test
