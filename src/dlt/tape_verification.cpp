/*
 * Reads a volume back and compares it with what the job yields when built again. VerifyTape makes
 * new descriptor files and a new layer reader, and PassOverVolume follows the same layout as for
 * writing, so VolumeVerifier receives the expected parts in tape order and makes one read for each
 * label, block and mark. Differing content returns the mismatch code of the file in hand, a drive
 * that cannot read returns its own failure, and the first of either ends the pass.
 */
#include "dlt/dlt_output.h"

#include "dlt/layer_reader.h"
#include "dlt/tape.h"
#include "dlt/tape_progress.h"
#include "dlt/tape_volume.h"

#include <functional>

namespace tessaly {
namespace {

/// Stands in the expected labels, whose dates are not compared: midnight may have passed.
Date AnyDate() {
    return {2000, 1, 1};
}

/// Demands each label, block and mark of the job's volume from the tape. Whatever is missing, extra or of
/// another length is a mismatch of the file it belongs to.
class VolumeVerifier final : public VolumePass {
public:
    VolumeVerifier(const DdpJob& job, Tape& tape, TapeProgress progress)
        : m_job(job), m_tape(tape), m_progress(progress) {}

    HRESULT Verify(const DescriptorFiles& files, LayerReader& layer);

    HRESULT StartFile(DdpFile file) override;
    HRESULT OnLabel(DdpFile, LabelKind, const Label& label) override { return ExpectLabel(label); }
    HRESULT OnBlock(const BlockPlace& place, ConstByteSpan content, size_t length) override;
    HRESULT OnMarks(DdpFile file, MarkKind kind, uint32_t count) override;
    HRESULT EndFile(DdpFile file) override;

private:
    HRESULT ExpectLabel(const Label& label);
    /// The block's bytes beyond `content`, up to `length`, are filling and are not compared.
    HRESULT ExpectBlock(ConstByteSpan content, size_t length);
    HRESULT ExpectMark();
    HRESULT ReadOver(ConstByteSpan expected, size_t length);
    HRESULT Unexpected(const Tape::ReadResult& read) const;

    const DdpJob& m_job;
    Tape& m_tape;
    TapeProgress m_progress;
    // The initial value covers VOL1 and the DDPID file. StartFile moves it on for the later files
    // and never back, so one verifier serves one pass.
    HRESULT m_mismatch = E_VERIFY_DESCRIPTOR_MISMATCH;
};

HRESULT VolumeVerifier::Verify(const DescriptorFiles& files, LayerReader& layer) {
    m_progress.Stage(PROGRESS_DLT_REWINDING, "DLT rewind");
    RETURN_IF_FAILED(m_tape.Rewind());
    return PassOverVolume(m_job, files, layer, AnyDate, *this);
}

HRESULT VolumeVerifier::StartFile(DdpFile file) {
    switch (file) {
    case DdpFile::Ddpid:
        m_progress.Stage(PROGRESS_DLT_VERIFYING_DDPID, "Verifying DDPID of DLT data");
        break;
    case DdpFile::VobTable:
    case DdpFile::Control:
        m_mismatch = E_VERIFY_FILE_MISMATCH;
        m_progress.Stage(PROGRESS_DLT_VERIFYING_CONTROL, "Verifying Control.dat of DLT data");
        break;
    case DdpFile::Image:
        m_mismatch = E_VERIFY_IMAGE_MISMATCH;
        m_progress.Stage(PROGRESS_DLT_VERIFYING_IMAGE, "Verifying main image data of DLT data");
        break;
    }
    return S_OK;
}

// DDPID records report before their comparison, in whole numbers: records 0 to 3 give 50, 53, 56
// and 59. Image blocks report after it, from 70 on: index 50 of 100 gives 85. The last block stays
// below 100, which is left to OutputToDLT.
HRESULT VolumeVerifier::OnBlock(const BlockPlace& place, ConstByteSpan content, size_t length) {
    if (place.file == DdpFile::Ddpid)
        RETURN_IF_FAILED(m_progress.Report(static_cast<uint32_t>(50 + 33 * place.index / 10)));
    RETURN_IF_FAILED(ExpectBlock(content, length));
    if (place.file != DdpFile::Image)
        return S_OK;
    return m_progress.Report(static_cast<uint32_t>(70 + 30.0 * place.index / place.count));
}

HRESULT VolumeVerifier::OnMarks(DdpFile, MarkKind, uint32_t count) {
    // Each mark takes a read of its own, so both marks behind the last file must be present.
    for (uint32_t mark = 0; mark < count; ++mark)
        RETURN_IF_FAILED(ExpectMark());
    return S_OK;
}

HRESULT VolumeVerifier::EndFile(DdpFile file) {
    return file == DdpFile::Control ? m_progress.Report(70) : S_OK;
}

HRESULT VolumeVerifier::ExpectLabel(const Label& label) {
    RETURN_IF_FAILED(ReadOver(label, kLabelSize));
    return SameLabelExceptDates(m_tape.Buffer(kLabelSize), label) ? S_OK : m_mismatch;
}

HRESULT VolumeVerifier::ExpectBlock(ConstByteSpan content, size_t length) {
    // DDPID and control blocks come with a length of 0, so their content's size is read; VOB table
    // and image blocks are read together with their filling.
    RETURN_IF_FAILED(ReadOver(content, std::max(length, content.size())));
    return std::equal(content.begin(), content.end(), m_tape.Buffer(content.size()).begin()) ? S_OK
                                                                                             : m_mismatch;
}

// If a block comes where a mark is due, the read may well succeed; Unexpected turns that into a
// mismatch.
HRESULT VolumeVerifier::ExpectMark() {
    const Tape::ReadResult read = m_tape.Read(kLabelSize);
    return read.AtMark() ? S_OK : Unexpected(read);
}

// `length` must be at least the size of `expected`. An expected 0x41 leaves 0xBE in the buffer, so
// a byte that never arrives differs in the caller's comparison.
HRESULT VolumeVerifier::ReadOver(ConstByteSpan expected, size_t length) {
    // A byte that the drive does not deliver must not pass because the buffer held it already.
    std::ranges::transform(expected, m_tape.Buffer(length).begin(), std::bit_not<uint8_t>());
    const Tape::ReadResult read = m_tape.Read(length);
    return read.Succeeded() ? S_OK : Unexpected(read);
}

// Separates a tape with other content from a drive that failed. The end of the data counts as
// content too, because it means that parts of the volume are missing.
HRESULT VolumeVerifier::Unexpected(const Tape::ReadResult& read) const {
    const bool readable = read.Succeeded() || read.AtMark() || read.OtherLength() || m_tape.AtEndOfData();
    return readable ? m_mismatch : m_tape.ReadFailure();
}

} // namespace

HRESULT CXDltOutput::VerifyTape(IQVDevice_SeqAccess* agent, IKdvdProgress* progress, IQVDataSource& image) {
    Tape tape;
    // WriteTape calls this while its own Tape has the agent open and may still rewind it
    // afterwards, so only a tape opened here may be closed here.
    RETURN_IF_FAILED(tape.Open(agent, Tape::Closing::IfOpenedHere));
    DescriptorFiles files;
    RETURN_IF_FAILED(BuildDescriptorFiles(files));
    m_vobSectorCounter = 0;
    LayerReader layer(*this, image, tape.SectorsPerBlock(m_job.bytesPerSector));
    // The progress is not divided, as the verifier's percentages already begin at 50.
    return Record(VolumeVerifier(m_job, tape, TapeProgress(progress)).Verify(files, layer));
}

} // namespace tessaly
