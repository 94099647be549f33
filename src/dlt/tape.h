#pragma once

#include "dlt/tape_labels.h"
#include "tessaly/device.h"
#include "tessaly/tape.h"

#include <vector>

namespace tessaly {

/// After a failed command: the error that its sense data name, else `otherwise`. Stores it as the
/// last error.
HRESULT TapeResultToError(IQVDevice_SeqAccess& tape, HRESULT otherwise);

/// A tape agent for the length of one call, read and written in variable-length blocks.
class Tape {
public:
    static constexpr uint32_t kLargestBlock = 65536;

    struct ReadResult {
        BOOL answer;
        uint32_t status;

        bool Succeeded() const { return answer == 1; }
        bool AtMark() const { return !Succeeded() && (status & TAPESTATUS_FILEMARK) != 0; }
        bool OtherLength() const { return !Succeeded() && status == TAPESTATUS_NO_SENSE; }
    };

    Tape() = default;
    Tape(const Tape&) = delete;
    Tape& operator=(const Tape&) = delete;
    ~Tape();

    enum class Closing { Always, IfOpenedHere };

    /// Opens the drive unless it is open. `closing` says whether it is closed when this object ends.
    HRESULT Open(IQVDevice_SeqAccess* agent, Closing closing);

    IQVDevice_SeqAccess* Agent() const { return m_agent; }
    /// The blocks of a file whose HDR2 states `blockLength`: as many whole records as that and the drive's
    /// transfer limit both hold, and at least one. The writer cuts its files so and the parser reads them so.
    uint32_t BlockLength(uint32_t blockLength, uint32_t recordLength) const;
    /// An ECC block, or as much of one as the drive can take.
    uint32_t SectorsPerBlock(uint32_t bytesPerSector) const {
        return BlockLength(kEccBlockSectors * bytesPerSector, bytesPerSector) / bytesPerSector;
    }

    HRESULT Rewind();
    /// Fills `block` with zeros to `length` bytes.
    HRESULT Write(ConstByteSpan block, size_t length = 0);
    HRESULT WriteMarks(uint32_t count = 1);

    /// Reads one block into `Buffer(length)`.
    ReadResult Read(size_t length, bool acceptShorter = false);
    ByteSpan Buffer(size_t length) const { return m_buffer.first(length); }
    /// For the last read: whether it met the end of the recorded data, and the error it stands for.
    bool AtEndOfData() const;
    HRESULT ReadFailure() const { return TapeResultToError(*m_agent, E_TAPE_MEDIUM_CHANGED); }

private:
    IQVDevice_SeqAccess* m_agent = nullptr;
    IQVDeviceBase* m_device = nullptr;
    bool m_mustClose = false;
    /// The most bytes that the drive moves in one command, and at most `kLargestBlock`.
    uint32_t m_transferLimit = kLargestBlock;
    std::vector<uint8_t> m_scratch;
    ByteSpan m_buffer;
};

} // namespace tessaly
