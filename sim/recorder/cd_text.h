#pragma once

#include "sim/scsi/fields.h"

#include <map>
#include <string>

namespace tessaly::sim {

inline constexpr size_t kCdTextPackSize = 18;

/// The packs of block 0, in English, with their size information. For each pack type (0x80 title,
/// 0x81 performer, ...) give the disc's text and then each track's.
Bytes MakeCdText(const std::map<uint8_t, std::vector<std::string>>& texts);

std::string FindCdText(ByteSpan packs, uint32_t track, uint8_t packType, uint8_t block);

/// Gathers the packs that repeat through a lead-in.
class CdTextCollector {
public:
    /// Takes the 96 sub-channel bytes of one block; like a reader, it drops a pack with a wrong CRC.
    void Add(ByteSpan subChannel);
    Bytes Packs() const;

private:
    std::map<uint32_t, Bytes> m_packs;
};

} // namespace tessaly::sim
