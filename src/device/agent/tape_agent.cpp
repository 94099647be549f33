/*
 * Turns the calls of a tape drive's two interfaces into SCSI commands and runs them through the
 * agent that owns both facets. The 6-byte commands go through the `Send` that takes an opcode and
 * a number; it hands them to the `Send` that adds the logical unit and executes, where the 10-byte
 * `Locate` enters directly. Sense and mode replies land in the one buffer of the agent's reader,
 * so a reply has to be used before the next such request. `GetTapeStatus` and `WaitUntilReady`
 * judge by the sense data that the agent holds.
 */
#include "device/agent/tape_agent.h"

#include "device/drive_guards.h"
#include "device/tape_sense.h"

namespace tessaly {
namespace {

constexpr uint8_t kRewind = 0x01;
constexpr uint8_t kRequestSense = 0x03;
constexpr uint8_t kRead6 = 0x08;
constexpr uint8_t kWrite6 = 0x0A;
constexpr uint8_t kWriteFilemarks = 0x10;
constexpr uint8_t kPreventAllowRemoval = 0x1E;
constexpr uint8_t kLocate = 0x2B;
constexpr unsigned kLogicalUnitShift = 5;

constexpr uint32_t kModeReplySize = 1024;
constexpr uint8_t kPageCompression = 0x0F;

/// The low bits of a command's byte 1, from bit 0 upwards.
constexpr uint8_t Flags(bool bit0, bool bit1 = false, bool bit2 = false) {
    // Taking `bool` reduces a `BOOL` of any nonzero value to one bit: set, clear, set gives 0x05.
    return static_cast<uint8_t>(bit0 | bit1 << 1 | bit2 << 2);
}

} // namespace

void* CXQVSeqAccessDeviceAgent::FindInterface(REFIID iid) {
    void* found = FindAmong(iid, m_stream.Part(), m_settings.Part());
    return found ? found : CXQVDeviceAgent::FindInterface(iid);
}

ByteSpan CXQVSeqAccessDeviceAgent::SensePage(uint8_t code) {
    // The span covers all 1024 bytes whatever the drive sent, so its length does not tell how much
    // of the reply is filled.
    const ByteSpan reply = m_reader._pri_ClearBuffer().first(kModeReplySize);
    return Accepted(ModeSense(reply.data(), kModeReplySize, kPageControlCurrent, code)) ? reply : ByteSpan();
}

BOOL CXQVSeqAccessDeviceAgent::Stream::Send(ByteSpan cdb, uint32_t direction, uint8_t* buffer,
                                            uint32_t length) {
    uint32_t adapter = 0;
    uint32_t target = 0;
    uint32_t unit = 0;
    m_owner.m_client.GetScsiAddress(&adapter, &target, &unit);
    // The unit takes bits 5-7 and is ORed in because the low bits already hold the flags: unit 2
    // with flag 0x01 gives 0x41. The cast drops what exceeds three bits.
    cdb[1] |= static_cast<uint8_t>(unit << kLogicalUnitShift);
    return m_owner.ExecuteCdb(direction, buffer, length, static_cast<uint32_t>(cdb.size()), cdb.data());
}

BOOL CXQVSeqAccessDeviceAgent::Stream::Send(uint8_t opcode, uint8_t flags, uint32_t number,
                                            uint32_t direction, uint8_t* buffer, uint32_t length) {
    uint8_t cdb[6] = {opcode, flags};
    // The low byte of the number lands in byte 4, where REQUEST SENSE has its allocation length
    // and PREVENT ALLOW its prevent bit. Byte 5, the control byte, stays 0.
    StoreBe24(cdb, 2, number);
    return Send(cdb, direction, buffer, length);
}

BOOL CXQVSeqAccessDeviceAgent::Stream::PreventAllowRemoval(BOOL allow) {
    // The bit asks the drive to prevent removal, hence the inversion.
    return Send(kPreventAllowRemoval, 0, allow ? 0 : 1, CDB_DATA_IN);
}

BOOL CXQVSeqAccessDeviceAgent::Stream::RequestSense(int64_t* value, uint32_t* blockSize) {
    constexpr uint32_t kSenseSize = 32;
    constexpr size_t kDriveValueAt = 25;
    constexpr uint32_t kBlockSize = 4096;
    const ByteSpan sense = m_owner.m_reader._pri_ClearBuffer();
    const BOOL answer = Send(kRequestSense, 0, kSenseSize, CDB_DATA_IN, sense.data(), kSenseSize);
    // `value` keeps its old content when the command is refused. The four bytes are read as signed
    // before widening, so FF FF FF FE gives -2.
    if (Accepted(answer))
        SetOptional(value, static_cast<int32_t>(ByteView(sense).Be32(kDriveValueAt)));
    SetOptional(blockSize, kBlockSize);
    return answer;
}

BOOL CXQVSeqAccessDeviceAgent::Stream::Rewind(BOOL immediate) {
    return Send(kRewind, Flags(immediate), 0, CDB_DATA_IN);
}

BOOL CXQVSeqAccessDeviceAgent::Stream::IsWritable() {
    constexpr size_t kDeviceSpecificAt = 3;
    constexpr unsigned kWriteProtectBit = 7;
    // The first request can fail for a passing reason, such as a pending unit attention, so it
    // gets a second try. A drive that refuses both counts as not writable.
    ByteView reply = m_owner.SensePage(kPageAll);
    if (reply.Empty())
        reply = m_owner.SensePage(kPageAll);
    return !reply.Empty() && !reply.Bit(kDeviceSpecificAt, kWriteProtectBit);
}

BOOL CXQVSeqAccessDeviceAgent::Stream::Read(uint8_t* buffer, uint32_t length, uint32_t transferLength,
                                            uint8_t suppressLengthError, BOOL fixed) {
    // `transferLength` goes into the command and `length` is the size of the buffer. By SSC the
    // former counts blocks if `fixed`, else bytes: four blocks of 512 bytes need 4 and 2048.
    return Send(kRead6, Flags(fixed, suppressLengthError), transferLength, CDB_DATA_IN, buffer, length);
}

BOOL CXQVSeqAccessDeviceAgent::Stream::Locate(BOOL blockType, BOOL changePartition, BOOL immediate,
                                              uint32_t block) {
    uint8_t cdb[10] = {kLocate, Flags(immediate, changePartition, blockType)};
    StoreBe32(cdb, 3, block);
    return Send(cdb, CDB_DATA_IN);
}

uint32_t CXQVSeqAccessDeviceAgent::Stream::GetTapeStatus() {
    // Indexed by the qualifier, so the order must follow the ASCQ values 0 to 5.
    constexpr uint32_t kByQualifier[] = {TAPESTATUS_NO_SENSE,
                                         TAPESTATUS_FILEMARK,
                                         TAPESTATUS_END_OF_MEDIUM,
                                         TAPESTATUS_SETMARK,
                                         TAPESTATUS_BEGINNING_OF_MEDIUM,
                                         TAPESTATUS_END_OF_DATA};
    const uint8_t qualifier = m_owner.GetAscq();
    // All three parts must fit: key 0, ASC 0, ASCQ 4 is the beginning of the medium, while ASCQ 6
    // or another key gives 0.
    const bool named =
        m_owner.GetSenseKey() == 0 && m_owner.GetAsc() == 0 && qualifier < std::size(kByQualifier);
    return named ? kByQualifier[qualifier] : 0;
}

BOOL CXQVSeqAccessDeviceAgent::Stream::Write(const uint8_t* buffer, uint32_t length, uint32_t transferLength,
                                             BOOL fixed) {
    // The device object only reads the data of an outgoing command.
    return Send(kWrite6, Flags(fixed), transferLength, CDB_DATA_OUT, const_cast<uint8_t*>(buffer), length);
}

BOOL CXQVSeqAccessDeviceAgent::Stream::WriteFilemarks(BOOL setmarks, BOOL immediate, uint32_t count) {
    return Send(kWriteFilemarks, Flags(immediate, setmarks), count, CDB_DATA_OUT);
}

HRESULT CXQVSeqAccessDeviceAgent::Settings::SetCompression(BOOL enable, BOOL* previous) {
    constexpr size_t kSwitchAt = 2;
    constexpr uint8_t kEnabled = 0x80;
    const ByteSpan reply = m_owner.SensePage(kPageCompression);
    // An empty reply fails here too. The test also has to precede the dereference of the page's
    // offset and the write to its byte 2.
    if (!FindModePage(reply, kPageCompression).Has(kSwitchAt, 1))
        return Fail(m_owner.LastFailure());
    uint8_t& switches = reply[*ModePageOffset(reply) + kSwitchAt];
    SetOptional(previous, (switches & kEnabled) != 0);
    // Only bit 7 changes and the rest goes back as read: 0x40 becomes 0xC0 when enabling.
    switches = static_cast<uint8_t>(enable ? switches | kEnabled : switches & ~kEnabled);
    m_owner.ModeSelect(reply.data());
    return S_OK;
}

HRESULT CXQVSeqAccessDeviceAgent::Settings::WaitUntilReady(uint32_t milliseconds) {
    constexpr DWORD kPause = 50;
    // Not ready: becoming ready, or an operation in progress, as while a cartridge is loaded (SPC).
    constexpr uint8_t kNotReady = 0x04;
    constexpr uint8_t kBecomingReady = 0x01;
    constexpr uint8_t kInProgress = 0x07;
    const ULONGLONG start = GetTickCount64();
    while (!Accepted(m_owner.TestUnitReady())) {
        const uint8_t asc = m_owner.GetAsc();
        const uint8_t ascq = m_owner.GetAscq();
        // These two states pass by themselves, so they are waited out although they may have a
        // named error. Any other named error ends the wait at once.
        const bool settling = asc == kNotReady && (ascq == kBecomingReady || ascq == kInProgress);
        const auto named = TapeSenseError(m_owner.GetSenseKey(), asc);
        if (named && !settling)
            return Fail(*named);
        // Checked after the test, so that 0 milliseconds still tests the unit once and never
        // sleeps.
        if (GetTickCount64() - start >= milliseconds)
            return named ? Fail(*named) : m_owner.LastFailure(E_TAPE_NOT_READY);
        Sleep(kPause);
    }
    return S_OK;
}

} // namespace tessaly
