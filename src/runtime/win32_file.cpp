/*
 * Wraps the Win32 file calls so that their outcome ends up in one stored status. The public
 * opening methods pick access, sharing and disposition and pass them to Open, which drops the
 * previous handle first. Opening, reading, writing and seeking report through Finish, which stores
 * S_OK or the code that FileFailure gives. Closing and asking for the size leave the status alone.
 */
#include "runtime/win32_file.h"

#include "runtime/files.h"

namespace tessaly {

std::wstring LongPathForm(std::wstring_view path) {
    constexpr std::wstring_view kPrefix = L"\\\\?\\";
    if (PathFits(path.size()) || path.starts_with(kPrefix))
        return std::wstring(path);
    // A network path trades its two leading backslashes for the UNC form, so \\server\share
    // becomes \\?\UNC\server\share.
    if (path.starts_with(L"\\\\"))
        return std::wstring(kPrefix).append(L"UNC\\").append(path.substr(2));
    return std::wstring(kPrefix).append(path);
}

HRESULT CXWin32File::OpenRead(std::string_view path) {
    return Open(WidePath(path), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                E_FILE_OPEN);
}

HRESULT CXWin32File::OpenReadW(std::wstring_view path) {
    return Open(LongPathForm(path), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0, E_FILE_OPEN);
}

HRESULT CXWin32File::OpenAppend(std::string_view path) {
    if (FAILED(Open(WidePath(path), GENERIC_WRITE, 0, OPEN_EXISTING, 0, E_FILE_CREATE)))
        return m_status;
    // A file opens at offset 0, so without this move the first write would overwrite its
    // beginning.
    return Finish(SetFilePointerEx(Handle(), {}, nullptr, FILE_END), E_FILE_CREATE);
}

HRESULT CXWin32File::Create(std::string_view path, DWORD share) {
    return Open(WidePath(path), GENERIC_WRITE, share, CREATE_ALWAYS, 0, E_FILE_CREATE);
}

HRESULT CXWin32File::CreateW(std::wstring_view path) {
    return Open(LongPathForm(path), GENERIC_WRITE, 0, CREATE_ALWAYS, 0, E_FILE_CREATE);
}

uint32_t CXWin32File::Read(ByteSpan buffer) {
    DWORD read = 0;
    Finish(ReadFile(Handle(), buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr), E_FILE_READ);
    return SUCCEEDED(m_status) ? read : 0;
}

HRESULT CXWin32File::ReadAll(ByteSpan buffer) {
    // A short read alone leaves S_OK; here it becomes an error, while a failed read keeps its own
    // code.
    if (Read(buffer) != buffer.size() && SUCCEEDED(m_status))
        m_status = E_FILE_READ;
    return m_status;
}

HRESULT CXWin32File::Write(ConstByteSpan bytes) {
    // A write that comes up short may leave no error, and must not be judged by an older one.
    SetLastError(ERROR_SUCCESS);
    DWORD written = 0;
    const bool accepted =
        WriteFile(Handle(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    return Finish(accepted && written == bytes.size(), E_FILE_WRITE);
}

HRESULT CXWin32File::Seek(uint64_t offset) {
    const LARGE_INTEGER distance = {.QuadPart = static_cast<LONGLONG>(offset)};
    return Finish(SetFilePointerEx(Handle(), distance, nullptr, FILE_BEGIN), E_FILE_READ);
}

HRESULT CXWin32File::Commit(HRESULT otherwise) {
    // A failed flush stops before the release, and the Close below then frees the handle.
    // Otherwise release gives up ownership first, so the handle is not closed twice.
    Finish(FlushFileBuffers(Handle()) && CloseHandle(m_handle.release()), otherwise);
    Close();
    return m_status;
}

uint64_t CXWin32File::Size() const {
    uint64_t size = 0;
    GetFileSizeAndTimeByHandle(Handle(), &size, nullptr);
    return size;
}

HRESULT CXWin32File::Open(const std::wstring& path, DWORD access, DWORD share, DWORD disposition, DWORD flags,
                          HRESULT otherwise) {
    // Closing comes first because an old handle opened without sharing would block a second open
    // of the same path.
    Close();
    m_handle.reset(ValidOrNull(CreateFileW(path.c_str(), access, share, nullptr, disposition,
                                           FILE_ATTRIBUTE_NORMAL | flags, nullptr)));
    return Finish(IsOpen(), otherwise);
}

HRESULT CXWin32File::Finish(bool succeeded, HRESULT otherwise) {
    m_status = succeeded ? S_OK : FileFailure(otherwise);
    return m_status;
}

} // namespace tessaly
