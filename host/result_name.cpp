/*
 * Turns result codes into names and descriptions by searching one constant table, built from the
 * library's own list and the standard COM codes. Both public functions try the table first and
 * differ in their fallback: ResultName formats the number, while ResultText asks Windows.
 */
#include "tessaly/host/result_name.h"

#include <cstdio>

namespace tessaly::host {
namespace {

struct NamedResult {
    HRESULT result;
    const char* name;
    const char* text;
};

// clang-format off
#define ROW(name, value, text) {name, #name, text},
// The # operator turns the constant's identifier into its name string, so the two cannot drift
// apart.
#define STANDARD(name, text) {name, #name, text},
constexpr NamedResult kNames[] = {
    TESSALY_RESULTS(ROW)
    STANDARD(S_OK,                      "success")
    STANDARD(S_FALSE,                   "success; from DllCanUnloadNow, objects are still alive")
    STANDARD(E_NOTIMPL,                 "the call or its combination of arguments is not supported")
    STANDARD(E_NOINTERFACE,             "a component is missing, or an object lacks an interface")
    STANDARD(E_POINTER,                 "a pointer argument is null")
    STANDARD(E_ABORT,                   "cancelled through the progress callback")
    STANDARD(E_FAIL,                    "a failure with no more specific code")
    STANDARD(E_OUTOFMEMORY,             "out of memory")
    STANDARD(E_INVALIDARG,              "an argument is not valid")
    STANDARD(E_UNEXPECTED,              "an unexpected failure")
    STANDARD(CLASS_E_NOAGGREGATION,     "the class cannot be aggregated")
    STANDARD(CLASS_E_CLASSNOTAVAILABLE, "the library does not offer the class")
};
#undef STANDARD
#undef ROW
// clang-format on

const NamedResult* Find(HRESULT result) {
    // The first match wins, so if two rows share a value, the earlier one supplies the name and
    // text.
    for (const NamedResult& row : kNames) {
        if (row.result == result)
            return &row;
    }
    return nullptr;
}

} // namespace

std::string ResultName(HRESULT result) {
    if (const NamedResult* row = Find(result))
        return row->name;
    // Room for "0x", eight digits and the terminating null, as in "0x80070005".
    char digits[11];
    std::snprintf(digits, sizeof digits, "0x%08X", static_cast<unsigned>(result));
    return digits;
}

std::string ResultText(HRESULT result) {
    if (const NamedResult* row = Find(result))
        return row->text;
    char text[512] = {};
    // Inserts are ignored because no arguments are passed for placeholders such as %1. On failure
    // the length is 0 and the message stays empty.
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                        static_cast<DWORD>(result), 0, text, sizeof text, nullptr);
    std::string message(text, length);
    // Cuts the trailing period and line break: "Access is denied.\r\n" becomes "Access is denied".
    // If nothing else is found, npos + 1 wraps to 0 and the whole text is erased.
    message.erase(message.find_last_not_of(" .\r\n") + 1);
    return message;
}

} // namespace tessaly::host
