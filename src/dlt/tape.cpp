/*
 * Wraps a tape agent for the length of one call and turns its answers into errors. Open must
 * succeed first: it borrows the device interface, opens the drive if needed and sets up the one
 * buffer that Read and Write share. Each transfer therefore overwrites the data of the one before.
 * Failed commands are explained by the drive's sense data, which has to be read before another
 * command is sent.
 */
#include "dlt/tape.h"

#include "device/drive_guards.h"
#include "device/tape_sense.h"

namespace tessaly {
namespace {

/// How far into a scratch area the device object may place its buffer.
constexpr size_t kAlignmentRoom = 128;

} // namespace

HRESULT TapeResultToError(IQVDevice_SeqAccess& tape, HRESULT otherwise) {
    IQVDeviceBase* device = nullptr;
    RETURN_IF_FAILED(Borrow(&tape, device));
    return Fail(TapeSenseError(device->GetSenseKey(), device->GetAsc()).value_or(otherwise));
}

Tape::~Tape() {
    if (m_mustClose)
        m_device->Close();
}

HRESULT Tape::Open(IQVDevice_SeqAccess* agent, Closing closing) {
    if (!agent)
        return Fail(E_INVALIDARG);
    m_agent = agent;
    RETURN_IF_FAILED(Borrow(agent, m_device));
    if (!m_device)
        return Fail(E_INVALID_STATE);
    const bool wasOpen = m_device->IsOpen() != 0;
    if (!wasOpen)
        RETURN_IF_FAILED(m_device->Open());
    // Set right after opening, so the destructor also closes the drive when a later step of this
    // method fails.
    m_mustClose = !wasOpen || closing == Closing::Always;

    // The device may return an address somewhat past the start, hence the extra room. m_buffer
    // points into this vector, which must not be resized afterwards.
    m_scratch.resize(kLargestBlock + kAlignmentRoom);
    uint8_t* aligned = m_device->GetDataBuffer(m_scratch.data());
    if (!aligned)
        return Fail(E_DEVICE_INTERFACE);
    m_buffer = {aligned, kLargestBlock};

    uint32_t limit = 0;
    // A drive that reports no limit, or zero, keeps the default of kLargestBlock.
    if (SUCCEEDED(m_device->GetTransferSize(&limit)) && limit != 0)
        m_transferLimit = std::min(limit, kLargestBlock);
    return S_OK;
}

// With records of 2054 bytes, a stated length of 32864 and a limit of 32768, 15 records fit and
// the result is 30810. `recordLength` must not be zero.
uint32_t Tape::BlockLength(uint32_t blockLength, uint32_t recordLength) const {
    return std::max(std::min(blockLength, m_transferLimit) / recordLength, 1u) * recordLength;
}

HRESULT Tape::Rewind() {
    return Accepted(m_agent->Rewind(FALSE)) ? S_OK : TapeResultToError(*m_agent, E_TAPE_REWIND);
}

HRESULT Tape::Write(ConstByteSpan block, size_t length) {
    // With the default length of 0 the block is written at its own size. Neither size may exceed
    // kLargestBlock.
    const ByteSpan buffer = Buffer(std::max(length, block.size()));
    StoreBytes(buffer, 0, block);
    std::ranges::fill(buffer.subspan(block.size()), 0);
    const auto size = static_cast<uint32_t>(buffer.size());
    const bool written = Accepted(m_agent->Write(buffer.data(), size, size, FALSE));
    return written ? S_OK : TapeResultToError(*m_agent, E_TAPE_WRITE);
}

HRESULT Tape::WriteMarks(uint32_t count) {
    const bool written = Accepted(m_agent->WriteFilemarks(FALSE, FALSE, count));
    return written ? S_OK : TapeResultToError(*m_agent, E_TAPE_WRITE);
}

Tape::ReadResult Tape::Read(size_t length, bool acceptShorter) {
    const auto size = static_cast<uint32_t>(length);
    const BOOL answer = m_agent->Read(Buffer(length).data(), size, size, acceptShorter, FALSE);
    // A failed answer need not be an error: the status lets the caller tell a filemark or a block
    // of another length from a real fault.
    return {answer, m_agent->GetTapeStatus()};
}

bool Tape::AtEndOfData() const {
    return m_device->GetSenseKey() == kTapeBlankCheck || m_agent->GetTapeStatus() == TAPESTATUS_END_OF_DATA;
}

} // namespace tessaly
