#include "model/output/name_pattern.h"

#include "runtime/text.h"

#include <algorithm>

namespace tessaly {
namespace {

constexpr size_t kWidestField = 259;

/// Takes the leading characters that are among `allowed` off `text`.
std::string_view TakeRun(std::string_view& text, std::string_view allowed) {
    const std::string_view run = text.substr(0, text.find_first_not_of(allowed));
    text.remove_prefix(run.size());
    return run;
}

size_t TakeNumber(std::string_view& text) {
    size_t number = 0;
    for (const char digit : TakeRun(text, "0123456789"))
        number = std::min(number * 10 + static_cast<size_t>(digit - '0'), kWidestField + 1);
    return number;
}

bool TakePrefix(std::string_view& text, std::string_view prefix) {
    const bool found = text.starts_with(prefix);
    text.remove_prefix(found ? prefix.size() : 0);
    return found;
}

/// Takes one conversion, from behind its percent sign, off `text` and applies it.
std::optional<std::string> TakeConversion(std::string_view& text, uint32_t number) {
    const std::string_view flags = TakeRun(text, "-+ #0");
    const auto has = [flags](char flag) { return flags.find(flag) != std::string_view::npos; };
    const size_t width = TakeNumber(text);
    const bool hasPrecision = TakePrefix(text, ".");
    const size_t precision = hasPrecision ? TakeNumber(text) : 1;
    for (const char* size : {"hh", "h", "ll", "l", "I32", "I64"}) {
        if (TakePrefix(text, size))
            break;
    }
    if (width > kWidestField || precision > kWidestField)
        return std::nullopt;

    const auto digits = static_cast<int>(precision);
    std::string prefix;
    std::string field;
    if (TakePrefix(text, "d") || TakePrefix(text, "i")) {
        prefix = has('+') ? "+" : has(' ') ? " " : "";
        field = Format("%.*u", digits, number);
    } else if (TakePrefix(text, "u")) {
        field = Format("%.*u", digits, number);
    } else if (TakePrefix(text, "o")) {
        field = Format(has('#') ? "%#.*o" : "%.*o", digits, number);
    } else if (const bool upper = TakePrefix(text, "X"); upper || TakePrefix(text, "x")) {
        prefix = !has('#') || number == 0 ? "" : upper ? "0X" : "0x";
        field = Format(upper ? "%.*X" : "%.*x", digits, number);
    } else {
        return std::nullopt;
    }

    const size_t padding = width - std::min(width, prefix.size() + field.size());
    if (has('-'))
        return prefix + field + std::string(padding, ' ');
    if (has('0') && !hasPrecision)
        return prefix + std::string(padding, '0') + field;
    return std::string(padding, ' ') + prefix + field;
}

} // namespace

std::optional<std::string> ExpandNamePattern(std::string_view pattern, uint32_t number) {
    std::string name;
    bool converted = false;
    while (!pattern.empty()) {
        if (TakePrefix(pattern, "%%")) {
            name += '%';
        } else if (TakePrefix(pattern, "%")) {
            const auto field = converted ? std::nullopt : TakeConversion(pattern, number);
            if (!field)
                return std::nullopt;
            name += *field;
            converted = true;
        } else {
            name += pattern.front();
            pattern.remove_prefix(1);
        }
    }
    return name;
}

} // namespace tessaly
