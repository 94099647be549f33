#pragma once

// Readable reports of a drive's replies. A report is mostly a table of rows, each a line of text and
// the fields that fill it, written in the byte and bit numbers of the reply's layout in MMC.

#include "runtime/bytes.h"
#include "runtime/text.h"

#include <array>
#include <functional>
#include <optional>

namespace tessaly {

class Report;

namespace rows {

/// A big-endian number in a reply.
struct Field {
    uint16_t at = 0;
    /// In bytes; 0 stands for no field.
    uint8_t size = 0;
    uint8_t lowestBit = 0;
    /// 0 for all of them.
    uint8_t bits = 0;
    /// Where a number that MMC widened later has its high byte; 0 for none.
    uint8_t highAt = 0;
    uint8_t less = 0;
    bool advances = false;

    /// Empty when the field lies outside `data`. Four bytes are a signed number.
    std::optional<int64_t> Read(ByteView data) const;
};

constexpr Field Bytes(uint16_t first, uint16_t last) {
    return {.at = first, .size = static_cast<uint8_t>(last - first + 1)};
}

constexpr Field Byte(uint16_t at) {
    return Bytes(at, at);
}

constexpr Field Bits(uint16_t at, uint8_t highest, uint8_t lowest) {
    return {.at = at, .size = 1, .lowestBit = lowest, .bits = static_cast<uint8_t>(highest - lowest + 1)};
}

constexpr Field Bit(uint16_t at, uint8_t bit) {
    return Bits(at, bit, bit);
}

constexpr Field HighAndLow(uint8_t high, uint16_t low) {
    return {.at = low, .size = 1, .highAt = high};
}

/// One byte for each remaining conversion of the text.
constexpr Field BytesFrom(uint16_t first) {
    return {.at = first, .size = 1, .advances = true};
}

/// How many bytes the reply says it has from `first` on; its length field does not count itself.
constexpr Field LengthFrom(uint8_t first) {
    return {.size = 2, .less = static_cast<uint8_t>(first - 2)};
}

struct Name {
    int64_t value;
    const char* text;
};

/// The value of a list's last name, when that is for all values not listed.
inline constexpr int64_t kOther = INT64_MIN;

/// Null for a value without a name.
const char* NameOf(std::span<const Name> names, int64_t value);

/// One line. The conversions of `text` (%d, %x and their %02 forms, %c, and %s for a name) take the
/// fields in turn, and the last field serves all that remain. The line is left out when a field lies
/// outside the data or a value has no name.
struct Row {
    const char* text = nullptr;
    std::array<Field, 3> fields = {};
    std::span<const Name> names = {};
    Field condition = {};
    int64_t wanted = 0;
    /// Takes the place of `text`, for lines that no table can describe.
    void (*routine)(const Report&, ByteView) = nullptr;
};

constexpr Row Line(const char* text, Field first = {}, Field second = {}, Field third = {}) {
    return {.text = text, .fields = {first, second, third}};
}

constexpr Row Named(const char* text, Field field, std::span<const Name> names) {
    return {.text = text, .fields = {field}, .names = names};
}

constexpr Row OneOf(Field field, std::span<const Name> lines) {
    return Named("%s", field, lines);
}

constexpr Row When(Field condition, int64_t wanted, const char* text, Field first = {}, Field second = {}) {
    return {.text = text, .fields = {first, second}, .condition = condition, .wanted = wanted};
}

constexpr Row If(Field bit, const char* text, Field first = {}, Field second = {}) {
    return When(bit, 1, text, first, second);
}

constexpr Row Unless(Field bit, const char* text) {
    return When(bit, 0, text);
}

constexpr Row Call(void (*routine)(const Report&, ByteView)) {
    return {.routine = routine};
}

/// What is said of one feature, mode page or disc structure. `title` may be null.
struct Topic {
    uint16_t code;
    const char* title;
    std::span<const Row> rows = {};
};

/// Null for an unknown code.
const Topic* FindTopic(std::span<const Topic> topics, uint16_t code);

} // namespace rows

/// Takes a report's lines at one level of indent.
class Report {
public:
    using Sink = std::function<void(int32_t level, const std::string& text, bool numbered)>;

    Report(Sink sink, int32_t level) : m_sink(std::move(sink)), m_level(level) {}

    Report Deeper() const { return {m_sink, m_level + 1}; }

    void Write(const std::string& text) const { m_sink(m_level, text, true); }
    void Print(const char* format, ...) const TESSALY_PRINTF(2, 3);
    void Separator() const;

    void Write(const rows::Row& row, ByteView data) const;
    void Write(std::span<const rows::Row> table, ByteView data) const;

private:
    Sink m_sink;
    int32_t m_level;
};

/// `reply` without what lies behind the end stated in its first `lengthSize` bytes.
ByteView StatedPart(ByteView reply, size_t lengthSize = 2);

/// A text from a drive or a disc, with "." for whatever could end or break a line.
std::string Printable(std::string text);

} // namespace tessaly
