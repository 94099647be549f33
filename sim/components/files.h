/*
 * Loads and saves whole files in one step, reporting failure as an empty buffer or as
 * E_FILE_WRITE.
 */
#pragma once

#include "sim/scsi/fields.h"
#include "tessaly/results.h"

#include <filesystem>
#include <fstream>

namespace tessaly::sim {

/// Empty for a file that cannot be read.
inline Bytes LoadBytes(const std::filesystem::path& path) {
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    Bytes bytes(error ? 0 : size);
    std::ifstream file(path, std::ios::binary);
    return file.read(reinterpret_cast<char*>(bytes.data()), std::ssize(bytes)) ? bytes : Bytes();
}

inline HRESULT SaveBytes(const std::filesystem::path& path, ByteSpan bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::ssize(bytes));
    // Flushing here brings out write errors that would otherwise appear when the stream closes,
    // too late for the result.
    return file.flush() ? S_OK : E_FILE_WRITE;
}

} // namespace tessaly::sim
