#pragma once

#include "model/cdtext/cdtext_item.h"

#include <array>

namespace tessaly {

/// The most bytes that one item may have, its terminator included.
inline constexpr size_t kMaxCDTextItemSize = 1024;

/// The CD-Text of a disc's lead-in.
struct DiscCDText {
    struct Entry {
        /// The track's number; 0 for the disc.
        uint32_t track = 0;
        CDTextItem item;
    };
    struct SizeInfoPack {
        uint32_t index = 0;
        std::array<uint8_t, 12> text{};
    };

    std::vector<Entry> entries;
    std::vector<SizeInfoPack> sizeInfo;
};

/// From the reply to READ TOC/PMA/ATIP format 5, as far as its length field and the buffer go. The copies
/// of the table of contents are left out. E_CDTEXT_READ without a pack, or for a text that is too long.
HRESULT DecodeCDText(ByteView reply, DiscCDText& result);

} // namespace tessaly
