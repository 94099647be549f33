#include "device/tape_sense.h"

#include <span>

namespace tessaly {
namespace {

struct SenseRow {
    uint8_t code;
    HRESULT result;
};

constexpr SenseRow kByAdditionalCode[] = {
    {0x3A, E_TAPE_NO_MEDIUM},      // medium not present
    {0x04, E_TAPE_NOT_READY},      // logical unit not ready
    {0x0C, E_TAPE_WRITE},          // write error
    {0x27, E_TAPE_VERIFY},         // write protected
    {0x28, E_TAPE_MEDIUM_CHANGED}, // not ready to ready change
    {0x53, E_TAPE_LOAD},           // media load or eject failed
};

constexpr SenseRow kByKey[] = {
    {0x02, E_TAPE_NO_MEDIUM},    // not ready
    {0x03, E_TAPE_MEDIUM_ERROR}, // medium error
    {0x0D, E_TAPE_OVERFLOW},     // volume overflow
};

std::optional<HRESULT> Find(std::span<const SenseRow> rows, uint8_t code) {
    for (const SenseRow& row : rows) {
        if (row.code == code)
            return row.result;
    }
    return std::nullopt;
}

} // namespace

std::optional<HRESULT> TapeSenseError(uint8_t senseKey, uint8_t asc) {
    if (senseKey == 0)
        return std::nullopt;
    const auto result = Find(kByAdditionalCode, asc);
    return result ? result : Find(kByKey, senseKey);
}

} // namespace tessaly
