#pragma once

// The replies of READ TOC/PMA/ATIP and READ SUB-CHANNEL that describe a disc's tracks. Each is read only
// as far as both its length field and the buffer go.

#include "model/discs/source_record.h"

namespace tessaly {

struct TableOfContents {
    /// In disc order, each with its length. A data track's kind is the one that its session's type suggests.
    std::vector<TrackRecord> tracks;
    std::vector<SessionRecord> sessions;
    int32_t firstLeadIn = 0;
};

// Both give nothing for a table without tracks, or with one that does not end after it starts.
std::optional<TableOfContents> DecodeFullToc(ByteView reply, bool isXa);
std::optional<TableOfContents> DecodeToc(ByteView reply, bool isXa, bool isMsf);

/// The formats of READ SUB-CHANNEL.
enum class SubChannelFormat : uint8_t { Mcn = 0x02, Isrc = 0x03 };

/// The characters of a valid catalogue number, or of a valid ISRC of that track; else none.
std::string DecodeSubChannelCode(ByteView reply, SubChannelFormat format, uint32_t track);

/// The blocks of the volume whose ISO 9660 primary descriptor this block is, if it is one.
std::optional<uint32_t> DecodeVolumeSize(ByteView block);
inline constexpr int32_t kVolumeDescriptorBlock = 16;

} // namespace tessaly
