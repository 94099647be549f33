#include "runtime/files.h"

#include "runtime/error.h"
#include "runtime/handle.h"

#include <optional>
#include <shellapi.h>

namespace tessaly {
namespace {

constexpr FILEOP_FLAGS kSilently = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR | FOF_NOERRORUI;

std::wstring Join(std::wstring_view folder, std::wstring_view name) {
    std::wstring path(folder);
    AppendBackslash(path);
    return path.append(name);
}

/// In a double-byte code page the second byte of a character can equal a backslash.
size_t LastSeparator(std::string_view path, std::string_view separators) {
    size_t last = std::string_view::npos;
    for (size_t at = 0; at < path.size(); ++at) {
        if (IsDBCSLeadByteEx(CP_THREAD_ACP, static_cast<BYTE>(path[at])))
            ++at;
        else if (separators.find(path[at]) != std::string_view::npos)
            last = at;
    }
    return last;
}

bool EndsInBackslash(std::string_view path) {
    return !path.empty() && LastSeparator(path, "\\") == path.size() - 1;
}

bool IsFolder(const WIN32_FIND_DATAW& entry) {
    return (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

uint64_t SizeOf(const WIN32_FIND_DATAW& entry) {
    return uint64_t{entry.nFileSizeHigh} << 32 | entry.nFileSizeLow;
}

UniqueFind StartSearch(std::wstring_view pattern, WIN32_FIND_DATAW& first) {
    if (!PathFits(pattern.size())) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return nullptr;
    }
    return UniqueFind(ValidOrNull(FindFirstFileW(std::wstring(pattern).c_str(), &first)));
}

std::optional<WIN32_FIND_DATAW> FirstMatch(std::wstring_view pattern) {
    WIN32_FIND_DATAW entry = {};
    return StartSearch(pattern, entry) ? std::optional(entry) : std::nullopt;
}

/// Visits the matches other than "." and ".."; false when the search cannot be started.
template <class Visit>
bool ForEachMatch(std::wstring_view pattern, const Visit& visit) {
    WIN32_FIND_DATAW entry = {};
    const UniqueFind search = StartSearch(pattern, entry);
    if (!search)
        return false;
    do {
        const std::wstring_view name = entry.cFileName;
        if (name != L"." && name != L"..")
            visit(entry);
    } while (FindNextFileW(search.get(), &entry));
    return true;
}

bool IsEmptyFolder(std::wstring_view folder) {
    bool empty = true;
    return ForEachMatch(Join(folder, L"*.*"), [&](const WIN32_FIND_DATAW&) { empty = false; }) && empty;
}

std::wstring AbsolutePath(std::wstring_view path) {
    const std::wstring given(path);
    wchar_t full[MAX_PATH] = {};
    const DWORD length = GetFullPathNameW(given.c_str(), MAX_PATH, full, nullptr);
    return length != 0 && PathFits(length) ? full : given;
}

HRESULT ShellOperation(UINT operation, std::wstring_view source, std::wstring_view target = {}) {
    const bool needsTarget = operation != FO_DELETE;
    if (source.empty() || (needsTarget && target.empty()) || !PathFits(source.size()) ||
        !PathFits(target.size()))
        return E_INVALIDARG;
    // The shell takes lists of paths, which a second terminator ends.
    const std::wstring from = std::wstring(source) + L'\0';
    const std::wstring to = std::wstring(target) + L'\0';
    SHFILEOPSTRUCTW request = {.wFunc = operation,
                               .pFrom = from.c_str(),
                               .pTo = needsTarget ? to.c_str() : nullptr,
                               .fFlags = kSilently};
    // Not every shell reports a move that did not happen, so the source is looked at before and after;
    // after a move that changes only the case of a name, the source's name still finds the file.
    const bool checkMove = operation == FO_MOVE && source.find_first_of(L"*?") == std::wstring_view::npos;
    const bool sameName = checkMove && IsSamePath(source, target);
    const auto sourceExists = [&] { return GetFileAttributesW(from.c_str()) != INVALID_FILE_ATTRIBUTES; };
    if (checkMove && !sourceExists())
        return FileFailure();
    SetLastError(ERROR_SUCCESS);
    if (SHFileOperationW(&request) != 0 || request.fAnyOperationsAborted ||
        (checkMove && !sameName && sourceExists()))
        return FileFailure();
    return S_OK;
}

HRESULT TransferContents(UINT operation, std::wstring_view source, std::wstring_view target,
                         bool clearFirst) {
    const std::wstring from = Join(source, L"*.*");
    const std::wstring to = Join(target, L"");
    // Refused before the target is cleared.
    if (source.empty() || target.empty() || !PathFits(from.size()) || !PathFits(to.size()))
        return E_INVALIDARG;
    if (clearFirst) {
        RETURN_IF_FAILED(DeleteFolderTree(target));
        if (operation == FO_COPY)
            RETURN_IF_FAILED(CreateFolderTree(target));
    }
    return IsEmptyFolder(source) ? S_OK : ShellOperation(operation, from, to);
}

} // namespace

bool IsSamePath(std::wstring_view left, std::wstring_view right) {
    return CompareStringOrdinal(AbsolutePath(left).c_str(), -1, AbsolutePath(right).c_str(), -1, TRUE) ==
           CSTR_EQUAL;
}

bool IsSamePath(std::string_view left, std::string_view right) {
    return IsSamePath(WidePath(left), WidePath(right));
}

HRESULT HResultFromLastError() {
    switch (GetLastError()) {
    case ERROR_SUCCESS:
        return S_OK;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_TOO_MANY_OPEN_FILES:
        return E_FILE_OPEN;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return E_OUTOFMEMORY;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
        return E_DISK_FULL;
    default:
        return E_SYSTEM_ERROR;
    }
}

HRESULT FileFailure(HRESULT otherwise) {
    const HRESULT result = HResultFromLastError();
    return result == S_OK || result == E_SYSTEM_ERROR ? otherwise : result;
}

std::wstring WidePath(std::string_view path) {
    std::wstring wide(path.size(), L'\0');
    const auto length = static_cast<int>(path.size());
    wide.resize(MultiByteToWideChar(CP_THREAD_ACP, 0, path.data(), length, wide.data(), length));
    return wide;
}

std::string FolderOf(std::string_view path) {
    return std::string(path.substr(0, LastSeparator(path, "\\/:") + 1));
}

std::wstring FolderOf(std::wstring_view path) {
    return std::wstring(path.substr(0, path.find_last_of(L"\\/:") + 1));
}

void TrimTrailingBackslashes(std::string& path) {
    if (path.find_first_not_of('\\') == std::string::npos)
        return;
    while (EndsInBackslash(path))
        path.pop_back();
}

void TrimTrailingBackslashes(std::wstring& path) {
    if (const size_t last = path.find_last_not_of(L'\\'); last != std::wstring::npos)
        path.resize(last + 1);
}

void AppendBackslash(std::string& path) {
    if (!path.empty() && !EndsInBackslash(path))
        path += '\\';
}

void AppendBackslash(std::wstring& path) {
    if (!path.empty() && path.back() != L'\\')
        path += L'\\';
}

std::string JoinPath(std::string folder, std::string_view name) {
    AppendBackslash(folder);
    return folder.append(name);
}

bool GetFileSizeAndTimeByHandle(HANDLE file, uint64_t* size, FILETIME* written) {
    SetOptional(size, 0);
    SetOptional(written, FILETIME{});
    if (file == INVALID_HANDLE_VALUE)
        return false;
    if (LARGE_INTEGER length = {}; GetFileSizeEx(file, &length))
        SetOptional(size, length.QuadPart);
    return !written || GetFileTime(file, nullptr, nullptr, written);
}

bool GetFileSizeByPath(std::wstring_view path, uint64_t* size, FILETIME* written) {
    wchar_t shortPath[MAX_PATH] = {};
    const DWORD length = GetShortPathNameW(std::wstring(path).c_str(), shortPath, MAX_PATH);
    const auto entry = FirstMatch(length != 0 && PathFits(length) ? shortPath : path);
    SetOptional(size, entry ? SizeOf(*entry) : 0);
    SetOptional(written, entry ? entry->ftLastWriteTime : FILETIME{});
    return entry.has_value();
}

HRESULT GetFileSizeFromFind(std::string_view path, uint64_t& size) {
    const auto entry = FirstMatch(WidePath(path));
    size = entry ? SizeOf(*entry) : 0;
    return entry ? S_OK : FileFailure();
}

bool FileExists(std::wstring_view path) {
    const auto entry = FirstMatch(path);
    return entry && !IsFolder(*entry);
}

bool FolderExists(std::wstring_view path) {
    if (path.empty() || !PathFits(path.size()))
        return false;
    const DWORD attributes = GetFileAttributesW(Join(path, L"").c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsFolderWritable(std::wstring_view folder) {
    const std::wstring probe = Join(folder, L"~~oComm.tmp");
    if (!PathFits(probe.size()) ||
        !UniqueHandle(ValidOrNull(CreateFileW(probe.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr))))
        return false;
    DeleteFileW(probe.c_str());
    return true;
}

uint32_t CountFilesInFolder(std::wstring_view folder, std::wstring_view pattern) {
    uint32_t count = 0;
    if (!folder.empty() && !pattern.empty())
        ForEachMatch(Join(folder, pattern),
                     [&](const WIN32_FIND_DATAW& entry) { count += IsFolder(entry) ? 0 : 1; });
    return count;
}

bool GetFolderSize(std::wstring_view folder, uint64_t& total) {
    return FolderExists(folder) && ForEachMatch(Join(folder, L"*.*"), [&](const WIN32_FIND_DATAW& entry) {
               if (IsFolder(entry))
                   GetFolderSize(Join(folder, entry.cFileName), total);
               else
                   total += SizeOf(entry);
           });
}

HRESULT CreateFolderTree(std::wstring_view path) {
    if (!PathFits(path.size()))
        return Fail(E_INVALIDARG);
    if (CreateDirectoryW(std::wstring(path).c_str(), nullptr))
        return S_OK;
    if (path.size() < 2)
        return Fail(E_INVALIDARG);

    // The server of a network path is no folder, so the walk starts behind it.
    size_t end = path.starts_with(L"\\\\") ? path.find(L'\\', 2) : 0;
    while (end < path.size()) {
        end = path.find(L'\\', end + 1);
        const std::wstring folder(path.substr(0, end));
        if (!FolderExists(folder) && !CreateDirectoryW(folder.c_str(), nullptr))
            return Fail(GetLastError() != ERROR_SUCCESS ? HRESULT_FROM_WIN32(GetLastError())
                                                        : E_SYSTEM_ERROR);
    }
    return FolderExists(path) ? S_OK : Fail(HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
}

bool DeleteFileAnyWidth(std::wstring_view path) {
    return PathFits(path.size()) && DeleteFileW(std::wstring(path).c_str());
}

HRESULT CopyPathW(std::wstring_view source, std::wstring_view target) {
    if (!PathFits(source.size()) || !PathFits(target.size()))
        return Fail(E_INVALIDARG);
    if (const std::wstring folder = FolderOf(target); !folder.empty() && !FolderExists(folder))
        RETURN_IF_FAILED(CreateFolderTree(folder));
    return Record(ShellOperation(FO_COPY, source, target));
}

HRESULT DeletePath(std::wstring_view path) {
    return ShellOperation(FO_DELETE, path);
}

HRESULT RenamePath(std::wstring_view source, std::wstring_view target) {
    return ShellOperation(FO_RENAME, source, target);
}

HRESULT MovePath(std::wstring_view source, std::wstring_view target) {
    return ShellOperation(FO_MOVE, source, target);
}

HRESULT DeleteFolderTree(std::wstring_view folder) {
    const std::wstring contents = Join(folder, L"*.*");
    if (folder.empty() || !PathFits(contents.size()))
        return E_INVALIDARG;
    if (!FolderExists(folder))
        return S_OK;
    if (!IsEmptyFolder(folder)) {
        if (const HRESULT result = DeletePath(contents); FAILED(result))
            return result;
    }
    std::wstring itself(folder);
    TrimTrailingBackslashes(itself);
    return DeletePath(itself);
}

HRESULT CopyFolderContents(std::wstring_view source, std::wstring_view target, bool clearFirst) {
    return Record(TransferContents(FO_COPY, source, target, clearFirst));
}

HRESULT MoveFolderContents(std::wstring_view source, std::wstring_view target, bool clearFirst) {
    return TransferContents(FO_MOVE, source, target, clearFirst);
}

bool GetFileSizeByPath(std::string_view path, uint64_t* size, FILETIME* written) {
    return GetFileSizeByPath(WidePath(path), size, written);
}

bool FileExists(std::string_view path) {
    return FileExists(WidePath(path));
}

bool FolderExists(std::string_view path) {
    return FolderExists(WidePath(path));
}

bool IsFolderWritable(std::string_view folder) {
    return IsFolderWritable(WidePath(folder));
}

uint32_t CountFilesInFolder(std::string_view folder, std::string_view pattern) {
    return CountFilesInFolder(WidePath(folder), WidePath(pattern));
}

bool GetFolderSize(std::string_view folder, uint64_t& total) {
    return GetFolderSize(WidePath(folder), total);
}

HRESULT CreateFolderTree(std::string_view path) {
    return CreateFolderTree(WidePath(path));
}

HRESULT CopyPath(std::string_view source, std::string_view target) {
    return CopyPathW(WidePath(source), WidePath(target));
}

HRESULT DeletePath(std::string_view path) {
    return DeletePath(WidePath(path));
}

HRESULT RenamePath(std::string_view source, std::string_view target) {
    return RenamePath(WidePath(source), WidePath(target));
}

HRESULT MovePath(std::string_view source, std::string_view target) {
    return MovePath(WidePath(source), WidePath(target));
}

HRESULT DeleteFolderTree(std::string_view folder) {
    return DeleteFolderTree(WidePath(folder));
}

HRESULT CopyFolderContents(std::string_view source, std::string_view target, bool clearFirst) {
    return CopyFolderContents(WidePath(source), WidePath(target), clearFirst);
}

HRESULT MoveFolderContents(std::string_view source, std::string_view target, bool clearFirst) {
    return MoveFolderContents(WidePath(source), WidePath(target), clearFirst);
}

} // namespace tessaly
