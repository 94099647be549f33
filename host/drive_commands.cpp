#include "drive_object.h"

#include <algorithm>
#include <vector>

namespace tessaly::host {
namespace {

constexpr uint32_t kModeHeaderSize = 8;
constexpr size_t kBlockDescriptorLength = 6;
constexpr uint8_t kParametersSavable = 0x80;
constexpr uint8_t kCapabilitiesPage = 0x2A;

constexpr uint32_t kDataBlockSize = 2048;
constexpr uint32_t kRawSectorSize = 2352;
constexpr uint8_t kWholeSector = 0xF8;

// 1x in kB/s.
constexpr uint32_t kCdSingleSpeed = 176;
constexpr uint32_t kDvdSingleSpeed = 1385;

uint32_t Be16(std::span<const uint8_t> bytes, size_t offset) {
    return offset + 2 <= bytes.size() ? bytes[offset] << 8 | bytes[offset + 1] : 0;
}

uint32_t SubChannelBytes(uint8_t selection) {
    constexpr uint8_t kFormattedQ = 2;
    return selection == 0 ? 0 : selection == kFormattedQ ? 16 : 96;
}

} // namespace

BOOL DriveObject::ModeSense(uint8_t* buffer, uint32_t length, uint8_t pageControl, uint8_t pageCode) {
    if (!Ask(Cdb(Opcode::ModeSense).Byte(2, pageControl << 6 | (pageCode & 0x3F)), buffer, length))
        return FALSE;
    if (m_channel.Transferred() < kModeHeaderSize)
        return m_channel.Reject(kDataPhaseError, E_FAIL);
    // `ModeSelect` has only this field to go by, so it must not claim more than is there.
    const uint32_t following = std::min(Be16({buffer, length}, 0), m_channel.Transferred() - 2);
    buffer[0] = static_cast<uint8_t>(following >> 8);
    buffer[1] = static_cast<uint8_t>(following);
    return TRUE;
}

BOOL DriveObject::ModeSelect(uint8_t* buffer) {
    std::vector<uint8_t> list(buffer, buffer + Be16({buffer, 2}, 0) + 2);
    const size_t page = kModeHeaderSize + Be16(list, kBlockDescriptorLength);
    if (page >= list.size())
        return m_channel.Reject(kParameterListLength, E_MODE_SELECT_FAILED);
    // Both are reserved in a list that is sent (SPC).
    list[0] = list[1] = 0;
    list[page] &= ~kParametersSavable;
    const auto length = static_cast<uint32_t>(list.size());
    return m_channel.Send(Cdb(Opcode::ModeSelect).Bit(1, 4, true).Field(7, 2, length), list);
}

BOOL DriveObject::FormatMedium(uint8_t* list, uint32_t length) {
    constexpr uint8_t kListOfFormatCode1 = 0x11;
    if (!m_channel.Send(Cdb(Opcode::FormatUnit).Byte(1, kListOfFormatCode1), {list, length}))
        return FALSE;
    // The list may ask for an immediate answer, and not every caller then waits for the format.
    m_channel.NoteWorkInProgress();
    return TRUE;
}

BOOL DriveObject::ReadBufferCapacity(uint8_t* buffer, uint32_t length, BOOL inBlocks) {
    return Ask(Cdb(Opcode::ReadBufferCapacity).Bit(1, 0, inBlocks), buffer, length);
}

BOOL DriveObject::ReadDiscInformation(uint8_t* buffer, uint32_t length) {
    return Ask(Cdb(Opcode::ReadDiscInformation), buffer, length);
}

BOOL DriveObject::ReadTrackInformation(uint8_t* buffer, uint32_t length, uint8_t addressType,
                                       uint32_t number) {
    return Ask(Cdb(Opcode::ReadTrackInformation).Byte(1, addressType & 3).Field(2, 4, number), buffer,
               length);
}

BOOL DriveObject::ReadTocPmaAtip(uint8_t* buffer, uint32_t length, BOOL asTime, uint8_t format,
                                 uint8_t track) {
    return Ask(Cdb(Opcode::ReadTocPmaAtip).Bit(1, 1, asTime).Byte(2, format & 0x0F).Byte(6, track), buffer,
               length);
}

BOOL DriveObject::ReadFormatCapacities(uint8_t* buffer, uint32_t length) {
    return Ask(Cdb(Opcode::ReadFormatCapacities), buffer, length);
}

BOOL DriveObject::ReadDiscStructure(uint8_t* buffer, uint32_t length, uint32_t address, uint8_t layer,
                                    uint8_t format) {
    return ReadDiscStructureEx(buffer, length, address, layer, format, 0, 0);
}

BOOL DriveObject::ReadDiscStructureEx(uint8_t* buffer, uint32_t length, uint32_t address, uint8_t layer,
                                      uint8_t format, uint8_t mediaType, uint8_t agid) {
    Cdb cdb(Opcode::ReadDiscStructure);
    cdb.Byte(1, mediaType & 0x0F).Field(2, 4, address).Byte(6, layer).Byte(7, format).Byte(10, agid << 6);
    return Ask(cdb, buffer, length, 8);
}

BOOL DriveObject::GetConfiguration(uint8_t* buffer, uint32_t length, uint8_t requestType,
                                   uint16_t firstFeature) {
    return Ask(Cdb(Opcode::GetConfiguration).Byte(1, requestType & 3).Field(2, 2, firstFeature), buffer,
               length);
}

BOOL DriveObject::GetPerformance(uint8_t* buffer, uint32_t length, uint8_t type, uint8_t dataType,
                                 uint16_t maxDescriptors) {
    const Channel::Opened opened(m_channel);
    Cdb cdb(Opcode::GetPerformance);
    cdb.Byte(1, dataType & 0x1F).Field(8, 2, maxDescriptors).Byte(10, type);
    return m_channel.Receive(cdb, {buffer, std::min(length, m_channel.Drive().MaxTransfer())});
}

BOOL DriveObject::SetCDSpeed(uint32_t readSpeed, uint32_t writeSpeed) {
    Cdb cdb(Opcode::SetCdSpeed);
    return m_channel.Run(
        cdb.Field(2, 2, std::min(readSpeed, SPEED_MAXIMUM)).Field(4, 2, std::min(writeSpeed, SPEED_MAXIMUM)));
}

BOOL DriveObject::SendOpcInformation() {
    return m_channel.Run(Cdb(Opcode::SendOpcInformation).Bit(1, 0, true));
}

BOOL DriveObject::SendCueSheet(const uint8_t* entries, uint32_t length) {
    return m_channel.Send(Cdb(Opcode::SendCueSheet).Field(6, 3, length), {entries, length});
}

BOOL DriveObject::Write(const uint8_t* buffer, uint32_t length, int32_t lba, uint32_t blocks) {
    if (blocks > UINT16_MAX)
        return m_channel.Reject(kParameterListLength, E_WRITE_FAILED);
    return m_channel.Send(Cdb(Opcode::Write).Field(2, 4, lba).Field(7, 2, blocks), {buffer, length});
}

BOOL DriveObject::Read(uint8_t* buffer, uint32_t length, int32_t lba, uint32_t blocks) {
    return m_channel.Receive(Cdb(Opcode::Read).Field(2, 4, lba).Field(7, 2, blocks), {buffer, length}) &&
           RequireBytes(uint64_t{blocks} * kDataBlockSize);
}

BOOL DriveObject::ReadCD(uint8_t* buffer, uint32_t length, uint8_t sectorType, int32_t lba, uint32_t blocks,
                         uint8_t fields, uint8_t subChannel) {
    Cdb cdb(Opcode::ReadCd);
    cdb.Byte(1, sectorType << 2).Field(2, 4, lba).Field(6, 3, blocks).Byte(9, fields).Byte(10, subChannel);
    // The size of any other selection of fields depends on the sectors that the drive finds.
    const uint32_t certain = (fields == kWholeSector ? kRawSectorSize : 0) + SubChannelBytes(subChannel);
    return m_channel.Receive(cdb, {buffer, length}) && RequireBytes(uint64_t{blocks} * certain);
}

BOOL DriveObject::FlushCache(BOOL immediate) {
    return m_channel.Run(Cdb(Opcode::SynchronizeCache).Bit(1, 1, immediate));
}

BOOL DriveObject::CloseSession(BOOL immediate, uint8_t function) {
    return m_channel.Run(Cdb(Opcode::CloseTrackSession).Bit(1, 0, immediate).Byte(2, function & 7));
}

BOOL DriveObject::CloseTrack(BOOL immediate, uint32_t track) {
    constexpr uint8_t kCloseTrackFunction = 1;
    Cdb cdb(Opcode::CloseTrackSession);
    return m_channel.Run(cdb.Bit(1, 0, immediate).Byte(2, kCloseTrackFunction).Field(4, 2, track));
}

BOOL DriveObject::ReserveTrack(uint32_t blocks) {
    return m_channel.Run(Cdb(Opcode::ReserveTrack).Field(5, 4, blocks));
}

BOOL DriveObject::Blank(BOOL immediate, uint8_t type, uint32_t startAddress) {
    return m_channel.Run(Cdb(Opcode::Blank).Byte(1, type & 7).Bit(1, 4, immediate).Field(2, 4, startAddress));
}

BOOL DriveObject::InsertEject(BOOL eject) {
    return m_channel.Run(Cdb(Opcode::StartStopUnit).Bit(4, 1, true).Bit(4, 0, !eject));
}

BOOL DriveObject::LoadUnload(BOOL immediate, BOOL loadUnload, BOOL start, uint8_t slot) {
    Cdb cdb(Opcode::LoadUnloadMedium);
    return m_channel.Run(cdb.Bit(1, 0, immediate).Bit(4, 1, loadUnload).Bit(4, 0, start).Byte(8, slot));
}

BOOL DriveObject::StartStopUnit(BOOL stop) {
    return m_channel.Run(Cdb(Opcode::StartStopUnit).Bit(4, 0, !stop));
}

BOOL DriveObject::TestUnitReady() {
    return m_channel.Run(Cdb(Opcode::TestUnitReady));
}

BOOL DriveObject::LockUnlock(BOOL lock) {
    return m_channel.Run(Cdb(Opcode::PreventAllowRemoval).Bit(4, 0, lock));
}

BOOL DriveObject::SetStreaming(const uint8_t* descriptor, uint32_t length) {
    return m_channel.Send(Cdb(Opcode::SetStreaming).Field(9, 2, length), {descriptor, length});
}

BOOL DriveObject::ReadCapacity(uint8_t* buffer, uint32_t length) {
    constexpr uint32_t kReplySize = 8;
    return m_channel.Receive(Cdb(Opcode::ReadCapacity), {buffer, std::min(length, kReplySize)}) &&
           RequireBytes(kReplySize);
}

BOOL DriveObject::ExecuteCdb(uint32_t direction, uint8_t* buffer, uint32_t length, uint32_t cdbLength,
                             const uint8_t* cdb) {
    if (!cdb || cdbLength == 0)
        return m_channel.Reject(kInvalidOperation, E_INVALIDARG);
    return m_channel.Execute({cdb, cdbLength}, direction == CDB_DATA_OUT ? Direction::Out : Direction::In,
                             {buffer, buffer ? length : 0});
}

BOOL DriveObject::GetDVDWriteSpeed(uint32_t* factor, uint32_t* speed, uint32_t* /*reserved*/) {
    return CurrentWriteSpeed(kDvdSingleSpeed, factor, speed);
}

BOOL DriveObject::GetCDWriteSpeed(uint32_t* factor, uint32_t* speed, uint32_t* /*reserved*/) {
    return CurrentWriteSpeed(kCdSingleSpeed, factor, speed);
}

bool DriveObject::CurrentWriteSpeed(uint32_t singleSpeed, uint32_t* factor, uint32_t* speed) {
    // MMC-3 moved the field; older drives have it at the first place.
    constexpr size_t kOlderField = 20;
    constexpr size_t kField = 28;
    uint8_t reply[512];
    if (!ModeSense(reply, sizeof reply, 0, kCapabilitiesPage))
        return false;
    const size_t page = kModeHeaderSize + Be16(reply, kBlockDescriptorLength);
    const uint32_t current = Be16(reply, page + (Be16(reply, page + kField) != 0 ? kField : kOlderField));
    if (current == 0)
        return m_channel.Reject(kDataPhaseError, E_FAIL);
    if (factor)
        *factor = std::max((current + singleSpeed / 2) / singleSpeed, 1u);
    if (speed)
        *speed = current;
    return true;
}

bool DriveObject::Ask(Cdb cdb, uint8_t* buffer, uint32_t length, size_t lengthOffset) {
    // Even, since ATAPI moves 16-bit words.
    constexpr uint32_t kLargestAllocation = 0xFFFE;
    const Channel::Opened opened(m_channel);
    length = std::min({length, kLargestAllocation, m_channel.Drive().MaxTransfer()});
    return m_channel.Receive(cdb.Field(lengthOffset, 2, length), {buffer, length});
}

bool DriveObject::RequireBytes(uint64_t bytes) {
    return m_channel.Transferred() >= bytes || m_channel.Reject(kDataPhaseError, E_READ_FAILED);
}

} // namespace tessaly::host
