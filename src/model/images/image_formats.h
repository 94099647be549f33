#pragma once

// The three kinds of image file. Integers are little-endian and unaligned.

#include "model/discs/source_record.h"

namespace tessaly {

enum class ImageFormat {
    Ixb, ///< a header, CD-Text and a track table, then the tracks
    Ixa, ///< the start times of CD-XA tracks, then their sectors
    Iso, ///< nothing but 2048-byte blocks
};

struct DiscImage {
    SourceRecord source;
    /// Where the first track begins; the others follow without a gap.
    uint64_t dataOffset = 0;
    uint32_t blockSize = 0;
    /// An ISO image that does not itself say where it changes layers.
    bool lacksSplitRecord = false;
};

/// The first bytes of a file that settle all but the longest .IXB tables.
inline constexpr size_t kImageHeadSize = 128 << 10;

/// `head` is the beginning of a file of `fileSize` bytes. E_FILE_OPEN for a file of another kind.
HRESULT RecogniseImage(ByteView head, uint64_t fileSize, ImageFormat& format);

/// E_FILE_READ when the tables run past `head`, and E_FAIL when a fixed place lies past the file.
/// E_FILE_OPEN without tracks; E_IMAGE_INVALID for any other value that cannot be right.
HRESULT DecodeImage(ImageFormat format, ByteView head, uint64_t fileSize, DiscImage& image);

/// The size of every block that follows an .IXB header.
uint32_t ImageBlockSize(const SourceRecord& source);

/// All of an .IXB file up to the data of its first track.
std::vector<uint8_t> EncodeImageTables(const SourceRecord& source);

} // namespace tessaly
