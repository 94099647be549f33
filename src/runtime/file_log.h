#pragma once

#include "runtime/com/hand_counted.h"
#include "runtime/handle.h"
#include "tessaly/log.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace tessaly {

/// A diagnostic text file. Several threads may write to it; each line stays whole.
class CXFileBaseLogUtil : public HandCounted<IXLogUtil3> {
public:
    /// E_FAIL when the file cannot be opened. `banner` starts it with the Windows edition and build.
    HRESULT Open(const std::string& path, bool append, bool lineNumbers = true, bool timeStamps = true,
                 bool banner = true, int32_t indentWidth = 4);

    /// Opens a log that the user switched on by creating its file: appends, unless the file has
    /// grown past 8 MiB. S_FALSE, and the log stays closed, when the file's size cannot be read.
    HRESULT OpenExisting(const std::string& path);

    HRESULT Close() override;
    HRESULT WriteLine(int32_t indent, const char* text, BOOL numbered, BOOL stamped) override;
    HRESULT WriteFormatted(int32_t indent, BOOL numbered, BOOL stamped, const char* format, ...) override;
    HRESULT WriteText(int32_t indent, const char* text, BOOL numbered, BOOL stamped) override;
    HRESULT WriteFormattedEx(int32_t indent, BOOL numbered, BOOL stamped, BOOL lineFeed, const char* format,
                             ...) override;
    /// An unnumbered line restarts the numbering.
    virtual HRESULT WriteTextEx(int32_t indent, const char* text, BOOL numbered, BOOL stamped, BOOL lineFeed);
    virtual HRESULT WriteRaw(const char* text, BOOL lineFeed);

private:
    void WritePrefix(int32_t indent, bool numbered, bool stamped);
    void WriteOsBanner();
    HRESULT Reopen();

    std::recursive_mutex m_lock;
    Owned<std::FILE*, std::fclose> m_file;
    std::string m_path;
    bool m_lineNumbers = false;
    bool m_timeStamps = false;
    int32_t m_indentWidth = 4;
    int32_t m_nextLine = 1;
    uint32_t m_unflushedWrites = 0;
};

} // namespace tessaly
