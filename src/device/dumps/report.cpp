#include "device/dumps/report.h"

#include <cinttypes>

namespace tessaly {
namespace {

using rows::Field;
using rows::Row;

/// `conversion` is what follows a percent sign, up to and including its letter.
std::optional<std::string> Convert(std::string_view conversion, int64_t value, const Row& row) {
    const int digits = conversion.starts_with("02") ? 2 : 1;
    switch (conversion.back()) {
    case 'd':
        return Format("%0*" PRId64, digits, value);
    case 'x':
        return Format("%0*x", digits, static_cast<uint32_t>(value));
    case 'c':
        return Printable(std::string(1, static_cast<char>(value)));
    default:
        const char* name = rows::NameOf(row.names, value);
        return name ? std::optional<std::string>(name) : std::nullopt;
    }
}

std::optional<std::string> Fill(const Row& row, ByteView data) {
    std::string line;
    std::string_view text = row.text;
    Field field;
    for (size_t index = 0, start = 0; (start = text.find('%')) != text.npos; ++index) {
        if (index < row.fields.size() && row.fields[index].size != 0)
            field = row.fields[index];
        else if (field.advances)
            ++field.at;

        const size_t letter = text.find_first_of("dxcs", start);
        const std::optional<int64_t> value = field.Read(data);
        const auto piece =
            value ? Convert(text.substr(start + 1, letter - start), *value, row) : std::nullopt;
        if (!piece)
            return std::nullopt;
        line.append(text.substr(0, start)).append(*piece);
        text.remove_prefix(letter + 1);
    }
    return line.append(text);
}

} // namespace

std::optional<int64_t> rows::Field::Read(ByteView data) const {
    if (!data.Has(at, size))
        return std::nullopt;
    if (bits != 0)
        return data.Bits(at, lowestBit, bits);
    if (highAt != 0)
        return data.U8(highAt) << 8 | data.U8(at);
    if (size == sizeof(int32_t))
        return static_cast<int32_t>(data.Be32(at));
    return static_cast<int64_t>(std::max<uint64_t>(data.Be(at, size), less) - less);
}

const char* rows::NameOf(std::span<const Name> names, int64_t value) {
    const auto found = std::ranges::find_if(
        names, [value](const Name& name) { return name.value == value || name.value == kOther; });
    return found == names.end() ? nullptr : found->text;
}

const rows::Topic* rows::FindTopic(std::span<const Topic> topics, uint16_t code) {
    const auto found = std::ranges::find(topics, code, &Topic::code);
    return found == topics.end() ? nullptr : &*found;
}

void Report::Print(const char* format, ...) const {
    va_list arguments;
    va_start(arguments, format);
    const std::string text = FormatV(format, arguments);
    va_end(arguments);
    Write(text);
}

void Report::Separator() const {
    constexpr size_t kWidth = 56;
    m_sink(m_level, std::string(kWidth, '='), false);
}

void Report::Write(const Row& row, ByteView data) const {
    if (row.condition.size != 0 && row.condition.Read(data) != row.wanted)
        return;
    if (row.routine)
        row.routine(*this, data);
    else if (const std::optional<std::string> line = Fill(row, data))
        Write(*line);
}

void Report::Write(std::span<const Row> table, ByteView data) const {
    for (const Row& row : table)
        Write(row, data);
}

ByteView StatedPart(ByteView reply, size_t lengthSize) {
    return reply.Sub(0, lengthSize + reply.Be(0, lengthSize));
}

std::string Printable(std::string text) {
    std::ranges::replace_if(
        text, [](unsigned char letter) { return letter < ' ' || letter > '~'; }, '.');
    return text;
}

} // namespace tessaly
