// The logging utility. Its files hold the indented lines and nothing else.

#include "sim/components/stand_in.h"
#include "tessaly/components/log_utility.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <fstream>

namespace tessaly::sim {
namespace {

// Of its methods only Open is reported to the observer; writing and closing are not.
class LogFile final : public StandIn<ILogFile, IXLogUtil2> {
public:
    HRESULT Open(const char* path, BOOL append, BOOL lineNumbers, BOOL timeStamps, BOOL banner) override {
        REPORT_CALL("Open(%s, %d, %d, %d, %d)", path, append, lineNumbers, timeStamps, banner);
        // Assigning a new stream closes a file that was still open.
        m_file = std::ofstream(path, append ? std::ios::app : std::ios::trunc);
        return m_file ? S_OK : E_FAIL;
    }

    HRESULT Close() override {
        m_file.close();
        return S_OK;
    }

    // The two unnamed switches, for numbers and time stamps, have no effect on the text.
    HRESULT WriteText(int32_t indent, const char* text, BOOL, BOOL) override {
        constexpr size_t kIndentWidth = 4;
        // An indent of 2 gives 8 spaces, and a negative one counts as 0. Null text writes nothing
        // and fails, as does a stream that is not open.
        return text && m_file << std::string(kIndentWidth * std::max(indent, 0), ' ') << text ? S_OK : E_FAIL;
    }

    HRESULT WriteLine(int32_t indent, const char* text, BOOL numbered, BOOL stamped) override {
        // The line ends only if its text was written.
        return SUCCEEDED(WriteText(indent, text, numbered, stamped)) && m_file << '\n' ? S_OK : E_FAIL;
    }

    HRESULT WriteFormatted(int32_t indent, BOOL numbered, BOOL stamped, const char* format, ...) override {
        char text[1024];
        va_list arguments;
        va_start(arguments, format);
        // Text is cut at 1023 characters; WriteLine adds the line end afterwards, so a cut line
        // still has one.
        std::vsnprintf(text, sizeof text, format, arguments);
        va_end(arguments);
        return WriteLine(indent, text, numbered, stamped);
    }

private:
    std::ofstream m_file;
};

const StandInClass kClasses[] = {{CLSID_LogUtility, CreateStandIn<LogFile>}};

} // namespace

std::span<const StandInClass> StandInClasses() {
    return kClasses;
}

} // namespace tessaly::sim
