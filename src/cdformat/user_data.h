#pragma once

#include "cdformat/sector.h"
#include "tessaly/results.h"

namespace tessaly {

/// Where the user data of a block type lie in a whole sector.
struct UserDataRange {
    uint32_t offset = 0;
    uint32_t size = kRawSectorSize;
};

/// The whole sector for audio and for an unknown type.
UserDataRange GetUserDataRange(uint32_t blockType);

/// The bytes that `BuildRawSector` fills; 0 for an unknown form, or a cooked block of an unknown type.
uint32_t GetEmptyBlockSize(uint32_t readForm, uint32_t blockType, uint32_t subChannelType);

/// Fills one block that has no source data, in a `READFORM_`: a complete sector, or cooked zeros.
/// E_FAIL for another form or a buffer shorter than `GetEmptyBlockSize`.
HRESULT BuildRawSector(uint32_t readForm, uint32_t blockType, uint32_t subChannelType, int32_t lba,
                       ByteSpan buffer);

// These move user data between `count` whole sectors and a packed buffer, and report the bytes
// of the target that those blocks take up. E_FAIL when a buffer is missing or too short. Both
// buffers may start at the same address.
HRESULT ExtractUserData(ConstByteSpan sectors, ByteSpan packed, uint32_t count, uint32_t blockType,
                        uint32_t* bytes = nullptr);
HRESULT PlaceUserData(ConstByteSpan packed, ByteSpan sectors, uint32_t count, uint32_t blockType,
                      uint32_t* bytes = nullptr);
/// The 2336 bytes after each header.
HRESULT CopyRawToUserData(ConstByteSpan sectors, ByteSpan packed, uint32_t count, uint32_t* bytes = nullptr);
/// E_FAIL unless the block type has 2048 bytes of user data.
HRESULT CopyRawToUserDataByMode(ConstByteSpan sectors, ByteSpan packed, uint32_t count, uint32_t blockType,
                                uint32_t* bytes = nullptr);

} // namespace tessaly
