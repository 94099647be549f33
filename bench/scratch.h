#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <windows.h>

namespace tessaly::bench {

/// What one read or write of a file moves.
inline constexpr uint32_t kPieceSize = 64 * 1024;

class File {
public:
    /// GENERIC_WRITE makes a new file.
    File(const std::string& path, DWORD access);
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File() { CloseHandle(m_handle); }

    HANDLE Handle() const { return m_handle; }
    /// 0 at the end, and after a failure.
    uint32_t Read(void* buffer, uint32_t count) const;
    void Write(const void* bytes, uint32_t count) const;

private:
    HANDLE m_handle;
};

/// The source files, each made on first use, in a new sub-folder that goes with this object.
/// They are read from the system's cache: the benchmark measures Tessaly, not the hard disk.
class Scratch {
public:
    Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    ~Scratch();

    std::string Path(const std::string& name) const { return (m_folder / name).string(); }
    /// 2048-byte blocks of noise.
    std::string Data(uint32_t blocks) const;
    /// A WAV file of noise.
    std::string Audio(uint32_t sectors) const;
    /// 2048-byte blocks of zeros, which take no room where the file system has sparse files.
    std::string Zeros(uint32_t blocks) const;

private:
    std::filesystem::path m_folder;
};

/// Waits until the file is on the disk, so that its writing does not disturb a measurement.
void Settle(const std::string& path);

} // namespace tessaly::bench
