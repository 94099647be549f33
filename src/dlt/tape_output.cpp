/*
 * Writes a job's master to tape as one labelled volume and, if the flags ask for it, has it read
 * back and compared. OutputToDLT checks the drive, opens the tape and does the closing work; in
 * between, WriteTape prepares the inputs and runs the passes. VolumeWriter does not know the
 * layout: PassOverVolume calls it for each label, block and mark in tape order, and it writes them
 * and reports progress. Both share the LayerReader, so the writer can ask it about the block in
 * hand. A failed HRESULT, a cancel by the host included, ends the pass.
 */
#include "dlt/dlt_output.h"

#include "device/drive_guards.h"
#include "dlt/layer_reader.h"
#include "dlt/tape.h"
#include "dlt/tape_progress.h"
#include "dlt/tape_volume.h"
#include "model/images/multi_file_source.h"
#include "tessaly/flags.h"

namespace tessaly {
namespace {

// GetSystemTime gives UTC, so near local midnight a label may carry the neighbouring day.
// PassOverVolume asks again for each dated label.
Date Today() {
    SYSTEMTIME now;
    GetSystemTime(&now);
    return {now.wYear, now.wMonth, now.wDay};
}

HRESULT RewindLogged(Tape& tape, const DltLog& log) {
    log.Step("=== Begin to rewind ===");
    RETURN_IF_FAILED(tape.Rewind());
    log.Step("=== End to rewind ===");
    return S_OK;
}

/// The writing pass: one labelled volume, from the beginning of the tape.
class VolumeWriter final : public VolumePass {
public:
    // Keeps references only: the output, the files, the layer and the tape must outlive the
    // writer.
    VolumeWriter(const CXDltOutput& output, const DescriptorFiles& files, LayerReader& layer, Tape& tape,
                 TapeProgress progress)
        : m_job(output.Job()), m_log(output.Log()), m_files(files), m_layer(layer), m_tape(tape),
          m_progress(progress) {}

    HRESULT Write();

    HRESULT StartFile(DdpFile file) override;
    HRESULT OnLabel(DdpFile file, LabelKind kind, const Label& label) override;
    HRESULT OnBlock(const BlockPlace& place, ConstByteSpan content, size_t length) override;
    HRESULT OnMarks(DdpFile file, MarkKind kind, uint32_t count) override;
    HRESULT EndFile(DdpFile file) override;

private:
    HRESULT OnRecord(DdpFile subject, ConstByteSpan record);
    HRESULT OnImageBlock(ConstByteSpan content, size_t length);

    const DdpJob& m_job;
    const DltLog& m_log;
    const DescriptorFiles& m_files;
    LayerReader& m_layer;
    Tape& m_tape;
    TapeProgress m_progress;
};

// The first part of the pass is VOL1, so the tape has to stand at its beginning before anything is
// written.
HRESULT VolumeWriter::Write() {
    m_progress.Stage(PROGRESS_DLT_REWINDING, "DLT rewind");
    RETURN_IF_FAILED(RewindLogged(m_tape, m_log));
    RETURN_IF_FAILED(m_progress.Report(3));
    return PassOverVolume(m_job, m_files, m_layer, Today, *this);
}

HRESULT VolumeWriter::StartFile(DdpFile file) {
    switch (file) {
    case DdpFile::Ddpid:
        m_progress.Stage(PROGRESS_DLT_WRITING_DDPID, "Writing DDPID of DLT data");
        m_log.Detail("Write DDPID");
        break;
    case DdpFile::VobTable:
        m_log.Detail("Write VOBTable.dat, total %d bytes", static_cast<int>(m_files.vobTable.size()));
        m_log.Dump(m_files.vobTable);
        break;
    case DdpFile::Control:
        m_log.Detail("Write CONTROL.dat");
        m_log.Dump(m_files.control);
        break;
    case DdpFile::Image: {
        RETURN_IF_FAILED(m_progress.Report(20));
        m_progress.Stage(PROGRESS_DLT_WRITING_IMAGE);
        const SectorRange sectors = m_job.CurrentLayer();
        m_log.Detail("Write IMAGE.DAT");
        if (m_job.param.currentLayer == 0)
            m_log.Detail("IMAGE.DAT, layer 0, start lba = 0");
        else
            m_log.Detail("IMAGE.DAT, layer 1, start lab = %d", sectors.first);
        m_log.Detail("Block (IMAGE.DAT) to write = %d, bytes per block = %d", sectors.count,
                     m_job.bytesPerSector);
        break;
    }
    }
    return S_OK;
}

// Progress follows the successful write: 4 for VOL1, 5 and 6 for the headers of the DDPID file, 96
// and 98 for the trailers of the image. Other labels make no report, and so give the host no
// chance to cancel.
HRESULT VolumeWriter::OnLabel(DdpFile file, LabelKind kind, const Label& label) {
    RETURN_IF_FAILED(m_tape.Write(label));
    if (kind == LabelKind::Volume)
        return m_progress.Report(4);
    if (file == DdpFile::Ddpid && (kind == LabelKind::Header1 || kind == LabelKind::Header2))
        return m_progress.Report(kind == LabelKind::Header1 ? 5 : 6);
    if (file == DdpFile::Image && (kind == LabelKind::Trailer1 || kind == LabelKind::Trailer2))
        return m_progress.Report(kind == LabelKind::Trailer1 ? 96 : 98);
    return S_OK;
}

// DDPID records drop `length`, because ContentOf asks for no filling there.
HRESULT VolumeWriter::OnBlock(const BlockPlace& place, ConstByteSpan content, size_t length) {
    if (place.file == DdpFile::Ddpid)
        return OnRecord(place.subject, content);
    if (place.file == DdpFile::Image)
        return OnImageBlock(content, length);
    return m_tape.Write(content, length);
}

HRESULT VolumeWriter::OnRecord(DdpFile subject, ConstByteSpan record) {
    // Both tables are indexed by DdpFile and must keep the order of its enumerators. The
    // identifier record leads to 7, Control to 8 and Image to 9; the 0 of VobTable means that
    // nothing is reported.
    static constexpr const char* kNotes[] = {nullptr, "Write DDPID-VOBTable.dat", "Write DDPID-Control.dat",
                                             "Write DDPID-MAIN.dat"};
    static constexpr uint32_t kPercentAfter[] = {7, 0, 8, 9};
    const auto index = static_cast<size_t>(subject);
    if (kNotes[index])
        m_log.Detail("%s", kNotes[index]);
    m_log.Dump(record);
    RETURN_IF_FAILED(m_tape.Write(record));
    return kPercentAfter[index] != 0 ? m_progress.Report(kPercentAfter[index]) : S_OK;
}

// Relies on PassOverImage having called ReadNext just before, so that the layer's counts describe
// this block. A block that is not made of whole ECC blocks is logged and still written.
HRESULT VolumeWriter::OnImageBlock(ConstByteSpan content, size_t length) {
    if (m_layer.SectorsInBlock() % kEccBlockSectors != 0)
        m_log.Detail("Main data size is not aligned on ECC block\n");
    RETURN_IF_FAILED(m_tape.Write(content, length));
    // Image data takes the range from 20 to 90: with half of the layer's sectors read, this
    // reports 55.
    return m_progress.Report(
        static_cast<uint32_t>(20 + 70.0 * m_layer.SectorsRead() / m_job.CurrentLayer().count));
}

// Only the mark behind the image data is reported, before and after its write. A cancel seen at 92
// returns E_ABORT with the mark still unwritten.
HRESULT VolumeWriter::OnMarks(DdpFile file, MarkKind kind, uint32_t count) {
    if (file != DdpFile::Image || kind != MarkKind::AfterData)
        return m_tape.WriteMarks(count);
    RETURN_IF_FAILED(m_progress.Report(92));
    RETURN_IF_FAILED(m_tape.WriteMarks(count));
    return m_progress.Report(94);
}

HRESULT VolumeWriter::EndFile(DdpFile file) {
    if (file != DdpFile::Ddpid)
        return S_OK;
    // The stage set here serves the VOB table and the control file alike; StartFile sets none for
    // them.
    RETURN_IF_FAILED(m_progress.Report(10));
    m_progress.Stage(PROGRESS_DLT_WRITING_CONTROL, "Writing Control.dat of DLT data");
    return S_OK;
}

} // namespace

HRESULT CXDltOutput::OutputToDLT(IQVDevice_SeqAccess* agent, IKdvdProgress* progress, uint32_t flags) {
    m_log.Step("=== Begin DLT output ===");
    if (!agent)
        return Fail(E_INVALIDARG);
    // The extension is only tested for: a drive without it is refused before the tape is opened.
    IQVDevice_SeqAccess2* extension = nullptr;
    RETURN_IF_FAILED(Borrow(agent, extension));
    if (!extension)
        return Fail(E_INVALID_STATE);

    // Declared before the tape, so the closing line is logged after the tape's destructor has run.
    ScopeExit logEnd([this] { m_log.Step("=== End to write DLT ==="); });
    Tape tape;
    RETURN_IF_FAILED(tape.Open(agent, Tape::Closing::Always));
    // The result is kept instead of returned at once, so that a failed write also clears the
    // cells, releases the cartridge and reports the end.
    const HRESULT result = Guard([&] { return WriteTape(tape, progress, flags); });

    m_cells.clear();
    // Asked twice, because a refusal would keep the cartridge in the drive.
    if (!Accepted(agent->PreventAllowRemoval(TRUE)))
        agent->PreventAllowRemoval(TRUE);
    // Counts as a single pass, so 100 reaches the host undivided. A failed rewind or a late cancel
    // does not change the result, since both return values are dropped.
    const TapeProgress closing(progress);
    if (SUCCEEDED(result) && (flags & BURNPARAM_REWINDAFTERWRITE)) {
        closing.Stage(PROGRESS_DLT_REWINDING, "DLT rewinding");
        RewindLogged(tape, m_log);
    }
    closing.Report(100);
    return Record(result);
}

HRESULT CXDltOutput::WriteTape(Tape& tape, IKdvdProgress* progress, uint32_t flags) {
    if (!Accepted(tape.Agent()->IsWritable()))
        return Fail(E_TAPE_VERIFY);
    if (!m_initialised)
        RETURN_IF_FAILED(InitFromFolder(progress));
    m_log.Dump(m_job.param);

    // All that can fail without the drive comes first, while the tape still has its old content.
    DescriptorFiles files;
    RETURN_IF_FAILED(BuildDescriptorFiles(files));
    CPriMultiFileSource image;
    RETURN_IF_FAILED(image.Open(IMAGEMODE_DATA, m_imagePath));
    LayerReader layer(*this, image, tape.SectorsPerBlock(m_job.bytesPerSector));
    // PassOverImage starts the layer again; this start brings a failure to light before the tape
    // is touched.
    RETURN_IF_FAILED(layer.Start());

    const bool verify = (flags & BURNPARAM_DLT_VERIFYAFTERWRITE) != 0;
    tape.Agent()->PreventAllowRemoval(FALSE);
    // VerifyTape resets this counter as well, so both passes begin from zero.
    m_vobSectorCounter = 0;
    // With a verification to follow, the writer's percentages are halved: its last one, 98,
    // arrives as 49, and the verifier goes on from 50.
    RETURN_IF_FAILED(VolumeWriter(*this, files, layer, tape, TapeProgress(progress, verify ? 2 : 1)).Write());
    if (!verify)
        return S_OK;
    m_log.Step("=== Begin to verify ===");
    RETURN_IF_FAILED(VerifyTape(tape.Agent(), progress, image));
    m_log.Step("=== End to verify ===");
    return S_OK;
}

} // namespace tessaly
