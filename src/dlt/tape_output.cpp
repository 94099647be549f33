#include "dlt/dlt_output.h"

#include "device/drive_guards.h"
#include "dlt/layer_reader.h"
#include "dlt/tape.h"
#include "dlt/tape_progress.h"
#include "model/images/multi_file_source.h"
#include "tessaly/flags.h"

namespace tessaly {
namespace {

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
class VolumeWriter {
public:
    VolumeWriter(const CXDltOutput& output, Tape& tape, TapeProgress progress)
        : m_job(output.Job()), m_log(output.Log()), m_tape(tape), m_progress(progress) {}

    HRESULT Write(const DescriptorFiles& files, LayerReader& layer);

private:
    HRESULT WriteDdpid(ByteView records);
    HRESULT WriteWholeFile(DdpFile kind, ByteView content, size_t blockLength, size_t fillTo);
    HRESULT WriteImage(LayerReader& layer);
    HRESULT WriteImageBlocks(LayerReader& layer);
    HRESULT BeginFile(const TapeFile& file);
    HRESULT EndFile(const TapeFile& file, size_t blocks);
    HRESULT Put(ConstByteSpan block, uint32_t percentAfter);

    const DdpJob& m_job;
    const DltLog& m_log;
    Tape& m_tape;
    TapeProgress m_progress;
};

HRESULT VolumeWriter::Write(const DescriptorFiles& files, LayerReader& layer) {
    m_progress.Stage(PROGRESS_DLT_REWINDING, "DLT rewind");
    RETURN_IF_FAILED(RewindLogged(m_tape, m_log));
    RETURN_IF_FAILED(m_progress.Report(3));

    m_progress.Stage(PROGRESS_DLT_WRITING_DDPID, "Writing DDPID of DLT data");
    m_log.Detail("Write DDPID");
    RETURN_IF_FAILED(Put(FormatVol1Label(1, m_job.param.volumeSerial, m_job.param.owner), 4));
    RETURN_IF_FAILED(WriteDdpid(files.ddpid));

    m_progress.Stage(PROGRESS_DLT_WRITING_CONTROL, "Writing Control.dat of DLT data");
    if (m_job.HasVobTable()) {
        m_log.Detail("Write VOBTable.dat, total %d bytes", static_cast<int>(files.vobTable.size()));
        RETURN_IF_FAILED(
            WriteWholeFile(DdpFile::VobTable, files.vobTable, kVobTableBlockSize, kVobTableBlockSize));
    }
    if (m_job.HasControlFile()) {
        m_log.Detail("Write CONTROL.dat");
        RETURN_IF_FAILED(WriteWholeFile(DdpFile::Control, files.control, layer.Block().size(), 0));
    }
    RETURN_IF_FAILED(m_progress.Report(20));

    m_progress.Stage(PROGRESS_DLT_WRITING_IMAGE);
    return WriteImage(layer);
}

HRESULT VolumeWriter::WriteDdpid(ByteView records) {
    const TapeFile file = DescribeTapeFile(m_job, DdpFile::Ddpid);
    RETURN_IF_FAILED(Put(SetHdr1(file, Today()), 5));
    RETURN_IF_FAILED(Put(FormatHdr2Label("HDR", file), 6));
    RETURN_IF_FAILED(m_tape.WriteMarks());

    size_t written = 0;
    const auto nextRecord = [&](const char* note) {
        const ConstByteSpan record = records.Sub(written++ * kDdpRecordSize, kDdpRecordSize).Span();
        if (note)
            m_log.Detail("%s", note);
        m_log.Dump(record);
        return record;
    };
    RETURN_IF_FAILED(Put(nextRecord(nullptr), 7));
    if (m_job.HasVobTable())
        RETURN_IF_FAILED(m_tape.Write(nextRecord("Write DDPID-VOBTable.dat")));
    if (m_job.HasControlFile())
        RETURN_IF_FAILED(Put(nextRecord("Write DDPID-Control.dat"), 8));
    RETURN_IF_FAILED(Put(nextRecord("Write DDPID-MAIN.dat"), 9));
    RETURN_IF_FAILED(EndFile(file, written));
    return m_progress.Report(10);
}

HRESULT VolumeWriter::WriteWholeFile(DdpFile kind, ByteView content, size_t blockLength, size_t fillTo) {
    const TapeFile file = DescribeTapeFile(m_job, kind);
    RETURN_IF_FAILED(BeginFile(file));
    m_log.Dump(content.Span());
    for (size_t at = 0; at < content.Size(); at += blockLength)
        RETURN_IF_FAILED(m_tape.Write(content.Sub(at, blockLength).Span(), fillTo));
    return EndFile(file, DivideRoundingUp(content.Size(), blockLength));
}

HRESULT VolumeWriter::WriteImage(LayerReader& layer) {
    const TapeFile file = DescribeTapeFile(m_job, DdpFile::Image);
    m_log.Detail("Write IMAGE.DAT");
    RETURN_IF_FAILED(BeginFile(file));
    RETURN_IF_FAILED(WriteImageBlocks(layer));
    RETURN_IF_FAILED(m_progress.Report(92));
    RETURN_IF_FAILED(m_tape.WriteMarks());
    RETURN_IF_FAILED(m_progress.Report(94));
    RETURN_IF_FAILED(Put(SetEof1(file, Today(), layer.BlockCount()), 96));
    RETURN_IF_FAILED(Put(FormatHdr2Label("EOF", file), 98));
    return m_tape.WriteMarks(2);
}

HRESULT VolumeWriter::WriteImageBlocks(LayerReader& layer) {
    const SectorRange sectors = m_job.CurrentLayer();
    if (m_job.param.currentLayer == 0)
        m_log.Detail("IMAGE.DAT, layer 0, start lba = 0");
    else
        m_log.Detail("IMAGE.DAT, layer 1, start lab = %d", sectors.first);
    m_log.Detail("Block (IMAGE.DAT) to write = %d, bytes per block = %d", sectors.count,
                 m_job.bytesPerSector);

    while (!layer.AtEnd()) {
        RETURN_IF_FAILED(layer.ReadNext());
        if (layer.SectorsInBlock() % kEccBlockSectors != 0)
            m_log.Detail("Main data size is not aligned on ECC block\n");
        RETURN_IF_FAILED(
            Put(layer.Block(), static_cast<uint32_t>(20 + 70.0 * layer.SectorsRead() / sectors.count)));
    }
    return S_OK;
}

HRESULT VolumeWriter::BeginFile(const TapeFile& file) {
    RETURN_IF_FAILED(m_tape.Write(SetHdr1(file, Today())));
    RETURN_IF_FAILED(m_tape.Write(FormatHdr2Label("HDR", file)));
    return m_tape.WriteMarks();
}

HRESULT VolumeWriter::EndFile(const TapeFile& file, size_t blocks) {
    RETURN_IF_FAILED(m_tape.WriteMarks());
    RETURN_IF_FAILED(m_tape.Write(SetEof1(file, Today(), static_cast<uint32_t>(blocks))));
    RETURN_IF_FAILED(m_tape.Write(FormatHdr2Label("EOF", file)));
    return m_tape.WriteMarks();
}

HRESULT VolumeWriter::Put(ConstByteSpan block, uint32_t percentAfter) {
    RETURN_IF_FAILED(m_tape.Write(block));
    return m_progress.Report(percentAfter);
}

} // namespace

HRESULT CXDltOutput::OutputToDLT(IQVDevice_SeqAccess* agent, IKdvdProgress* progress, uint32_t flags) {
    m_log.Step("=== Begin DLT output ===");
    if (!agent)
        return Fail(E_INVALIDARG);
    IQVDevice_SeqAccess2* extension = nullptr;
    RETURN_IF_FAILED(Borrow(agent, extension));
    if (!extension)
        return Fail(E_INVALID_STATE);

    ScopeExit logEnd([this] { m_log.Step("=== End to write DLT ==="); });
    Tape tape;
    RETURN_IF_FAILED(tape.Open(agent, Tape::Closing::Always));
    const HRESULT result = Guard([&] { return WriteTape(tape, progress, flags); });

    m_cells.clear();
    // Asked twice, because a refusal would keep the cartridge in the drive.
    if (!Accepted(agent->PreventAllowRemoval(TRUE)))
        agent->PreventAllowRemoval(TRUE);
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
    RETURN_IF_FAILED(layer.Start());

    const bool verify = (flags & BURNPARAM_DLT_VERIFYAFTERWRITE) != 0;
    tape.Agent()->PreventAllowRemoval(FALSE);
    m_vobSectorCounter = 0;
    RETURN_IF_FAILED(VolumeWriter(*this, tape, TapeProgress(progress, verify ? 2 : 1)).Write(files, layer));
    if (!verify)
        return S_OK;
    m_log.Step("=== Begin to verify ===");
    RETURN_IF_FAILED(VerifyTape(tape.Agent(), progress, image));
    m_log.Step("=== End to verify ===");
    return S_OK;
}

} // namespace tessaly
