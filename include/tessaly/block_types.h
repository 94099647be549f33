#pragma once

#include <stdint.h>

/// The kind of block that a data source delivers. Interfaces carry it as a `uint32_t`.
enum SourceBlockType : uint32_t {
    BLOCKTYPE_AUDIO = 0,       ///< 2352 bytes
    BLOCKTYPE_MODE0 = 1,       ///< 2336 zeros; a burn refuses anything else (E_BLOCK_SIZE)
    BLOCKTYPE_MODE1 = 2,       ///< 2048 bytes; also every DVD block
    BLOCKTYPE_MODE2 = 3,       ///< 2336 bytes, formless
    BLOCKTYPE_MODE2_FORM1 = 4, ///< 2048 bytes
    BLOCKTYPE_MODE2_FORM2 = 5, ///< 2324 bytes
    BLOCKTYPE_MODE2_MIXED = 6, ///< 2332 bytes: the sub-header, then 2324
    BLOCKTYPE_MODE1_RAW = 7,   ///< a whole 2352-byte sector
    BLOCKTYPE_MODE2_RAW = 8,   ///< a whole 2352-byte sector
};

// Sub-channel types. Either of the last two adds 96 bytes to every block.
inline constexpr uint32_t SUBCHANNEL_NONE = 0;
inline constexpr uint32_t SUBCHANNEL_PACKED = 1; ///< R-W packs; the drive interleaves them
inline constexpr uint32_t SUBCHANNEL_RAW = 2;    ///< P-W as it lies on the disc

// The forms in which a session's blocks are read.
inline constexpr uint32_t READFORM_RAW = 0;    ///< complete 2352-byte sectors
inline constexpr uint32_t READFORM_COOKED = 1; ///< the user data of each block type

// The bits of a track's Q-channel control nibble.
inline constexpr uint8_t CONTROL_PREEMPHASIS = 0x1;
inline constexpr uint8_t CONTROL_COPY_PERMITTED = 0x2;
inline constexpr uint8_t CONTROL_DATA = 0x4;
inline constexpr uint8_t CONTROL_FOUR_CHANNELS = 0x8;
