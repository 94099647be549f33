/*
 * Moves user data between whole CD sectors and a packed buffer, and builds blocks that have no
 * source data. A constant table indexed by block type drives both: a row gives the range of the
 * user data, the size of an empty cooked block and the builder of an empty raw sector. Buffer
 * sizes are checked against the row before anything is written, and no state is kept between
 * calls.
 */
#include "cdformat/user_data.h"

#include "runtime/error.h"

#include <cstring>

namespace tessaly {
namespace {

// A row's place in the table is its block type, so rows cannot be reordered. The empty cooked size
// can exceed the user data: an XA form 1 row has 2048 bytes of user data but a 2336-byte cooked
// block, which includes the subheader.
struct BlockLayout {
    UserDataRange userData;
    uint32_t emptyCookedSize;
    void (*buildEmpty)(int32_t lba, SectorSpan sector);
};

void BuildEmptyForm2Sector(int32_t lba, SectorSpan sector) {
    // Both subheader copies get the flag before the build, so that whatever is derived from the
    // subheader sees it.
    sector[kSubmodeOffset] = sector[kSubmodeCopyOffset] = kSubmodeForm2;
    BuildMode2Form2Sector(lba, sector);
}

/// By `SourceBlockType`.
constexpr BlockLayout kLayouts[] = {
    {{0, kRawSectorSize}, kRawSectorSize, nullptr},
    {{kSectorDataOffset, kMode2BlockSize}, kMode2BlockSize, BuildZeroSector},
    {{kSectorDataOffset, kDataBlockSize}, kDataBlockSize, BuildMode1Sector},
    {{kSectorDataOffset, kMode2BlockSize}, kMode2BlockSize, BuildMode2Sector},
    {{kXaDataOffset, kDataBlockSize}, kMode2BlockSize, BuildMode2Form1Sector},
    {{kXaDataOffset, kForm2BlockSize}, kMode2BlockSize, BuildEmptyForm2Sector},
    {{kSectorDataOffset, kMixedBlockSize}, kMode2BlockSize, BuildEmptyForm2Sector},
    {{kSectorDataOffset, kDataBlockSize}, kDataBlockSize, BuildMode1Sector},
    {{kSectorDataOffset, kMode2BlockSize}, kMode2BlockSize, BuildMode2Sector},
};

bool IsKnown(uint32_t blockType) {
    return blockType < std::size(kLayouts);
}

// A null buffer fails even for a count of 0.
bool Holds(ConstByteSpan buffer, size_t count, size_t blockSize) {
    return buffer.data() != nullptr && buffer.size() >= count * blockSize;
}

} // namespace

UserDataRange GetUserDataRange(uint32_t blockType) {
    return IsKnown(blockType) ? kLayouts[blockType].userData : UserDataRange();
}

uint32_t GetEmptyBlockSize(uint32_t readForm, uint32_t blockType, uint32_t subChannelType) {
    if (readForm == READFORM_RAW)
        return kRawSectorSize + GetSubChannelSize(subChannelType);
    if (readForm == READFORM_COOKED && IsKnown(blockType))
        return kLayouts[blockType].emptyCookedSize + GetSubChannelSize(subChannelType);
    return 0;
}

HRESULT BuildRawSector(uint32_t readForm, uint32_t blockType, uint32_t subChannelType, int32_t lba,
                       ByteSpan buffer) {
    const uint32_t size = GetEmptyBlockSize(readForm, blockType, subChannelType);
    if ((readForm != READFORM_RAW && readForm != READFORM_COOKED) || buffer.size() < size)
        return Fail(E_FAIL);
    // Zeros go in before the builder runs; the sub-channel bytes behind the sector are not touched
    // again and stay zero.
    std::ranges::fill(buffer.first(size), 0);
    if (readForm == READFORM_RAW && IsKnown(blockType) && kLayouts[blockType].buildEmpty)
        kLayouts[blockType].buildEmpty(lba, buffer.first<kRawSectorSize>());
    if (readForm == READFORM_COOKED && blockType == BLOCKTYPE_MODE2_FORM2) {
        // A cooked block starts at the sector's data offset, 16, so the submode at 18 lands at 2
        // and its copy at 22 lands at 6.
        buffer[kSubmodeOffset - kSectorDataOffset] = kSubmodeForm2;
        buffer[kSubmodeCopyOffset - kSectorDataOffset] = kSubmodeForm2;
    }
    return S_OK;
}

HRESULT ExtractUserData(ConstByteSpan sectors, ByteSpan packed, uint32_t count, uint32_t blockType,
                        uint32_t* bytes) {
    const auto [offset, size] = GetUserDataRange(blockType);
    if (!Holds(sectors, count, kRawSectorSize) || !Holds(packed, count, size))
        return Fail(E_FAIL);
    // Ascending order allows a shared start address: packed block i ends at (i + 1) * size, never
    // past the start of sector i + 1. Block 0 can still overlap its own source, hence memmove.
    for (size_t i = 0; i < count; ++i)
        std::memmove(&packed[i * size], &sectors[i * kRawSectorSize + offset], size);
    SetOptional(bytes, size * count);
    return S_OK;
}

HRESULT PlaceUserData(ConstByteSpan packed, ByteSpan sectors, uint32_t count, uint32_t blockType,
                      uint32_t* bytes) {
    const auto [offset, size] = GetUserDataRange(blockType);
    if (!Holds(sectors, count, kRawSectorSize) || !Holds(packed, count, size))
        return Fail(E_FAIL);
    // Descending order, because sectors grow past their packed blocks: going up with 2048-byte
    // blocks at offset 16, sector 1 would fill bytes 2368 to 4415 and overwrite packed block 2,
    // which starts at 4096.
    for (size_t i = count; i-- > 0;)
        std::memmove(&sectors[i * kRawSectorSize + offset], &packed[i * size], size);
    SetOptional(bytes, kRawSectorSize * count);
    return S_OK;
}

HRESULT CopyRawToUserData(ConstByteSpan sectors, ByteSpan packed, uint32_t count, uint32_t* bytes) {
    return ExtractUserData(sectors, packed, count, BLOCKTYPE_MODE2, bytes);
}

HRESULT CopyRawToUserDataByMode(ConstByteSpan sectors, ByteSpan packed, uint32_t count, uint32_t blockType,
                                uint32_t* bytes) {
    if (GetUserDataRange(blockType).size != kDataBlockSize)
        return Fail(E_FAIL);
    return ExtractUserData(sectors, packed, count, blockType, bytes);
}

} // namespace tessaly
