#include "tessaly/host/result_name.h"

#include <cstdio>

namespace tessaly::host {
namespace {

struct NamedResult {
    HRESULT result;
    const char* name;
};

// clang-format off
#define ROW(name, ...) {name, #name},
constexpr NamedResult kNames[] = {
    TESSALY_RESULTS(ROW)
    ROW(S_OK) ROW(S_FALSE) ROW(E_NOTIMPL) ROW(E_NOINTERFACE) ROW(E_POINTER) ROW(E_ABORT) ROW(E_FAIL)
    ROW(E_OUTOFMEMORY) ROW(E_INVALIDARG) ROW(E_UNEXPECTED) ROW(CLASS_E_NOAGGREGATION)
    ROW(CLASS_E_CLASSNOTAVAILABLE)
};
#undef ROW
// clang-format on

} // namespace

std::string ResultName(HRESULT result) {
    for (const NamedResult& row : kNames) {
        if (row.result == result)
            return row.name;
    }
    char digits[11];
    std::snprintf(digits, sizeof digits, "0x%08X", static_cast<unsigned>(result));
    return digits;
}

} // namespace tessaly::host
