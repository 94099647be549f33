/*
 * Delivers a file, or the part of it that FindContent selects, as a data source. SetFile opens the
 * file just long enough to find that part, and Open opens it again for reading. Positions count
 * from the start of the content, so a reader of a WAV file never meets its header.
 */
#include "model/sources/file_source.h"

#include "cdformat/block_size.h"

namespace tessaly {

HRESULT CXISOFileDataSource::SetFile(const char* path, uint32_t blockType, uint32_t subChannelType) {
    m_blockType = blockType;
    m_subChannelType = subChannelType;
    if (m_file)
        return Fail(E_FILE_OPEN);
    if (!path)
        return Fail(E_INVALIDARG);
    m_path = path;
    // Cleared before the file is tried, so a failed binding leaves a size of 0 and not that of the
    // previous file.
    m_content = {};

    CPriMultiFileSource file;
    RETURN_IF_FAILED(file.Open(IMAGEMODE_AS_IS, m_path));
    Content content{0, file.Size()};
    RETURN_IF_FAILED(FindContent(file, content));
    m_content = content;
    return S_OK;
}

HRESULT CXISOFileDataSource::Open() {
    if (m_file)
        return Fail(E_FILE_OPEN);
    return Guard([&] {
        // A present m_file means an open source, so a failure has to remove it again. It must
        // exist before the Seek below, which refuses a closed source and moves the file to the
        // start of the content.
        ScopeExit stayClosed([&] { m_file.reset(); });
        RETURN_IF_FAILED(m_file.emplace().Open(IMAGEMODE_AS_IS, m_path));
        RETURN_IF_FAILED(Seek(SEEK_FROM_START, 0));
        stayClosed.Dismiss();
        return S_OK;
    });
}

HRESULT CXISOFileDataSource::Close() {
    m_file.reset();
    return S_OK;
}

HRESULT CXISOFileDataSource::Read(uint8_t* buffer, uint32_t count, uint32_t* read) {
    SetOptional(read, 0);
    if (!m_file)
        return Fail(E_FILE_READ);
    if (!buffer)
        return Fail(E_POINTER);
    // Seek accepts positions past the end, and the inner minimum keeps the subtraction from
    // wrapping. Of 1000 bytes, asking for 200 at position 900 gives 100, and at 1200 gives 0 with
    // S_OK.
    const uint64_t bytes = std::min<uint64_t>(count, m_content.size - std::min(m_position, m_content.size));
    RETURN_IF_FAILED(Guard([&] { return m_file->ReadAll({buffer, bytes}); }));
    m_position += bytes;
    SetOptional(read, bytes);
    return S_OK;
}

HRESULT CXISOFileDataSource::Seek(uint32_t origin, uint64_t offset) {
    if (!m_file)
        return Fail(E_FILE_READ);
    if (origin > SEEK_FROM_LAST_BYTE)
        return Fail(E_INVALIDARG);
    // The origin is the index, so the order here must match the SEEK constants. With 1000 bytes of
    // content, 1005 back from the last byte wraps to 2^64 - 6; adding a content offset of 44 would
    // land on byte 38 of the file.
    const uint64_t targets[] = {offset, m_position + offset, m_content.size - 1 - offset};
    const uint64_t position = targets[origin];
    // A position before the first byte has wrapped round, and must not wrap back into the file's header.
    if (position > UINT64_MAX - m_content.offset)
        return Fail(E_FAIL);
    RETURN_IF_FAILED(Guard([&] { return m_file->SeekBytes(SEEK_FROM_START, m_content.offset + position); }));
    m_position = position;
    return S_OK;
}

HRESULT CXISOFileDataSource::GetSize(uint64_t* bytes) {
    SetOptional(bytes, m_content.size);
    return S_OK;
}

uint32_t CXISOFileDataSource::GetBlockSize() {
    return GetBlockSizeByType(m_blockType, m_subChannelType);
}

HRESULT CXISOFileDataSource::Clone(IQVDataSource** clone) {
    if (!clone)
        return Fail(E_POINTER);
    return Guard([&] {
        // MakeUnbound is virtual, so a WAV source clones into a WAV source. The copy is bound anew
        // from the path: it starts closed, and cloning fails if the file can no longer be opened.
        Ref<CXISOFileDataSource> copy = MakeUnbound();
        RETURN_IF_FAILED(copy->SetFile(m_path.c_str(), m_blockType, m_subChannelType));
        copy->Lend();
        *clone = copy.Detach();
        return S_OK;
    });
}

HRESULT CXWavDataSource::FindContent(CPriMultiFileSource& file, Content& content) {
    const auto read = [&file](uint64_t offset, ByteSpan bytes) {
        RETURN_IF_FAILED(file.SeekBytes(SEEK_FROM_START, offset));
        return file.ReadAll(bytes);
    };
    // On entry content.size is still the whole file's size, and `read` takes offsets from the
    // file's start.
    RETURN_IF_FAILED(ParseWavHeader(content.size, read, m_header));
    // A CD records its samples as they are, so any other kind would come out as noise.
    if (!IsCdAudio(m_header))
        return Fail(E_INVALIDARG);
    content = {m_header.dataOffset, m_header.dataSize};
    return S_OK;
}

void* CXWavDataSource::FindInterface(REFIID iid) {
    // The attributes are a separate part of the object, so they are searched before the interfaces
    // of the base class.
    void* own = FindAmong(iid, m_attributes.Part());
    return own ? own : CXISOFileDataSource::FindInterface(iid);
}

} // namespace tessaly
