/*
 * Turns what is reported through callbacks into vectors and strings that a test can read
 * afterwards. ProgressRecord takes its lock in each method here and hands out copies, so it may be
 * read while reports still arrive on another thread; SinkRecord has no lock. TextLog's writing
 * methods all end in WriteText, which appends to `text`.
 */
#include "support/callbacks.h"

#include <cstdarg>
#include <cstdio>

namespace tessaly::test {
namespace {

// Cuts the text at 4095 characters. It uses up `arguments`, so the caller can do nothing more with
// them but va_end.
std::string Formatted(const char* format, va_list arguments) {
    char text[4096];
    std::vsnprintf(text, sizeof text, format, arguments);
    return text;
}

} // namespace

HRESULT ProgressRecord::SetStage(uint32_t code) {
    const std::scoped_lock lock(m_lock);
    m_stages.push_back(code);
    // A repeated code opens a new step too, so steps match calls, not distinct stages.
    m_steps.push_back({code, {}});
    return S_OK;
}

HRESULT ProgressRecord::SetProgress(uint32_t percent, uint32_t* cancel) {
    const std::scoped_lock lock(m_lock);
    m_percents.push_back(percent);
    // Percentages 0 and 50 with stage 5 between them give the steps {0, {0}} and {5, {50}}.
    if (m_steps.empty())
        m_steps.push_back({0, {}});
    m_steps.back().percents.push_back(percent);
    // `*cancel` is set here but not cleared, so the caller has to give it its first value.
    if (cancel && m_cancelFrom && percent >= *m_cancelFrom)
        *cancel = 1;
    return S_OK;
}

std::vector<uint32_t> ProgressRecord::Stages() const {
    const std::scoped_lock lock(m_lock);
    return m_stages;
}

std::vector<uint32_t> ProgressRecord::Percents() const {
    const std::scoped_lock lock(m_lock);
    return m_percents;
}

std::vector<ProgressRecord::Step> ProgressRecord::Steps() const {
    const std::scoped_lock lock(m_lock);
    return m_steps;
}

// The threshold set by CancelFrom stays in force.
void ProgressRecord::Clear() {
    const std::scoped_lock lock(m_lock);
    m_stages.clear();
    m_percents.clear();
    m_steps.clear();
}

HRESULT SinkRecord::LogEntry(uint32_t sourceId, uint32_t type, const SYSTEMTIME* time, const char* file,
                             const int32_t* line, uint32_t level, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    entries.push_back({sourceId, type, time != nullptr,
                       file ? std::optional<std::string>(file) : std::nullopt,
                       line ? std::optional(*line) : std::nullopt, level, Formatted(format, arguments)});
    va_end(arguments);
    return answer;
}

std::string SinkRecord::Text() const {
    std::string text;
    for (const Entry& entry : entries)
        text += entry.text;
    return text;
}

HRESULT TextLog::QueryInterface(REFIID iid, void** object) {
    *object = FindInterface(iid);
    return *object ? S_OK : E_NOINTERFACE;
}

HRESULT TextLog::WriteLine(int32_t indent, const char* line, BOOL numbered, BOOL stamped) {
    return WriteText(indent, (std::string(line) + '\n').c_str(), numbered, stamped);
}

HRESULT TextLog::WriteFormatted(int32_t indent, BOOL numbered, BOOL stamped, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const std::string line = Formatted(format, arguments);
    va_end(arguments);
    return WriteLine(indent, line.c_str(), numbered, stamped);
}

// Indents each piece, even one that continues a line. `indent` must not be negative, as the cast
// would make it huge.
HRESULT TextLog::WriteText(int32_t indent, const char* piece, BOOL /*numbered*/, BOOL /*stamped*/) {
    text.append(4 * static_cast<size_t>(indent), ' ').append(piece);
    return S_OK;
}

HRESULT TextLog::WriteFormattedEx(int32_t indent, BOOL numbered, BOOL stamped, BOOL lineFeed,
                                  const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const std::string piece = Formatted(format, arguments) + (lineFeed ? "\n" : "");
    va_end(arguments);
    return WriteText(indent, piece.c_str(), numbered, stamped);
}

} // namespace tessaly::test
