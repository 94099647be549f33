#include "sim/tape/tape_drive.h"

namespace tessaly::sim {
namespace {

constexpr Sense kFilemarkDetected{SenseKey::NoSense, 0x00, 0x01};
constexpr Sense kEndOfMediumNear{SenseKey::NoSense, 0x00, 0x02};
constexpr Sense kEndOfData{SenseKey::BlankCheck, 0x00, 0x05};
constexpr Sense kEndOfMedium{SenseKey::VolumeOverflow, 0x00, 0x02};

// The flags beside the sense key.
constexpr uint8_t kFilemarkFlag = 0x80;
constexpr uint8_t kEndOfMediumFlag = 0x40;
constexpr uint8_t kIncorrectLengthFlag = 0x20;

// Byte 1 of the commands.
constexpr uint8_t kFixed = 0x01;
constexpr uint8_t kSuppressLength = 0x02;
constexpr uint8_t kSetmarks = 0x02;
constexpr uint8_t kChangePartition = 0x02;
constexpr uint8_t kNoBlockDescriptors = 0x08;

constexpr size_t kModeHeaderSize = 8;
constexpr size_t kBlockDescriptorSize = 8;
constexpr uint8_t kCompressionPage = 0x0F;
constexpr uint8_t kAllPages = 0x3F;
constexpr size_t kCompressionPageSize = 16;
constexpr uint8_t kCompressionEnabled = 0x80;

/// Ends a read or write with the flags and the residue in the sense data.
[[noreturn]] void Report(Sense sense, uint8_t flags, int64_t residue, uint32_t transferred,
                         const char* reason) {
    constexpr uint8_t kInformationValid = 0x80;
    host::Reply reply = CheckCondition(sense);
    reply.transferred = transferred;
    reply.sense[0] |= kInformationValid;
    reply.sense[2] |= flags;
    PutNumber(reply.sense, 3, 4, static_cast<uint64_t>(residue));
    throw Refusal{reply, reason};
}

} // namespace

UnitOptions TapeUnitOptions() {
    return {.product = "SIM TAPE", .deviceType = kSequentialAccessDevice};
}

TapeDrive::TapeDrive(UnitOptions options, ShortBlocks shortBlocks)
    : ScsiUnit(std::move(options)), m_shortBlocks(shortBlocks) {}

void TapeDrive::Load(Cartridge cartridge) {
    m_cartridge = std::move(cartridge);
    m_position = m_offset = 0;
}

void TapeDrive::Dispatch(Request& request) {
    switch (request.Code()) {
    case Opcode::TestUnitReady:
        Loaded();
        return;
    case Opcode::Rewind:
        Loaded();
        m_position = m_offset = 0;
        return;
    case Opcode::PreventAllowRemoval:
        m_locked = request.Has(4, 0x01);
        return;
    case Opcode::Read6:
        return Read(request);
    case Opcode::Write6:
        return Write(request);
    case Opcode::WriteFilemarks:
        return WriteFilemarks(request);
    case Opcode::Locate:
        return Locate(request);
    case Opcode::ModeSense10:
        return ModeSense(request);
    case Opcode::ModeSelect10:
        return ModeSelect(request);
    default:
        Refuse(sense::kInvalidOpcode, "not a command of a tape drive");
    }
}

Cartridge& TapeDrive::Loaded() {
    Require(m_cartridge.has_value(), sense::kNoMedium, "no cartridge");
    return *m_cartridge;
}

uint32_t TapeDrive::VariableLength(const Request& request) {
    Loaded();
    Require(!request.Has(1, kFixed), sense::kInvalidFieldInCdb, "the drive has no fixed block length");
    return request.U24(2);
}

void TapeDrive::Read(Request& request) {
    const uint32_t length = VariableLength(request);
    if (length == 0)
        return;
    if (m_position >= Tape().blocks.size())
        Report(kEndOfData, 0, length, 0, "end of data");
    const TapeBlock& block = Tape().blocks[m_position++];
    m_offset += block.size();
    if (block.empty())
        Report(kFilemarkDetected, kFilemarkFlag, length, 0, "file mark");
    request.Send(block, length);
    const bool suppressed =
        request.Has(1, kSuppressLength) && (block.size() > length || m_shortBlocks == ShortBlocks::Silent);
    if (block.size() != length && !suppressed) {
        Report(sense::kNone, kIncorrectLengthFlag, length - std::ssize(block), request.Transferred(),
               "the block has another length");
    }
}

void TapeDrive::Write(Request& request) {
    const uint32_t length = VariableLength(request);
    Append(request.Receive(length), length != 0 ? 1 : 0);
}

void TapeDrive::WriteFilemarks(Request& request) {
    Require(!request.Has(1, kSetmarks), sense::kInvalidFieldInCdb, "the drive has no setmarks");
    Append({}, request.U24(2));
}

void TapeDrive::Append(ByteSpan block, size_t copies) {
    Cartridge& tape = Loaded();
    Require(!tape.writeProtected, sense::kWriteProtected, "write-protected");
    if (copies == 0)
        return;
    if (m_offset + block.size() > tape.capacity)
        Report(kEndOfMedium, kEndOfMediumFlag, std::ssize(block), 0, "end of tape");
    tape.blocks.resize(m_position);
    tape.blocks.insert(tape.blocks.end(), copies, TapeBlock(block.begin(), block.end()));
    m_position += copies;
    m_offset += block.size();
    if (m_offset > tape.earlyWarning)
        Report(kEndOfMediumNear, kEndOfMediumFlag, 0, static_cast<uint32_t>(block.size()), "early warning");
}

void TapeDrive::Locate(Request& request) {
    const std::vector<TapeBlock>& blocks = Loaded().blocks;
    Require(!request.Has(1, kChangePartition), sense::kInvalidFieldInCdb, "the tape has one partition");
    const size_t target = request.U32(3);
    m_offset = 0;
    for (m_position = 0; m_position < std::min(target, blocks.size()); ++m_position)
        m_offset += blocks[m_position].size();
    Require(m_position == target, kEndOfData, "end of data");
}

void TapeDrive::ModeSense(Request& request) {
    constexpr uint8_t kWriteProtected = 0x80;
    constexpr uint8_t kCompressionCapable = 0x40;
    const uint8_t page = request.U8(2) & kAllPages;
    Require(page == kCompressionPage || page == kAllPages, sense::kInvalidFieldInCdb, "no such mode page");
    const size_t descriptors = request.Has(1, kNoBlockDescriptors) ? 0 : kBlockDescriptorSize;
    Fields reply;
    reply.Zeros(3).U8(BitsIf(m_cartridge && m_cartridge->writeProtected, kWriteProtected));
    reply.Zeros(2).U16(descriptors).Zeros(descriptors);
    reply.U8(kCompressionPage).U8(kCompressionPageSize - 2);
    reply.U8(kCompressionCapable | BitsIf(m_compression, kCompressionEnabled))
        .Zeros(kCompressionPageSize - 3);
    request.Send(reply.SetLength(0, 2).Data(), request.U16(7));
}

void TapeDrive::ModeSelect(Request& request) {
    const ByteSpan list = request.Receive(request.U16(7));
    Require(list.size() >= kModeHeaderSize, sense::kParameterListLength, "no mode header");
    const size_t page = kModeHeaderSize + GetNumber(list, 6, 2);
    Require(list.size() == page + kCompressionPageSize, sense::kParameterListLength, "not one whole page");
    Require(list[page] == kCompressionPage, sense::kInvalidFieldInParameters, "no such mode page");
    m_compression = (list[page + 2] & kCompressionEnabled) != 0;
}

} // namespace tessaly::sim
