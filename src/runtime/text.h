#pragma once

#include <cstdarg>
#include <span>
#include <string>
#include <string_view>

/// Has the compiler check a printf-style function. Positions count from 1, and count `this`.
#ifdef __clang__
#define TESSALY_PRINTF(formatAt, argumentsAt) __attribute__((format(printf, formatAt, argumentsAt)))
#else
#define TESSALY_PRINTF(formatAt, argumentsAt) __attribute__((format(gnu_printf, formatAt, argumentsAt)))
#endif

namespace tessaly {

std::string Format(const char* format, ...) TESSALY_PRINTF(1, 2);
std::string FormatV(const char* format, va_list arguments) TESSALY_PRINTF(1, 0);

/// Copies as much of `text` as fits, always terminated. Not for paths, which must never be cut.
void CopyText(std::span<char> target, std::string_view text);

/// The text of a fixed-size field, which may lack its terminator.
std::string_view FieldText(std::span<const char> field);

/// Compares ASCII letters without regard to case.
bool EqualsIgnoringCase(std::string_view left, std::string_view right);

/// Ends a non-empty text with a line feed unless it ends in "\n" or "\n\r"; returns the length.
size_t EnsureTrailingNewline(std::string& text);

} // namespace tessaly
