#include "model/session/block_converter.h"

#include "cdformat/msf.h"
#include "cdformat/user_data.h"
#include "runtime/error.h"

namespace tessaly {
namespace {

// Drives and image files deliver whole sectors, or all that follows the header, for any block type.
uint32_t OffsetInSector(const SourceFormat& source) {
    if (source.MainSize() == kRawSectorSize)
        return 0;
    if (source.MainSize() == kMode2BlockSize)
        return kSectorDataOffset;
    return GetUserDataRange(source.blockType).offset;
}

/// True for user data alone, and for user data that an image file has padded with zeros.
bool IsBare(SectorSpan sector) {
    return std::ranges::all_of(sector.first<kXaDataOffset>(), [](uint8_t byte) { return byte == 0; });
}

bool HasAddress(SectorSpan sector, int32_t lba) {
    const Msf time = LbaToMsf(lba);
    const uint8_t address[] = {BinToBcd(time.minute), BinToBcd(time.second), BinToBcd(time.frame)};
    return std::ranges::equal(sector.subspan<kSectorAddressOffset, std::size(address)>(), address);
}

void CompleteSector(uint32_t blockType, int32_t lba, SectorSpan sector) {
    switch (blockType) {
    case BLOCKTYPE_MODE0:
        return BuildZeroSector(lba, sector);
    case BLOCKTYPE_MODE1:
    case BLOCKTYPE_MODE1_RAW:
        return BuildMode1Sector(lba, sector);
    case BLOCKTYPE_MODE2:
    case BLOCKTYPE_MODE2_RAW:
        return BuildMode2Sector(lba, sector);
    case BLOCKTYPE_MODE2_FORM1:
    case BLOCKTYPE_MODE2_FORM2:
    case BLOCKTYPE_MODE2_MIXED:
        return (sector[kSubmodeOffset] & kSubmodeForm2) != 0 ? BuildMode2Form2Sector(lba, sector)
                                                             : BuildMode2Form1Sector(lba, sector);
    default:
        return;
    }
}

void BuildMainChannel(const SourceFormat& source, ConstByteSpan data, const ReadFormat& wanted, int32_t lba,
                      ByteSpan output) {
    if (data.size() == output.size()) {
        if (data.data() != output.data())
            StoreBytes(output, 0, data);
    } else if (output.size() == kDataBlockSize) {
        CopyRawToUserDataByMode(data, output, 1, source.blockType);
    } else {
        PlaceInSector(source, data, output.first<kRawSectorSize>());
    }
    if (output.size() != kRawSectorSize)
        return;

    const SectorSpan sector = output.first<kRawSectorSize>();
    if (source.blockType == BLOCKTYPE_MODE2_FORM2 && IsBare(sector))
        sector[kSubmodeOffset] = sector[kSubmodeCopyOffset] = kSubmodeForm2;
    // A whole sector stays as it came, unless it is to lie at another address.
    if (wanted.readForm == READFORM_RAW && (data.size() != kRawSectorSize || !HasAddress(sector, lba)))
        CompleteSector(source.blockType, lba, sector);
}

} // namespace

void PlaceInSector(const SourceFormat& source, ConstByteSpan data, SectorSpan sector) {
    const uint32_t offset = OffsetInSector(source);
    std::ranges::fill(sector.first(offset), 0);
    StoreBytes(sector, offset, data);
    std::ranges::fill(sector.subspan(offset + data.size()), 0);
}

HRESULT CheckConversion(const SourceFormat& source, const ReadFormat& wanted) {
    if (source.blockSize <= GetSubChannelSize(source.subChannelType))
        return Fail(E_BLOCK_SIZE);
    const uint32_t size = source.MainSize();
    if (size == wanted.mainSize)
        return S_OK;
    const uint32_t userSize = GetUserDataRange(source.blockType).size;
    if (wanted.mainSize == kDataBlockSize)
        return size == kRawSectorSize && userSize == kDataBlockSize ? S_OK : Fail(E_FAIL);
    if (wanted.readForm != READFORM_RAW && wanted.readForm != READFORM_COOKED)
        return Fail(E_FAIL);
    return size >= userSize && size <= kRawSectorSize - OffsetInSector(source) ? S_OK : Fail(E_BLOCK_SIZE);
}

void BuildSector(const SourceFormat& source, ConstByteSpan input, const ReadFormat& wanted, int32_t lba,
                 ByteSpan output) {
    BuildMainChannel(source, input.first(source.MainSize()), wanted, lba, output.first(wanted.mainSize));

    const ConstByteSpan given = input.subspan(source.MainSize(), GetSubChannelSize(source.subChannelType));
    const ByteSpan subChannel = output.subspan(wanted.mainSize, GetSubChannelSize(wanted.subChannelType));
    if (given.size() != subChannel.size())
        std::ranges::fill(subChannel, 0);
    else if (given.data() != subChannel.data())
        StoreBytes(subChannel, 0, given);
}

HRESULT BuildGapBlock(uint32_t blockType, const ReadFormat& wanted, int32_t lba, ByteSpan output) {
    if (output.size() < wanted.BlockSize())
        return Fail(E_BLOCK_SIZE);
    std::ranges::fill(output.first(wanted.BlockSize()), 0);
    if (wanted.mainSize != kRawSectorSize)
        return S_OK;
    const bool afterHeader = wanted.readForm == READFORM_COOKED && blockType != BLOCKTYPE_AUDIO;
    return BuildRawSector(wanted.readForm, blockType, SUBCHANNEL_NONE, lba,
                          output.subspan(afterHeader ? kSectorDataOffset : 0));
}

} // namespace tessaly
