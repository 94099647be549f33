#include "model/output/file_writer.h"

#include "runtime/files.h"
#include "runtime/windows_version.h"

namespace tessaly {
namespace {

constexpr uint32_t kReadAndWrite = 3;

/// Of the systems of version 4, only Windows NT 4.0 has overlapped files.
bool HasOverlappedFiles() {
    const auto version = QueryWindowsVersion();
    return !version || version->info.dwMajorVersion != 4 ||
           (version->info.dwPlatformId == VER_PLATFORM_WIN32_NT && version->info.dwMinorVersion == 0);
}

} // namespace

HRESULT CXFileWriter::Open(const std::string& path, bool append, uint32_t blockSize, uint32_t access,
                           bool overlapped) {
    if (blockSize == 0)
        return Fail(E_INVALIDARG);
    m_blockSize = blockSize;
    RETURN_IF_FAILED(SetOverlapped(overlapped));
    if ((access & GENERIC_WRITE) == 0)
        return (access & GENERIC_READ) != 0 ? OpenFile(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0)
                                            : S_OK;
    RETURN_IF_FAILED(
        OpenFile(path, GENERIC_READ | GENERIC_WRITE, 0, append ? OPEN_EXISTING : CREATE_ALWAYS, 0));
    return SUCCEEDED(CXFileWriter::GetSize(&m_filePosition)) ? S_OK : Fail(E_FILE_OPEN);
}

HRESULT CXFileWriter::SetOverlapped(bool overlapped) {
    m_completion.reset();
    if (!overlapped || !HasOverlappedFiles())
        return S_OK;
    m_completion.reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    return m_completion ? S_OK : Fail(E_FAIL);
}

HRESULT CXFileWriter::OpenFile(const std::string& path, DWORD access, DWORD share, DWORD disposition,
                               uint64_t baseOffset) {
    RETURN_IF_FAILED(CloseFile());
    const HRESULT refusal = (access & GENERIC_WRITE) != 0 ? E_FILE_CREATE : E_FILE_OPEN;
    if (!PathFits(path.size()))
        return Fail(refusal);
    const DWORD flags = FILE_FLAG_SEQUENTIAL_SCAN | (m_completion ? FILE_FLAG_OVERLAPPED : 0);
    m_file.reset(ValidOrNull(
        CreateFileW(WidePath(path).c_str(), access, share, nullptr, disposition, flags, nullptr)));
    m_writes = (access & GENERIC_WRITE) != 0;
    m_writeBehind.Follow(m_writes ? m_file.get() : nullptr);
    m_baseOffset = baseOffset;
    m_filePosition = 0;
    return m_file ? S_OK : Fail(refusal);
}

HRESULT CXFileWriter::CloseFile() {
    const HRESULT behind = m_writeBehind.Finish();
    const bool kept =
        !m_file || !m_writes || (FlushFileBuffers(m_file.get()) && CloseHandle(m_file.release()));
    m_file.reset();
    return kept && SUCCEEDED(behind) ? S_OK : Fail(E_FILE_WRITE);
}

ULONG CXFileWriter::Release() {
    HandCounted::Release();
    return 0;
}

template <class Call, class Data>
bool CXFileWriter::Transfer(Call call, Data* buffer, uint32_t count, DWORD& bytes) {
    const LARGE_INTEGER place = {.QuadPart = static_cast<LONGLONG>(m_filePosition)};
    bool done = false;
    if (m_completion) {
        OVERLAPPED transfer = {};
        transfer.Offset = place.LowPart;
        transfer.OffsetHigh = static_cast<DWORD>(place.HighPart);
        transfer.hEvent = m_completion.get();
        done =
            (call(m_file.get(), buffer, count, nullptr, &transfer) || GetLastError() == ERROR_IO_PENDING) &&
            GetOverlappedResult(m_file.get(), &transfer, &bytes, TRUE);
    } else {
        done = SetFilePointerEx(m_file.get(), place, nullptr, FILE_BEGIN) &&
               call(m_file.get(), buffer, count, &bytes, nullptr);
    }
    m_filePosition += bytes;
    return done;
}

HRESULT CXFileWriter::Write(const uint8_t* buffer, uint32_t count, uint32_t* written) {
    DWORD bytes = 0;
    const bool done = Transfer(WriteFile, buffer, count, bytes);
    m_writeBehind.Written(bytes);
    SetOptional(written, bytes);
    return done && bytes == count ? S_OK : Fail(E_FILE_WRITE);
}

HRESULT CXFileWriter::Read(uint8_t* buffer, uint32_t count, uint32_t* read) {
    DWORD bytes = 0;
    const bool done =
        count == 0 || Transfer(ReadFile, buffer, count, bytes) || GetLastError() == ERROR_HANDLE_EOF;
    SetOptional(read, bytes);
    return done ? S_OK : Fail(E_FILE_READ);
}

HRESULT CXFileWriter::GetPosition(uint64_t* position) {
    SetOptional(position, m_baseOffset + m_filePosition);
    return S_OK;
}

HRESULT CXFileWriter::SetPosition(uint64_t position) {
    m_filePosition = position - m_baseOffset;
    return S_OK;
}

HRESULT CXFileWriter::Close() {
    RETURN_IF_FAILED(StopAsyncWrite());
    return CloseFile();
}

HRESULT CXFileWriter::GetBlockPosition(uint64_t* block) {
    SetOptional(block, (m_baseOffset + m_filePosition) / m_blockSize);
    return S_OK;
}

HRESULT CXFileWriter::GetAccessMode(uint32_t* mode) {
    SetOptional(mode, kReadAndWrite);
    return S_OK;
}

HRESULT CXFileWriter::WriteBlocks(const uint8_t* buffer, uint32_t count, uint32_t* blocks) {
    uint32_t bytes = 0;
    const HRESULT result =
        count <= UINT32_MAX / m_blockSize ? Write(buffer, count * m_blockSize, &bytes) : E_INVALIDARG;
    SetOptional(blocks, bytes / m_blockSize);
    return Record(result);
}

HRESULT CXFileWriter::ReadBlocks(uint8_t* buffer, uint32_t count, uint32_t* blocks) {
    uint32_t bytes = 0;
    const HRESULT result =
        count <= UINT32_MAX / m_blockSize ? Read(buffer, count * m_blockSize, &bytes) : E_INVALIDARG;
    SetOptional(blocks, bytes / m_blockSize);
    return Record(result);
}

HRESULT CXFileWriter::GetSize(uint64_t* bytes) {
    LARGE_INTEGER size = {};
    if (!m_file || !GetFileSizeEx(m_file.get(), &size))
        return Fail(E_FILE_READ);
    SetOptional(bytes, m_baseOffset + static_cast<uint64_t>(size.QuadPart));
    return S_OK;
}

} // namespace tessaly
