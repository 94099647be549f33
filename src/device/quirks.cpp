#include "device/quirks.h"

#include "runtime/error.h"
#include "runtime/text.h"

namespace tessaly {
namespace {

HRESULT ReadText(IQVDeviceBase& drive, HRESULT (IQVDeviceBase::*getter)(char*), std::string& text) {
    char field[DEVICE_TEXT_SIZE] = {};
    RETURN_IF_FAILED((drive.*getter)(field));
    text = FieldText(field);
    return S_OK;
}

} // namespace

HRESULT DriveModel::Read(IQVDeviceBase& drive) {
    RETURN_IF_FAILED(ReadText(drive, &IQVDeviceBase::GetVendor, vendor));
    RETURN_IF_FAILED(ReadText(drive, &IQVDeviceBase::GetProduct, product));
    return ReadText(drive, &IQVDeviceBase::GetRevision, revision);
}

std::optional<std::string> LookupQuirk(IQVDeviceQuirkTable& table, const DriveModel& model, uint32_t item) {
    char answer[128] = {};
    uint32_t length = sizeof answer;
    if (table.Lookup(model.vendor.c_str(), model.product.c_str(), model.revision.c_str(), item, answer,
                     &length, 1) == E_NO_DEVICE_ENTRY)
        return std::nullopt;
    return std::string(FieldText(answer).substr(0, length));
}

std::optional<bool> AsYesOrNo(std::string_view answer) {
    if (EqualsIgnoringCase(answer, "yes"))
        return true;
    return EqualsIgnoringCase(answer, "no") ? std::optional(false) : std::nullopt;
}

} // namespace tessaly
