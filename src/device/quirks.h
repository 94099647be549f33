#pragma once

#include "runtime/com/interface_table.h"
#include "tessaly/components/quirk_table.h"
#include "tessaly/device.h"

#include <optional>
#include <string>

namespace tessaly {

/// A drive model, by its INQUIRY texts.
struct DriveModel {
    std::string vendor;
    std::string product;
    std::string revision;

    HRESULT Read(IQVDeviceBase& drive);
    std::string Key() const { return vendor + product + revision; }
};

/// The table's answer for one QUIRK_ item, which may be empty; none for a model that it does not know.
std::optional<std::string> LookupQuirk(IQVDeviceQuirkTable& table, const DriveModel& model, uint32_t item);

/// None for an answer that is neither "yes" nor "no".
std::optional<bool> AsYesOrNo(std::string_view answer);

} // namespace tessaly
