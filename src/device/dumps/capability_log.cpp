/*
 * Writes one description of each drive model to a log, using an INI file as the record of models
 * already done. `LogCapabilitiesOnce` checks that record, takes the drive's busy mark, has
 * `WriteCapabilities` dump the drive between two framed headings, and then marks the model.
 * Reasons not to log, such as a missing file or a busy drive, return S_OK.
 */
#include "device/dumps/capability_log.h"

#include "device/dumps/report.h"
#include "device/quirks.h"
#include "runtime/com/hand_counted.h"
#include "runtime/component_loader.h"
#include "runtime/component_versions.h"
#include "runtime/file_log.h"
#include "runtime/files.h"
#include "runtime/module.h"
#include "tessaly/diagnostics.h"

namespace tessaly {
namespace {

constexpr uint32_t kSelection = DEVDUMP_PROFILE | DEVDUMP_FEATURE | DEVDUMP_PERFORMANCE |
                                DEVDUMP_BUFFERCAPACITY | DEVDUMP_READCAPACITY | DEVDUMP_DEVICEINFO;

/// A drive's text without the characters that would give an INI file another structure.
std::string IndexText(const std::string& driveText) {
    std::string text = Printable(driveText);
    // "RW[1]=A" becomes "RW.1..A", for example. Names that differ in just these characters share
    // one entry.
    std::ranges::replace_if(
        text, [](char letter) { return std::string_view("[]=;").find(letter) != std::string_view::npos; },
        '.');
    return text;
}

void WriteFrame(IXLogUtil2& log, const char* prefix, const DriveModel& model) {
    constexpr const char* kRule = "===========================================";
    log.WriteFormatted(0, FALSE, FALSE, "%s", kRule);
    // The drive's texts are passed as arguments, so a percent sign in them is not taken for a
    // format.
    log.WriteFormatted(0, FALSE, TRUE, "%s[%s] - [%s] - [%s]", prefix, model.vendor.c_str(),
                       model.product.c_str(), model.revision.c_str());
    log.WriteFormatted(0, FALSE, FALSE, "%s", kRule);
}

HRESULT WriteCapabilities(IQVDeviceBase& agent, const DriveModel& model) {
    const auto log = MakeRef<CXFileBaseLogUtil>();
    RETURN_IF_FAILED(log->OpenExisting(Module().capabilityLog));
    DumpRelatedDllInformation(log.Get());
    ComPtr<XOVIDeviceParse> diagnostics;
    RETURN_IF_FAILED(CreateComponent(CLSID_OVXBurnCom, diagnostics));
    WriteFrame(*log, "", model);
    RETURN_IF_FAILED(diagnostics->DumpDeviceInfo(&agent, kSelection, 0, log.Get()));
    WriteFrame(*log, "End of ", model);
    // The result of closing is returned too, so a log that fails to close leaves the model
    // unmarked.
    return log->Close();
}

} // namespace

HRESULT LogCapabilitiesOnce(IQVDeviceBase& agent) {
    const std::string& index = Module().modelIndex;
    if (!FileExists(index))
        return S_OK;
    DriveModel model;
    RETURN_IF_FAILED(model.Read(agent));
    const std::string section = IndexText(model.vendor);
    const std::string key = IndexText(model.Key());

    char mark[128] = {};
    // The call returns the number of characters copied, so anything but 0 means that the key
    // already has a value.
    if (GetPrivateProfileStringA(section.c_str(), key.c_str(), "", mark, sizeof mark, index.c_str()) != 0 ||
        !FileExists(Module().capabilityLog))
        return S_OK;
    // The dump tries out write parameters, which would undo those of a job that has the drive: its test
    // write would become a real one. The model is then logged another time.
    IQVDeviceBase5* busyMark = nullptr;
    RETURN_IF_FAILED(Borrow(&agent, busyMark));
    if (FAILED(busyMark->Ex_CheckAndSetDeviceBusyState()))
        return S_OK;
    // Set up after the busy mark was gained, so a mark held by another job is not cleared. It also
    // runs when the dump fails.
    const ScopeExit clear([&] { busyMark->Ex_ClearDeviceBusyState(); });
    RETURN_IF_FAILED(WriteCapabilities(agent, model));
    // The key serves as its own value, which is what makes the lookup above find it next time.
    WritePrivateProfileStringA(section.c_str(), key.c_str(), key.c_str(), index.c_str());
    return S_OK;
}

} // namespace tessaly
