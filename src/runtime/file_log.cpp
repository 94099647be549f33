#include "runtime/file_log.h"

#include "runtime/files.h"
#include "runtime/text.h"
#include "runtime/windows_version.h"

namespace tessaly {
namespace {

constexpr uint64_t kLargestAppendedLog = 8388608;
constexpr uint32_t kWritesPerFlush = 128;
constexpr size_t kLineSize = 1024;

} // namespace

HRESULT CXFileBaseLogUtil::Open(const std::string& path, bool append, bool lineNumbers, bool timeStamps,
                                bool banner, int32_t indentWidth) {
    const std::scoped_lock lock(m_lock);
    m_file.reset();
    m_file.reset(std::fopen(path.c_str(), append ? "a+t" : "w+t"));
    if (!m_file)
        return Fail(E_FAIL);
    m_path = path;
    m_lineNumbers = lineNumbers;
    m_timeStamps = timeStamps;
    m_indentWidth = indentWidth;
    m_nextLine = 1;
    if (banner)
        WriteOsBanner();
    return S_OK;
}

HRESULT CXFileBaseLogUtil::OpenExisting(const std::string& path) {
    uint64_t size = 0;
    return GetFileSizeByPath(path, &size) ? Open(path, size <= kLargestAppendedLog) : S_FALSE;
}

HRESULT CXFileBaseLogUtil::Close() {
    const std::scoped_lock lock(m_lock);
    m_file.reset();
    return S_OK;
}

HRESULT CXFileBaseLogUtil::WriteLine(int32_t indent, const char* text, BOOL numbered, BOOL stamped) {
    return WriteTextEx(indent, text, numbered, stamped, TRUE);
}

HRESULT CXFileBaseLogUtil::WriteFormatted(int32_t indent, BOOL numbered, BOOL stamped, const char* format,
                                          ...) {
    if (!format)
        return E_FAIL;
    char text[kLineSize];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);

    const std::scoped_lock lock(m_lock);
    WriteLine(indent, text, numbered, stamped);
    return Reopen();
}

HRESULT CXFileBaseLogUtil::WriteText(int32_t indent, const char* text, BOOL numbered, BOOL stamped) {
    const std::scoped_lock lock(m_lock);
    if (!m_file || !text)
        return E_FAIL;
    const std::string_view view = text;
    WritePrefix(indent, numbered && !view.ends_with('\n') && !view.ends_with('\r'), stamped);
    return WriteRaw(text, FALSE);
}

HRESULT CXFileBaseLogUtil::WriteFormattedEx(int32_t indent, BOOL numbered, BOOL stamped, BOOL lineFeed,
                                            const char* format, ...) {
    if (!format)
        return E_FAIL;
    char text[kLineSize];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);

    const std::scoped_lock lock(m_lock);
    const HRESULT result = WriteTextEx(indent, text, numbered, stamped, lineFeed);
    return ++m_unflushedWrites % kWritesPerFlush == 0 ? Reopen() : result;
}

HRESULT CXFileBaseLogUtil::WriteTextEx(int32_t indent, const char* text, BOOL numbered, BOOL stamped,
                                       BOOL lineFeed) {
    const std::scoped_lock lock(m_lock);
    if (!m_file || !text)
        return E_FAIL;
    if (!numbered)
        m_nextLine = 1;
    WritePrefix(indent, numbered, stamped);
    return WriteRaw(text, lineFeed);
}

HRESULT CXFileBaseLogUtil::WriteRaw(const char* text, BOOL lineFeed) {
    const std::scoped_lock lock(m_lock);
    if (!m_file || !text)
        return E_FAIL;
    std::fputs(text, m_file.get());
    if (lineFeed)
        std::fputc('\n', m_file.get());
    return S_OK;
}

void CXFileBaseLogUtil::WritePrefix(int32_t indent, bool numbered, bool stamped) {
    numbered = numbered && m_lineNumbers;
    stamped = stamped && m_timeStamps;
    const auto writeIndent = [this](int32_t levels) {
        std::fprintf(m_file.get(), "%*s", levels * m_indentWidth, "");
    };

    if (numbered)
        std::fprintf(m_file.get(), "%04d:", m_nextLine++);
    if (stamped) {
        SYSTEMTIME now = {};
        GetLocalTime(&now);
        writeIndent(numbered ? 1 : 0);
        std::fprintf(m_file.get(), "[%4d/%02d/%02d][%02d:%02d:%02d.%2d]", now.wYear, now.wMonth, now.wDay,
                     now.wHour, now.wMinute, now.wSecond, now.wMilliseconds / 10);
    }
    writeIndent(std::max(indent, 0) + (numbered || stamped ? 1 : 0));
}

void CXFileBaseLogUtil::WriteOsBanner() {
    if (const std::optional<WindowsVersion> version = QueryWindowsVersion())
        WriteRaw(DescribeWindows(*version).c_str(), FALSE);
}

HRESULT CXFileBaseLogUtil::Reopen() {
    m_file.reset();
    if (!m_path.empty())
        m_file.reset(std::fopen(m_path.c_str(), "a+t"));
    return m_file ? S_OK : E_FAIL;
}

} // namespace tessaly
