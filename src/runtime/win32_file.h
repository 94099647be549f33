#pragma once

#include "runtime/bytes.h"
#include "runtime/handle.h"

#include <string>
#include <string_view>

namespace tessaly {

/// A Windows file that remembers the result of its last operation. Opening closes the previous file.
class CXWin32File {
public:
    HRESULT OpenRead(std::string_view path);
    /// The UTF-16 forms also reach paths beyond MAX_PATH.
    HRESULT OpenReadW(std::wstring_view path);
    /// Opens an existing file for writing at its end.
    HRESULT OpenAppend(std::string_view path);
    /// Creates or empties a file. `share` is what others may do meanwhile, as FILE_SHARE_ bits.
    HRESULT Create(std::string_view path, DWORD share = 0);
    HRESULT CreateW(std::wstring_view path);

    /// The bytes read: fewer at the end of the file, 0 with a failing `Status()` on an error.
    uint32_t Read(ByteSpan buffer);
    /// Fills the whole buffer; the end of the file is E_FILE_READ.
    HRESULT ReadAll(ByteSpan buffer);
    /// Writes all of the bytes or fails.
    HRESULT Write(ConstByteSpan bytes);
    HRESULT Seek(uint64_t offset);
    void Close() { m_handle.reset(); }
    /// Flushes and closes the file. A write that the system took and could not carry out, as on a full
    /// network share, fails here and not before; that is `otherwise`, or the error's own code.
    HRESULT Commit(HRESULT otherwise);

    bool IsOpen() const { return m_handle != nullptr; }
    /// 0 when no file is open.
    uint64_t Size() const;
    HRESULT Status() const { return m_status; }
    HANDLE Handle() const { return m_handle.get(); }

private:
    HRESULT Open(const std::wstring& path, DWORD access, DWORD share, DWORD disposition, DWORD flags,
                 HRESULT otherwise);
    HRESULT Finish(bool succeeded, HRESULT otherwise);

    UniqueHandle m_handle;
    HRESULT m_status = S_OK;
};

/// The form in which Windows accepts `path` whatever its length.
std::wstring LongPathForm(std::wstring_view path);

} // namespace tessaly
