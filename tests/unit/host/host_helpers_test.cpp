/*
 * Checks the names and texts given for results, and the ways in which creating an object from a
 * library succeeds or fails. Both tests use real Windows messages and libraries, with nothing
 * simulated.
 */
#include "tessaly/burn.h"
#include "tessaly/class_ids.h"
#include "tessaly/components/class_ids.h"
#include "tessaly/host/com_object.h"
#include "tessaly/host/create_object.h"
#include "tessaly/host/result_name.h"

#include <gmock/gmock.h>

namespace tessaly::test {
namespace {

using host::ComPtr;

TEST(ResultNames, NameAndExplainTessalysResultsAndWindowsOnes) {
    // A result without a name shows as its hex number. An empty third column skips the comparison
    // of the text, which for a Windows error depends on the system.
    const std::tuple<HRESULT, const char*, const char*> cases[] = {
        {E_NO_DISC, "E_NO_DISC", "no disc, or none that can be written"},
        {E_FILE_CREATE, "E_FILE_CREATE", "an output file cannot be created"},
        {E_NO_DEVICE_ENTRY, "E_NO_DEVICE_ENTRY", "the quirk table does not know the drive"},
        {E_ABORT, "E_ABORT", "cancelled through the progress callback"},
        {HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND), "0x8007007E", ""},
        {HRESULT(0x8004FFFF), "0x8004FFFF", ""},
    };
    for (const auto& [result, name, text] : cases) {
        EXPECT_EQ(host::ResultName(result), name);
        if (*text) {
            EXPECT_EQ(host::ResultText(result), text) << name;
        }
    }
    // Windows' own message, whatever its words, without the full stop and line end it comes with.
    const std::string windows = host::ResultText(HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND));
    EXPECT_THAT(windows, testing::Not(testing::AnyOf(testing::IsEmpty(), testing::EndsWith("."),
                                                     testing::EndsWith("\n"))));
}

TEST(CreateObject, MakesAClassOfALibraryBesideTheProgram) {
    ComPtr<XOVIBurnDataMgr> engine;
    EXPECT_EQ(host::CreateObject(CLSID_OVXBurnCom, IID_PPV_ARGS(engine.GetAddressOf())), S_OK);
    EXPECT_NE(engine, nullptr);

    // The three failures differ in their reason: no such library, a library that serves no
    // classes, and a library that does not know this class. The last two share one result.
    ComPtr<IUnknown> other;
    EXPECT_EQ(host::CreateObject(CLSID_OVXBurnCom, IID_PPV_ARGS(other.GetAddressOf()), "missing.dll"),
              HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(host::CreateObject(CLSID_OVXBurnCom, IID_PPV_ARGS(other.GetAddressOf()), "kernel32.dll"),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(host::CreateObject(CLSID_DvdParser, IID_PPV_ARGS(other.GetAddressOf())),
              CLASS_E_CLASSNOTAVAILABLE);
    // A failed call must leave the pointer null.
    EXPECT_EQ(other, nullptr);
}

} // namespace
} // namespace tessaly::test
