#pragma once

// Image files put together field after field, without the module's own encoders.

#include "support/test_data.h"

#include <array>
#include <map>

namespace tessaly::test {

struct IxbTrack {
    uint8_t control = 0;
    uint32_t kind = 0;
    uint8_t dataMode = 0;
    uint32_t start = 0;
    uint32_t length = 0;
    uint32_t session = 1;
    uint32_t number = 1;
    uint32_t pregap = 0;
    uint32_t nextWritable = 0xFFFFFFFF;
    uint32_t freeBlocks = 0;
    uint32_t packet = 0;
    uint32_t lastRecorded = 0xFFFFFFFF;
    std::string isrc;
};

struct IxbFile {
    std::string magic = "OVXDISCIMAGE";
    uint32_t sessions = 1;
    std::string mcn;
    uint32_t discInfo = 0x100;
    uint32_t layers = 0;
    uint32_t version = 2;
    uint32_t blockSize = 2352;
    uint32_t layerBreak = 0;
    uint32_t discExInfo = 0;
    uint32_t textBlocks = 8;
    /// Blocks beyond these have no language.
    std::vector<uint32_t> languages;
    /// By block, track (0 is the disc) and pack type.
    std::map<std::array<uint32_t, 3>, Bytes> items;
    std::vector<IxbTrack> tracks;
    Bytes data;

    /// All that precedes `data`.
    Bytes Tables() const;
    Bytes Build() const;
};

/// `table` is the track count and the start times, in hexadecimal.
Bytes MakeIxa(std::string_view table, const Bytes& sectors);

Bytes Joined(std::initializer_list<Bytes> pieces);
Bytes Slice(const Bytes& bytes, size_t offset, size_t count);

/// Puts each `blockSize` bytes of `data` at `offset` of a 2352-byte block of zeros.
Bytes InSectors(const Bytes& data, size_t blockSize, size_t offset);

/// Writes `content` as a described set with parts of these sizes; returns the base file's path.
std::string WriteSet(const TempFolder& folder, const std::string& name, const Bytes& content,
                     std::initializer_list<size_t> partSizes);

/// The names in a folder, sorted.
std::vector<std::string> FilesIn(const std::string& folder);

} // namespace tessaly::test
