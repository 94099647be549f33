#pragma once

#include "cdformat/block_size.h"
#include "model/images/file_set.h"
#include "runtime/win32_file.h"
#include "tessaly/data_source.h"
#include "tessaly/image_source.h"

#include <optional>

namespace tessaly {

/// Takes the blocks of `CDataSourceInterface::PumpBlocks`.
struct BlockSink {
    /// Room for 2048 bytes, or null.
    virtual uint8_t* NextBuffer() = 0;
    /// True stops the pump.
    virtual bool BlockDone(HRESULT result) = 0;
};

struct CDataSourceInterface {
    /// Feeds a data image to `sink`. After reporting a failure of its own it returns the sink's
    /// answer, as S_OK (false) or S_FALSE (true).
    virtual HRESULT PumpBlocks(BlockSink& sink) = 0;
};

/// Reads a plain file or a set of parts as one stream of bytes or blocks.
///
/// It is a member or a local of its owner and counts no references.
class CPriMultiFileSource : public IKCDRDataSource,
                            public CDataSourceInterface,
                            public IKADPTYRangeList,
                            public IQVDataSource,
                            public IXDVDBlockBuffer,
                            public IKCDRDataSource3 {
public:
    CPriMultiFileSource() = default;
    CPriMultiFileSource(const CPriMultiFileSource&) = delete;
    CPriMultiFileSource& operator=(const CPriMultiFileSource&) = delete;
    virtual ~CPriMultiFileSource() = default;

    /// `mode` is an IMAGEMODE_ value. Opening again starts afresh.
    virtual HRESULT Open(uint32_t mode, const std::string& path) { return OpenEx(mode, path, 0, 0); }
    /// `startOffset` is where the blocks of `IXDVDBlockBuffer` begin; `blockSize` counts only as is.
    virtual HRESULT OpenEx(uint32_t mode, const std::string& path, uint64_t startOffset, uint32_t blockSize);
    /// Delivers less than asked for only at the end of the set.
    virtual HRESULT ReadBytes(ByteSpan buffer, uint32_t& read);
    /// Fills the whole buffer; the end of the set is E_FILE_READ.
    HRESULT ReadAll(ByteSpan buffer);
    /// E_FAIL unless the target is a byte of the set.
    HRESULT SeekBytes(uint32_t origin, uint64_t offset);
    /// Lets go of the open part; reads fail until the next seek or open.
    void CloseFile();

    uint64_t Size() const { return m_totalSize; }
    uint64_t Position() const { return m_current ? m_parts[*m_current].start + m_partPosition : 0; }
    const PartList& Parts() const { return m_parts; }

    /// Whether `path` is a plain file or a complete set. `count` is as for `ListParts`.
    static bool CheckFileSet(const std::string& path, uint32_t* count = nullptr);
    static HRESULT DeleteFileSet(const char* path);
    /// After these three the source is of no further use.
    HRESULT CopyFileSet(const std::string& newBase) { return Transfer(SetTransfer::Copy, newBase); }
    HRESULT MoveFileSet(const std::string& newBase) { return Transfer(SetTransfer::Move, newBase); }
    HRESULT DeleteOpenSet();

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }

    HRESULT Rewind() override;
    HRESULT GetBlockCount(uint32_t* blocks) override;
    HRESULT GetDataType(uint32_t* mode) override;
    HRESULT ReadHeaderSector(uint8_t* buffer, uint32_t size, uint32_t* read) override;
    HRESULT ReadBlocks(uint32_t count, uint8_t* buffer, uint32_t* read, uint32_t* position) override;

    HRESULT PumpBlocks(BlockSink& sink) override;

    HRESULT GetRangeCount(uint32_t* count) override;
    HRESULT GetRange(uint32_t index, ADPTYRange* range) override;

    HRESULT Open() override { return Rewind(); }
    HRESULT Close() override { return S_OK; }
    HRESULT Read(uint8_t* buffer, uint32_t count, uint32_t* read) override;
    HRESULT Seek(uint32_t origin, uint64_t offset) override;
    HRESULT GetSize(uint64_t* bytes) override;
    uint32_t GetBlockSize() override { return kDataBlockSize; }
    uint32_t GetSourceKind() override { return SOURCEKIND_OTHER; }
    uint32_t GetBlockType() override { return BLOCKTYPE_MODE1; }
    uint32_t GetSubChannelType() override { return SUBCHANNEL_NONE; }

    HRESULT GetFirstBuffer(uint32_t, uint8_t**, uint32_t*, uint32_t*) override { return E_NOTIMPL; }
    HRESULT GetBufferAt(uint32_t, uint8_t**, uint32_t*) override { return E_NOTIMPL; }
    HRESULT ReadFirst(uint32_t first, uint8_t* buffer, uint32_t* bytesPerRead, uint32_t* read) override;
    HRESULT ReadAt(uint32_t block, uint8_t* buffer, uint32_t* read) override;

    HRESULT SetSourceValue64(uint64_t value) override;

    static constexpr uint32_t kDefaultBytesPerRead = 65536;
    /// The size of a piece for a caller's optional wish, which is written back.
    static uint32_t SettleBytesPerRead(uint32_t* wish);

protected:
    virtual void* FindInterface(REFIID iid);
    uint32_t Mode() const { return m_mode; }

private:
    HRESULT OpenPart(size_t index);
    void ReadSegmentFile(const std::string& path) { m_ranges = ListSegments(path); }
    HRESULT Transfer(SetTransfer transfer, const std::string& newBase);

    uint32_t m_mode = IMAGEMODE_DATA;
    uint32_t m_blockSize = kDataBlockSize;
    uint32_t m_blockCount = 0;
    uint32_t m_blockPosition = 0;
    bool m_headerSectorRead = false;

    PartList m_parts;
    uint64_t m_totalSize = 0;
    CXWin32File m_file;
    std::optional<size_t> m_current;
    uint64_t m_partPosition = 0;

    uint32_t m_bytesPerRead = kDefaultBytesPerRead;
    uint64_t m_startOffset = 0;
    std::vector<ImageSegment> m_ranges;
    uint64_t m_sourceValue = 0;
};

} // namespace tessaly
