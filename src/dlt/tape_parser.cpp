/*
 * Reads a tape from its beginning and dumps what it finds to a log, without a job to compare it
 * with. ParseVolume dumps the volume label and then has ParseFile take one file after another: two
 * header labels, the rest up to a mark, the data up to the next mark, then the trailers. The
 * second header decides the length with which the file's blocks are read. All steps share one
 * buffer, so a label must be evaluated before the next Read. A second mark behind a file ends the
 * volume.
 */
#include "dlt/dlt_output.h"

#include "dlt/tape.h"

namespace tessaly {
namespace {

/// A damaged stretch is reported and passed. This many failed reads in a row mean that the drive is stuck,
/// or at the end of the data.
constexpr uint32_t kMostFailedReads = 16;
/// Some drives answer a block shorter than the read with a length error even when asked not to; that
/// read delivered the block. One that left only zeros may also be a drive that answers every read so
/// without moving: this many in a row are taken for that.
constexpr uint32_t kMostEmptyOtherLengths = 4096;

// The tape's position is part of the state: each step expects the tape where the one before left
// it, so the order of the reads cannot be changed.
class TapeParser {
public:
    TapeParser(int32_t indent, IXLogUtil2* log) : m_log(log), m_line{.indent = indent, .numbered = false} {}

    HRESULT Parse(IQVDevice_SeqAccess* agent);

private:
    // The two stretches of a file that run up to a mark. Reads of Data accept a shorter block,
    // reads of HeaderLabels do not.
    enum class Section { HeaderLabels, Data };

    HRESULT ParseVolume(IQVDevice_SeqAccess* agent);
    HRESULT EndAtUnreadLabel(const Tape::ReadResult& read, bool afterFile);
    HRESULT ParseFile();
    HRESULT ParseSecondHeader();
    HRESULT DumpUntilMark(Section section);
    void ReportFailedRead(Section section, const Tape::ReadResult& read);
    HRESULT DumpLabel();
    Tape::ReadResult Read(size_t length, bool acceptShorter = false);
    bool LeftOnlyZeros() const;
    void Dump() const { m_log.Dump(m_block, m_line.indent); }

    static constexpr DltLog::Style kMargin{.numbered = false};

    Tape m_tape;
    DltLog m_log;
    const DltLog::Style m_line;
    // A view of the tape's buffer, not a copy. Its size is the length that the last Read asked
    // for, even if the drive delivered less.
    ConstByteSpan m_block;
    uint32_t m_blockCount = 0;
    uint32_t m_blockLength = 0;
    /// What the file's blocks are read with.
    uint32_t m_readLength = 0;
};

HRESULT TapeParser::Parse(IQVDevice_SeqAccess* agent) {
    m_log.Write(m_line, "Begin to parse...");
    const HRESULT result = ParseVolume(agent);
    if (FAILED(result))
        m_log.Write(m_line, "Fail to parse... Error_Code(0x%x)(%d)", Code(result), Code(result));
    return result;
}

HRESULT TapeParser::ParseVolume(IQVDevice_SeqAccess* agent) {
    RETURN_IF_FAILED(m_tape.Open(agent, Tape::Closing::Always));
    RETURN_IF_FAILED(m_tape.Rewind());
    RETURN_IF_FAILED(DumpLabel());
    // `afterFile` tells a mark directly behind the volume label, which is an error, from one
    // behind a file, which ends the volume.
    for (bool afterFile = false;; afterFile = true) {
        m_log.Write(m_line, "Main Parsing ...");
        const Tape::ReadResult read = Read(kLabelSize);
        if (!read.Succeeded())
            return EndAtUnreadLabel(read, afterFile);
        if (read.status & TAPESTATUS_FILEMARK) {
            m_log.Write(m_line, "!! error case: unknow marker read: mark = 0x%x (%d)", read.status,
                        read.status);
            return S_OK;
        }
        RETURN_IF_FAILED(ParseFile());
    }
}

HRESULT TapeParser::EndAtUnreadLabel(const Tape::ReadResult& read, bool afterFile) {
    // A second mark behind a file ends the volume.
    if (read.AtMark() && afterFile) {
        m_log.Write(m_line, "Find file marker");
        return S_OK;
    }
    // The count in this message is still that of the file before, or 0 if there was none.
    m_log.Write(kMargin, "!! error case: DUMP HDRx in Hex format BlockCount(%d) ==", m_blockCount);
    Dump();
    m_log.Write(kMargin, "!! error case: End DUMP HDRx in Hex format ==");
    return E_TAPE_MEDIUM_CHANGED;
}

// Expects the first header in `m_block`, from the read in ParseVolume. A volume laid out by
// PassOverVolume has the count 0 there, since SetHdr1 passes 0; the real number stands in EOF1.
HRESULT TapeParser::ParseFile() {
    m_blockCount = LabelBlockCount(m_block);
    m_log.Write(kMargin, "== DUMP HDRx in Hex format BlockCount(%d) ==", m_blockCount);
    Dump();
    m_log.Write(kMargin, "== End DUMP HDRx in Hex format ==");

    RETURN_IF_FAILED(ParseSecondHeader());
    RETURN_IF_FAILED(DumpUntilMark(Section::HeaderLabels));
    RETURN_IF_FAILED(DumpUntilMark(Section::Data));
    RETURN_IF_FAILED(DumpLabel());
    RETURN_IF_FAILED(DumpLabel());

    // The mark that closes the trailers is due here. A further label is dumped instead, and
    // another failure does not end the parse at this point.
    const Tape::ReadResult read = Read(kLabelSize);
    if (read.Succeeded())
        Dump();
    else if (read.AtMark())
        m_log.Write(m_line, "Find file marker");
    return S_OK;
}

HRESULT TapeParser::ParseSecondHeader() {
    if (!Read(kLabelSize).Succeeded())
        return m_tape.ReadFailure();
    const uint32_t recordLength = LabelRecordLength(m_block);
    m_blockLength = LabelBlockLength(m_block);
    m_log.Write(m_line, "== DUMP HDRx in Hex format RecordLength(%d) Blocklength(%d) ==", recordLength,
                m_blockLength);
    Dump();
    m_log.Write(m_line, "== End DUMP HDRx in Hex format ==");
    // The lengths come from the tape: a field that is not a number reads as 0 and is refused, as
    // is a block above the largest. The label has been dumped by then, so the log shows the cause.
    const bool usable = recordLength != 0 && m_blockLength != 0 && m_blockLength <= Tape::kLargestBlock;
    if (!usable)
        return E_TAPE_MEDIUM_ERROR;
    m_readLength = m_tape.BlockLength(m_blockLength, recordLength);
    return S_OK;
}

// A file mark is the only successful way out. Failures count only in a row: after 15 of them, one
// read that delivers a block sets the count back to 0, while a 16th ends the loop with the tape's
// read failure. Blocks of another length are no failures, but those that left only zeros have a
// limit of their own.
HRESULT TapeParser::DumpUntilMark(Section section) {
    const bool data = section == Section::Data;
    uint32_t failures = 0;
    uint32_t empty = 0;
    for (uint32_t index = 0; failures < kMostFailedReads && empty < kMostEmptyOtherLengths; ++index) {
        if (data)
            m_log.Write(m_line, "Block Parsing (Block Index = %d)...", index);
        else
            m_log.Write(m_line, "Sub Parsing ...");
        const Tape::ReadResult read = Read(m_readLength, data);
        if (read.status & TAPESTATUS_FILEMARK) {
            m_log.Write(m_line, data ? "==Find file marker" : "== Find file marker");
            return S_OK;
        }
        failures = read.Succeeded() || read.OtherLength() ? 0 : failures + 1;
        empty = read.OtherLength() && LeftOnlyZeros() ? empty + 1 : 0;
        if (read.Succeeded())
            Dump();
        else
            ReportFailedRead(section, read);
    }
    return m_tape.ReadFailure();
}

// A read that ended with another length still brought its block, so the block is dumped and no
// failure is logged.
void TapeParser::ReportFailedRead(Section section, const Tape::ReadResult& read) {
    if (!read.OtherLength()) {
        m_log.Write({}, "fail to get data: dwRet = %d, marker = %d", read.answer, read.status);
    } else if (section == Section::Data) {
        Dump();
    } else {
        m_log.Write(m_line, "== Dump label marker ==");
        Dump();
        m_log.Write(m_line, "== End to Dump label marker ==");
    }
}

HRESULT TapeParser::DumpLabel() {
    if (!Read(kLabelSize).Succeeded())
        return m_tape.ReadFailure();
    Dump();
    return S_OK;
}

// Clears the buffer first. Otherwise the tail of a short block would show bytes of the block
// before, and LeftOnlyZeros could not recognise a read that delivered nothing.
Tape::ReadResult TapeParser::Read(size_t length, bool acceptShorter) {
    std::ranges::fill(m_tape.Buffer(length), 0);
    m_block = m_tape.Buffer(length);
    return m_tape.Read(length, acceptShorter);
}

bool TapeParser::LeftOnlyZeros() const {
    return std::ranges::all_of(m_block, [](uint8_t byte) { return byte == 0; });
}

} // namespace

// A null tape is refused before a parser exists; either outcome goes through Record.
HRESULT CXDltOutput::ParseTape(IQVDevice_SeqAccess* tape, int32_t indent, IXLogUtil2* log) {
    return Record(tape ? TapeParser(indent, log).Parse(tape) : E_INVALIDARG);
}

} // namespace tessaly
