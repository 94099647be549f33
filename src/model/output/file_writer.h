#pragma once

#include "cdformat/block_size.h"
#include "model/output/write_queue.h"
#include "runtime/com/hand_counted.h"
#include "runtime/write_behind.h"
#include "tessaly/data_source.h"

#include <string>

TESSALY_INTERFACE(IFileWriter, "{A39BB794-2196-49A3-957D-53807E439713}")
/// An output file. Hand-counted, like the other two interfaces here; outputs are optional.
struct IFileWriter : IUnknown {
    virtual HRESULT Write(const uint8_t* buffer, uint32_t count, uint32_t* written) = 0;
    virtual HRESULT GetPosition(uint64_t* position) = 0;
    virtual HRESULT SetPosition(uint64_t position) = 0;
    /// When queued blocks could not be written, that is the result and the file stays open. A write that the
    /// system took and could not carry out, as on a full network share, fails here: E_FILE_WRITE.
    virtual HRESULT Close() = 0;
    /// Ends a writer made with `new`, whatever its count.
    virtual void Destroy() = 0;
};

TESSALY_INTERFACE(IQVDataBlockAccess, "{B6FA93CE-CDCE-4500-AC79-F3FEA0C557F1}")
/// The same file, counted in blocks.
struct IQVDataBlockAccess : IUnknown {
    virtual HRESULT GetBlockPosition(uint64_t* block) = 0;
    /// Always 3: reading and writing.
    virtual HRESULT GetAccessMode(uint32_t* mode) = 0;
    virtual HRESULT SeekBlock(uint64_t block) = 0;
    virtual HRESULT WriteBlocks(const uint8_t* buffer, uint32_t count, uint32_t* blocks) = 0;
    virtual HRESULT ReadBlocks(uint8_t* buffer, uint32_t count, uint32_t* blocks) = 0;
    virtual HRESULT Close() = 0;
};

TESSALY_INTERFACE(IAsyncFileWriter, "{CB8C7CF2-6F66-460C-A50E-5B499CF65E47}")
/// Writing on a thread of the writer's own; see `WriteQueue`. Between start and stop, call nothing else.
struct IAsyncFileWriter : IUnknown {
    virtual HRESULT StartAsyncWrite() = 0;
    virtual HRESULT GetEmptyBlock(tessaly::OwnedRecord& record) = 0;
    virtual HRESULT QueueBlock(tessaly::OwnedRecord record) = 0;
    virtual HRESULT StopAsyncWrite() = 0;
};

namespace tessaly {

/// A Windows file that is written, and can be read back, as bytes or as blocks.
class CXFileWriter : public HandCounted<IQVDataBlockAccess, IFileWriter, IKdsStream, IAsyncFileWriter> {
public:
    ~CXFileWriter() override { m_queue.Stop(); }

    /// With GENERIC_WRITE in `access` the file is created anew, or continued with `append`; with only
    /// GENERIC_READ it is read; with neither nothing is opened.
    HRESULT Open(const std::string& path, bool append, uint32_t blockSize, uint32_t access, bool overlapped);

    ULONG Release() override;

    HRESULT Write(const uint8_t* buffer, uint32_t count, uint32_t* written) override;
    HRESULT GetPosition(uint64_t* position) override;
    HRESULT SetPosition(uint64_t position) override;
    HRESULT Close() override;
    void Destroy() override { delete this; }

    HRESULT GetBlockPosition(uint64_t* block) override;
    HRESULT GetAccessMode(uint32_t* mode) override;
    HRESULT SeekBlock(uint64_t block) override { return SetPosition(block * m_blockSize); }
    HRESULT WriteBlocks(const uint8_t* buffer, uint32_t count, uint32_t* blocks) override;
    HRESULT ReadBlocks(uint8_t* buffer, uint32_t count, uint32_t* blocks) override;

    HRESULT GetSize(uint64_t* bytes) override;
    HRESULT Seek(uint64_t position) override { return SetPosition(position); }
    HRESULT Read(uint8_t* buffer, uint32_t count, uint32_t* read) override;
    HRESULT Flush() override { return S_OK; }
    HRESULT Commit() override { return S_OK; }

    HRESULT StartAsyncWrite() override { return m_queue.Start(); }
    HRESULT GetEmptyBlock(OwnedRecord& record) override { return m_queue.TakeEmpty(record); }
    HRESULT QueueBlock(OwnedRecord record) override { return m_queue.Add(std::move(record)); }
    HRESULT StopAsyncWrite() override { return m_queue.Stop(); }

protected:
    HRESULT UnknownInterfaceResult() const override { return E_NOTIMPL; }

    HRESULT SetOverlapped(bool overlapped);
    /// Replaces the current file by one that begins at `baseOffset` of the whole output. A current file that
    /// cannot be flushed and closed is E_FILE_WRITE.
    HRESULT OpenFile(const std::string& path, DWORD access, DWORD share, DWORD disposition,
                     uint64_t baseOffset);

    UniqueHandle m_file;
    /// Within the current file. Kept here because an overlapped file has no file pointer.
    uint64_t m_filePosition = 0;

private:
    /// Flushes a file that was opened for writing, and closes it whatever the outcome.
    HRESULT CloseFile();
    /// Runs `ReadFile` or `WriteFile` at the position, to its end, and moves on by its bytes.
    template <class Call, class Data>
    bool Transfer(Call call, Data* buffer, uint32_t count, DWORD& bytes);

    uint64_t m_baseOffset = 0;
    uint32_t m_blockSize = kDataBlockSize;
    bool m_writes = false;
    /// Follows `m_file` while it is written, and ends before it.
    WriteBehind m_writeBehind;
    /// Exists in overlapped mode only.
    UniqueHandle m_completion;
    WriteQueue m_queue{[this](ConstByteSpan bytes) {
        return Write(bytes.data(), static_cast<uint32_t>(bytes.size()), nullptr);
    }};
};

} // namespace tessaly
