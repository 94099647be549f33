#pragma once

// Files and folders. The narrow functions take paths in the thread's code page; each has a UTF-16
// twin. A path that does not fit MAX_PATH is refused: E_INVALIDARG, false or 0.

#include "tessaly/results.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tessaly {

/// The result code for the thread's last Windows error; S_OK when there is none.
HRESULT HResultFromLastError();

/// The result of a file operation that is known to have failed, so never a success. `otherwise`
/// stands for an error that has no code of its own.
HRESULT FileFailure(HRESULT otherwise = E_SYSTEM_ERROR);

constexpr bool PathFits(size_t length) {
    return length < MAX_PATH;
}

std::wstring WidePath(std::string_view path);

/// The folder of a path up to and including its separator; empty for a bare name.
std::string FolderOf(std::string_view path);
std::wstring FolderOf(std::wstring_view path);

/// Leaves a path of nothing but backslashes alone.
void TrimTrailingBackslashes(std::string& path);
void TrimTrailingBackslashes(std::wstring& path);
/// Leaves an empty path alone.
void AppendBackslash(std::string& path);
void AppendBackslash(std::wstring& path);
/// `folder`, a backslash if it lacks one, and `name`.
std::string JoinPath(std::string folder, std::string_view name);

// The outputs of these three are optional, and zero after a failure.
bool GetFileSizeAndTimeByHandle(HANDLE file, uint64_t* size, FILETIME* written);
bool GetFileSizeByPath(std::string_view path, uint64_t* size, FILETIME* written = nullptr);
bool GetFileSizeByPath(std::wstring_view path, uint64_t* size, FILETIME* written = nullptr);
HRESULT GetFileSizeFromFind(std::string_view path, uint64_t& size);

/// Whether two paths spell the same name, once both are made absolute.
bool IsSamePath(std::string_view left, std::string_view right);
bool IsSamePath(std::wstring_view left, std::wstring_view right);
/// Whether the first entry that matches is a file.
bool FileExists(std::string_view path);
bool FileExists(std::wstring_view path);
bool FolderExists(std::string_view path);
bool FolderExists(std::wstring_view path);
/// Tries it, with a file that is removed again.
bool IsFolderWritable(std::string_view folder);
bool IsFolderWritable(std::wstring_view folder);
uint32_t CountFilesInFolder(std::string_view folder, std::string_view pattern);
uint32_t CountFilesInFolder(std::wstring_view folder, std::wstring_view pattern);
/// Adds the sizes of all files in and below `folder` to `total`.
bool GetFolderSize(std::string_view folder, uint64_t& total);
bool GetFolderSize(std::wstring_view folder, uint64_t& total);

/// Creates every missing folder of the path.
HRESULT CreateFolderTree(std::string_view path);
HRESULT CreateFolderTree(std::wstring_view path);
bool DeleteFileAnyWidth(std::wstring_view path);

// These go through the shell, silently, and so take wildcards and whole folders.

/// Creates the target's folder first.
HRESULT CopyPath(std::string_view source, std::string_view target);
HRESULT CopyPathW(std::wstring_view source, std::wstring_view target);
HRESULT DeletePath(std::string_view path);
HRESULT DeletePath(std::wstring_view path);
HRESULT RenamePath(std::string_view source, std::string_view target);
HRESULT RenamePath(std::wstring_view source, std::wstring_view target);
HRESULT MovePath(std::string_view source, std::string_view target);
HRESULT MovePath(std::wstring_view source, std::wstring_view target);
/// A folder that does not exist is no failure.
HRESULT DeleteFolderTree(std::string_view folder);
HRESULT DeleteFolderTree(std::wstring_view folder);
HRESULT CopyFolderContents(std::string_view source, std::string_view target, bool clearFirst);
HRESULT CopyFolderContents(std::wstring_view source, std::wstring_view target, bool clearFirst);
HRESULT MoveFolderContents(std::string_view source, std::string_view target, bool clearFirst);
HRESULT MoveFolderContents(std::wstring_view source, std::wstring_view target, bool clearFirst);

} // namespace tessaly
