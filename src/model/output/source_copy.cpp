#include "model/output/source_copy.h"

#include "cdformat/user_data.h"
#include "model/output/checked_io.h"
#include "model/reading/block_reader.h"
#include "model/session/block_converter.h"
#include "model/sources/wav_header.h"
#include "runtime/com/hand_counted.h"
#include "runtime/files.h"
#include "runtime/win32_file.h"

#include <cstring>
#include <functional>

namespace tessaly {
namespace {

constexpr uint32_t kLargestChunk = 65536;

using Sink = std::function<HRESULT(ConstByteSpan)>;

/// One pass over a source, in chunks of whole blocks, with progress.
class SourcePass {
public:
    SourcePass(IQVDataSource& source, const ProgressRange& progress)
        : m_source(source), m_progress(progress) {}

    /// `sink` gets every byte once and in order; only its last call can end within a block.
    HRESULT Run(uint32_t blockSize, bool readAhead, const Sink& sink) {
        RETURN_IF_FAILED(m_source.GetSize(&m_size));
        m_chunkSize = kLargestChunk / blockSize * blockSize;
        RETURN_IF_FAILED(m_source.Open());
        ScopeExit close([this] { m_source.Close(); });
        RETURN_IF_FAILED(readAhead && SuitsBlockReader(blockSize) ? ReadAhead(blockSize, sink)
                                                                  : ReadInTurn(sink));
        close.Dismiss();
        return Record(m_source.Close());
    }

private:
    /// The reader knows only whole blocks. Windows reads ahead in files by itself, and there handing each
    /// chunk from thread to thread costs several times the copy.
    bool SuitsBlockReader(uint32_t blockSize) const {
        return m_size != 0 && m_size % blockSize == 0 && m_source.GetSourceKind() != SOURCEKIND_FILE &&
               Borrow<IXDVDBlockBuffer>(&m_source);
    }

    HRESULT ReadInTurn(const Sink& sink) {
        CXBuffer buffer;
        RETURN_IF_FAILED(buffer.Reserve(m_chunkSize));
        while (m_copied < m_size) {
            const ByteSpan chunk = buffer.Span().first(std::min<uint64_t>(m_chunkSize, m_size - m_copied));
            RETURN_IF_FAILED(Fill(chunk));
            RETURN_IF_FAILED(Deliver(chunk, sink));
        }
        return S_OK;
    }

    HRESULT Fill(ByteSpan chunk) {
        for (uint32_t filled = 0, read = 0; filled < chunk.size(); filled += read) {
            const auto wanted = static_cast<uint32_t>(chunk.size() - filled);
            RETURN_IF_FAILED(m_source.Seek(SEEK_FROM_START, m_copied + filled));
            read = 0;
            RETURN_IF_FAILED(m_source.Read(&chunk[filled], wanted, &read));
            if (read == 0 || read > wanted)
                return Fail(E_FILE_READ);
        }
        return S_OK;
    }

    HRESULT ReadAhead(uint32_t blockSize, const Sink& sink) {
        const uint32_t blocksPerRead = m_chunkSize / blockSize;
        CXBlockReader reader;
        RETURN_IF_FAILED(reader.StartFromSource(&m_source, 0, blocksPerRead, blockSize));
        while (m_copied < m_size) {
            ConstByteSpan blocks;
            RETURN_IF_FAILED(reader.GetData(blocks, blocksPerRead));
            RETURN_IF_FAILED(Deliver(blocks, sink));
        }
        return S_OK;
    }

    HRESULT Deliver(ConstByteSpan bytes, const Sink& sink) {
        RETURN_IF_FAILED(sink(bytes));
        const uint64_t chunk = m_copied / m_chunkSize;
        m_copied += bytes.size();
        if (!m_progress.callback)
            return S_OK;
        const auto chunks = static_cast<double>(DivideRoundingUp(m_size, m_chunkSize));
        const double percent = static_cast<double>(chunk) * m_progress.span / chunks + m_progress.base;
        uint32_t cancel = 0;
        m_progress.callback->SetProgress(static_cast<uint32_t>(percent), &cancel);
        return cancel != 0 ? Fail(E_ABORT) : S_OK;
    }

    IQVDataSource& m_source;
    const ProgressRange& m_progress;
    uint64_t m_size = 0;
    uint64_t m_copied = 0;
    uint32_t m_chunkSize = 0;
};

/// Brings a source's blocks into the form that is to be written.
class BlockShaper {
public:
    HRESULT Prepare(IQVDataSource& source, BlockForm form) {
        m_source = {source.GetBlockType(), source.GetBlockSize(), source.GetSubChannelType()};
        if (m_source.blockSize == 0 || m_source.blockSize > kLargestChunk)
            return Fail(E_BLOCK_SIZE);
        const uint32_t wantedSize = form == BlockForm::Sector
                                        ? kRawSectorSize
                                        : GetBlockSizeByType(m_source.blockType, m_source.subChannelType);
        if (m_source.blockSize == wantedSize)
            return S_OK;
        // Blocks that fit no sector of their type, as on a DVD, have no form but their own.
        if (const HRESULT fit = CheckConversion(m_source, {}); FAILED(fit))
            return form == BlockForm::Own ? S_OK : fit;
        m_converts = true;
        if (form == BlockForm::Own) {
            m_kept = GetUserDataRange(m_source.blockType);
            m_keptSubChannel = GetSubChannelSize(m_source.subChannelType);
        }
        return S_OK;
    }

    uint32_t SourceBlockSize() const { return m_source.blockSize; }

    /// The result is valid until the next call.
    ConstByteSpan Shape(ConstByteSpan bytes) {
        if (bytes.size() % m_source.blockSize != 0) {
            m_padded.assign(bytes.begin(), bytes.end());
            m_padded.resize(DivideRoundingUp(bytes.size(), m_source.blockSize) * m_source.blockSize);
            bytes = m_padded;
        }
        if (!m_converts)
            return bytes;
        m_converted.clear();
        for (size_t at = 0; at < bytes.size(); at += m_source.blockSize)
            Convert(bytes.subspan(at, m_source.blockSize));
        return m_converted;
    }

private:
    void Convert(ConstByteSpan block) {
        std::array<uint8_t, kRawSectorSize> sector;
        PlaceInSector(m_source, block.first(m_source.MainSize()), sector);
        for (const ConstByteSpan piece :
             {ConstByteSpan(sector).subspan(m_kept.offset, m_kept.size), block.last(m_keptSubChannel)})
            m_converted.insert(m_converted.end(), piece.begin(), piece.end());
    }

    SourceFormat m_source;
    bool m_converts = false;
    UserDataRange m_kept;
    uint32_t m_keptSubChannel = 0;
    std::vector<uint8_t> m_padded;
    std::vector<uint8_t> m_converted;
};

template <class Target>
HRESULT CopyBlocks(HRESULT (*write)(ConstByteSpan, Target), Target target, IQVDataSource* source,
                   const ProgressRange& progress, BlockForm form, bool readAhead = false) {
    if (!target || !source)
        return Fail(E_FILE_OPEN);
    BlockShaper shaper;
    RETURN_IF_FAILED(shaper.Prepare(*source, form));
    return SourcePass(*source, progress).Run(shaper.SourceBlockSize(), readAhead, [&](ConstByteSpan bytes) {
        return write(shaper.Shape(bytes), target);
    });
}

/// Flushed behind the writes, and at the end; a write that the system took and could not carry out, as
/// on a full network share, fails only at a flush.
HRESULT WriteNewFile(const char* path, const std::function<HRESULT(WriteBehind&)>& write) {
    if (!path || !PathFits(std::strlen(path)))
        return Fail(E_FILE_CREATE);
    CXWin32File file;
    if (FAILED(file.Create(path, FILE_SHARE_READ | FILE_SHARE_WRITE)))
        return Fail(E_FILE_CREATE);
    WriteBehind output(file.Handle());
    RETURN_IF_FAILED(write(output));
    const HRESULT behind = output.Finish();
    return SUCCEEDED(file.Commit(E_FILE_WRITE)) && SUCCEEDED(behind) ? S_OK : Fail(E_FILE_WRITE);
}

} // namespace

ProgressRange ProgressShares::Next(uint64_t blocks) {
    const double span = static_cast<double>(blocks) * m_scale;
    return {m_callback, static_cast<int32_t>(std::exchange(m_done, m_done + span)), span};
}

HRESULT WriteWaveFile(const char* path, uint32_t channels, IQVDataSource* source,
                      const ProgressRange& progress) {
    uint64_t size = 0;
    RETURN_IF_FAILED(source ? source->GetSize(&size) : E_FILE_OPEN);
    if (size > UINT32_MAX - kWavHeaderSize)
        return Fail(E_INVALIDARG);
    return WriteNewFile(path, [&](WriteBehind& output) {
        RETURN_IF_FAILED(WriteBehindChecked(EncodeWavHeader(channels, static_cast<uint32_t>(size)), &output));
        return SourcePass(*source, progress).Run(kRawSectorSize, false, [&output](ConstByteSpan samples) {
            return WriteBehindChecked(samples, &output);
        });
    });
}

HRESULT SaveSourceToFile(const char* path, IQVDataSource* source, const ProgressRange& progress,
                         BlockForm form) {
    if (!source)
        return Fail(E_FILE_OPEN);
    return WriteNewFile(
        path, [&](WriteBehind& output) { return CopySourceToFile(output, source, progress, form); });
}

HRESULT CopySourceToFile(WriteBehind& output, IQVDataSource* source, const ProgressRange& progress,
                         BlockForm form) {
    return CopyBlocks(WriteBehindChecked, &output, source, progress, form);
}

HRESULT CopySourceToStream(IFileWriter* writer, IQVDataSource* source, const ProgressRange& progress,
                           BlockForm form) {
    return CopyBlocks(StreamWriteChecked, writer, source, progress, form);
}

HRESULT CopySourceToStreamBuffered(IFileWriter* writer, IQVDataSource* source, const ProgressRange& progress,
                                   BlockForm form) {
    return CopyBlocks(StreamWriteChecked, writer, source, progress, form, true);
}

} // namespace tessaly
