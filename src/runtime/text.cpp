/*
 * Builds and compares short texts; FormatV sizes its output in a first pass and fills it in a
 * second.
 */
#include "runtime/text.h"

#include <algorithm>
#include <cstdio>

namespace tessaly {

std::string Format(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string text = FormatV(format, arguments);
    va_end(arguments);
    return text;
}

std::string FormatV(const char* format, va_list arguments) {
    // The measuring pass uses up its argument list, so it gets a copy and the original is left for
    // the writing pass.
    va_list measured;
    va_copy(measured, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measured);
    va_end(measured);

    // A negative length means a formatting error and gives an empty text.
    std::string text(std::max(length, 0), '\0');
    // The extra byte is the string's own terminator, which vsnprintf overwrites with another zero.
    std::vsnprintf(text.data(), text.size() + 1, format, arguments);
    return text;
}

void CopyText(std::span<char> target, std::string_view text) {
    if (!target.empty())
        target[text.copy(target.data(), target.size() - 1)] = '\0';
}

std::string_view FieldText(std::span<const char> field) {
    return {field.begin(), std::ranges::find(field, '\0')};
}

bool EqualsIgnoringCase(std::string_view left, std::string_view right) {
    const auto lower = [](char letter) {
        return letter >= 'A' && letter <= 'Z' ? letter - 'A' + 'a' : letter;
    };
    return std::ranges::equal(left, right, {}, lower, lower);
}

size_t EnsureTrailingNewline(std::string& text) {
    if (!text.empty() && !text.ends_with('\n') && !text.ends_with("\n\r"))
        text += '\n';
    return text.size();
}

} // namespace tessaly
