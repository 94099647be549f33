#include "dlt/dlt_output.h"

#include "dlt/layer_reader.h"
#include "dlt/tape.h"
#include "dlt/tape_progress.h"

#include <functional>

namespace tessaly {
namespace {

/// Stands in the expected labels, whose dates are not compared: midnight may have passed.
constexpr Date kAnyDate{2000, 1, 1};

/// Walks the volume that the job describes, and demands each of its labels, blocks and marks from the
/// tape. Whatever is missing, extra or of another length is a mismatch of the file it belongs to.
class VolumeVerifier {
public:
    VolumeVerifier(const DdpJob& job, Tape& tape, TapeProgress progress)
        : m_job(job), m_tape(tape), m_progress(progress) {}

    HRESULT Verify(const DescriptorFiles& files, LayerReader& layer);

private:
    HRESULT VerifyDdpid(ByteView records);
    HRESULT VerifyWholeFile(DdpFile kind, ByteView content, size_t blockLength, size_t fillTo);
    HRESULT VerifyImage(LayerReader& layer);
    HRESULT ExpectHeader(DdpFile kind);
    HRESULT ExpectTrailer(DdpFile kind, size_t blocks);
    HRESULT ExpectLabel(const Label& label);
    /// The block's bytes beyond `content`, up to `length`, are filling and are not compared.
    HRESULT ExpectBlock(ConstByteSpan content, size_t length = 0);
    HRESULT ExpectMark();
    HRESULT ReadOver(ConstByteSpan expected, size_t length);
    HRESULT Unexpected(const Tape::ReadResult& read) const;

    const DdpJob& m_job;
    Tape& m_tape;
    TapeProgress m_progress;
    HRESULT m_mismatch = E_VERIFY_DESCRIPTOR_MISMATCH;
};

HRESULT VolumeVerifier::Verify(const DescriptorFiles& files, LayerReader& layer) {
    m_progress.Stage(PROGRESS_DLT_REWINDING, "DLT rewind");
    RETURN_IF_FAILED(m_tape.Rewind());
    RETURN_IF_FAILED(ExpectLabel(FormatVol1Label(1, m_job.param.volumeSerial, m_job.param.owner)));
    RETURN_IF_FAILED(VerifyDdpid(files.ddpid));

    m_mismatch = E_VERIFY_FILE_MISMATCH;
    if (m_job.HasVobTable()) {
        RETURN_IF_FAILED(
            VerifyWholeFile(DdpFile::VobTable, files.vobTable, kVobTableBlockSize, kVobTableBlockSize));
    }
    if (m_job.HasControlFile()) {
        RETURN_IF_FAILED(VerifyWholeFile(DdpFile::Control, files.control, layer.Block().size(), 0));
        RETURN_IF_FAILED(m_progress.Report(70));
    }

    m_mismatch = E_VERIFY_IMAGE_MISMATCH;
    RETURN_IF_FAILED(VerifyImage(layer));
    return ExpectMark();
}

HRESULT VolumeVerifier::VerifyDdpid(ByteView records) {
    m_progress.Stage(PROGRESS_DLT_VERIFYING_DDPID, "Verifying DDPID of DLT data");
    RETURN_IF_FAILED(ExpectHeader(DdpFile::Ddpid));
    const size_t count = records.Size() / kDdpRecordSize;
    for (uint32_t index = 0; index < count; ++index) {
        RETURN_IF_FAILED(m_progress.Report(50 + 33 * index / 10));
        RETURN_IF_FAILED(ExpectBlock(records.Sub(index * kDdpRecordSize, kDdpRecordSize).Span()));
    }
    return ExpectTrailer(DdpFile::Ddpid, count);
}

HRESULT VolumeVerifier::VerifyWholeFile(DdpFile kind, ByteView content, size_t blockLength, size_t fillTo) {
    m_progress.Stage(PROGRESS_DLT_VERIFYING_CONTROL, "Verifying Control.dat of DLT data");
    RETURN_IF_FAILED(ExpectHeader(kind));
    for (size_t at = 0; at < content.Size(); at += blockLength)
        RETURN_IF_FAILED(ExpectBlock(content.Sub(at, blockLength).Span(), fillTo));
    return ExpectTrailer(kind, DivideRoundingUp(content.Size(), blockLength));
}

HRESULT VolumeVerifier::VerifyImage(LayerReader& layer) {
    m_progress.Stage(PROGRESS_DLT_VERIFYING_IMAGE, "Verifying main image data of DLT data");
    RETURN_IF_FAILED(ExpectHeader(DdpFile::Image));
    RETURN_IF_FAILED(layer.Start());
    while (!layer.AtEnd()) {
        const auto percent = static_cast<uint32_t>(70 + 30.0 * layer.BlocksRead() / layer.BlockCount());
        RETURN_IF_FAILED(layer.ReadNext());
        RETURN_IF_FAILED(ExpectBlock(layer.Sectors(), layer.Block().size()));
        RETURN_IF_FAILED(m_progress.Report(percent));
    }
    return ExpectTrailer(DdpFile::Image, layer.BlockCount());
}

HRESULT VolumeVerifier::ExpectHeader(DdpFile kind) {
    const TapeFile file = DescribeTapeFile(m_job, kind);
    RETURN_IF_FAILED(ExpectLabel(SetHdr1(file, kAnyDate)));
    RETURN_IF_FAILED(ExpectLabel(FormatHdr2Label("HDR", file)));
    return ExpectMark();
}

HRESULT VolumeVerifier::ExpectTrailer(DdpFile kind, size_t blocks) {
    const TapeFile file = DescribeTapeFile(m_job, kind);
    RETURN_IF_FAILED(ExpectMark());
    RETURN_IF_FAILED(ExpectLabel(SetEof1(file, kAnyDate, static_cast<uint32_t>(blocks))));
    RETURN_IF_FAILED(ExpectLabel(FormatHdr2Label("EOF", file)));
    return ExpectMark();
}

HRESULT VolumeVerifier::ExpectLabel(const Label& label) {
    RETURN_IF_FAILED(ReadOver(label, kLabelSize));
    return SameLabelExceptDates(m_tape.Buffer(kLabelSize), label) ? S_OK : m_mismatch;
}

HRESULT VolumeVerifier::ExpectBlock(ConstByteSpan content, size_t length) {
    RETURN_IF_FAILED(ReadOver(content, std::max(length, content.size())));
    return std::equal(content.begin(), content.end(), m_tape.Buffer(content.size()).begin()) ? S_OK
                                                                                             : m_mismatch;
}

HRESULT VolumeVerifier::ExpectMark() {
    const Tape::ReadResult read = m_tape.Read(kLabelSize);
    return read.AtMark() ? S_OK : Unexpected(read);
}

HRESULT VolumeVerifier::ReadOver(ConstByteSpan expected, size_t length) {
    // A byte that the drive does not deliver must not pass because the buffer held it already.
    std::ranges::transform(expected, m_tape.Buffer(length).begin(), std::bit_not<uint8_t>());
    const Tape::ReadResult read = m_tape.Read(length);
    return read.Succeeded() ? S_OK : Unexpected(read);
}

HRESULT VolumeVerifier::Unexpected(const Tape::ReadResult& read) const {
    const bool readable = read.Succeeded() || read.AtMark() || read.OtherLength() || m_tape.AtEndOfData();
    return readable ? m_mismatch : m_tape.ReadFailure();
}

} // namespace

HRESULT CXDltOutput::VerifyTape(IQVDevice_SeqAccess* agent, IKdvdProgress* progress, IQVDataSource& image) {
    Tape tape;
    RETURN_IF_FAILED(tape.Open(agent, Tape::Closing::IfOpenedHere));
    DescriptorFiles files;
    RETURN_IF_FAILED(BuildDescriptorFiles(files));
    m_vobSectorCounter = 0;
    LayerReader layer(*this, image, tape.SectorsPerBlock(m_job.bytesPerSector));
    return Record(VolumeVerifier(m_job, tape, TapeProgress(progress)).Verify(files, layer));
}

} // namespace tessaly
