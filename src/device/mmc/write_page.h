#pragma once

#include "runtime/bytes.h"

namespace tessaly {

inline constexpr uint8_t kWriteTypePacket = 0;
inline constexpr uint8_t kWriteTypeTao = 1;
inline constexpr uint8_t kWriteTypeSao = 2;
inline constexpr uint8_t kWriteTypeRaw = 3;

inline constexpr uint8_t kMultiSessionNone = 0;  ///< no B0 pointer
inline constexpr uint8_t kMultiSessionFinal = 1; ///< a B0 pointer that allows no further session
inline constexpr uint8_t kMultiSessionNext = 3;

inline constexpr uint8_t kTrackModeData = 4;
inline constexpr uint8_t kTrackModeIncrementalData = 5;

inline constexpr uint8_t kDataBlockRaw = 0;
inline constexpr uint8_t kDataBlockRawPq = 1;
inline constexpr uint8_t kDataBlockRawPackedPw = 2;
inline constexpr uint8_t kDataBlockRawPw = 3;
inline constexpr uint8_t kDataBlockMode1 = 8;
inline constexpr uint8_t kDataBlockMode2Mixed = 13;

/// The fields of the write-parameters mode page that recording depends on.
struct WritePage {
    /// The bytes up to the last of these fields.
    static constexpr size_t kSize = 14;

    uint8_t writeType = 0;
    bool testWrite = false;
    bool linkSizeValid = false;
    bool bufferUnderrunFree = false;
    uint8_t trackMode = 0;
    bool copy = false;
    bool fixedPacket = false;
    uint8_t multiSession = 0;
    uint8_t dataBlockType = 0;
    uint8_t linkSize = 0;
    uint8_t applicationCode = 0;
    uint8_t sessionFormat = 0;
    uint32_t packetSize = 0;
};

WritePage DecodeWritePage(ByteView page);

/// Stores each field cut to its width and leaves the page's other bits. `page` has at least
/// `WritePage::kSize` bytes.
void EncodeWritePage(const WritePage& fields, ByteSpan page);

/// A Q-channel control nibble, or the track mode of the page, in words.
std::string DumpControlBits(uint8_t control);
/// The name, number and size of a data block type.
std::string DescribeBlockType(uint8_t dataBlockType);

} // namespace tessaly
