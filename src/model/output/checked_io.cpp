#include "model/output/checked_io.h"

#include "model/output/file_writer.h"

#include <array>

namespace tessaly {
namespace {

using LengthField = std::array<uint8_t, sizeof(uint32_t)>;

uint32_t CountOf(ConstByteSpan bytes) {
    return static_cast<uint32_t>(bytes.size());
}

template <class Target>
HRESULT WriteItem(HRESULT (*write)(ConstByteSpan, Target), ConstByteSpan item, Target target) {
    LengthField length = {};
    StoreLe32(length, 0, CountOf(item));
    RETURN_IF_FAILED(write(length, target));
    return item.empty() ? S_OK : write(item, target);
}

template <class Target>
HRESULT ReadItem(HRESULT (*read)(ByteSpan, Target), ByteSpan buffer, Target target, uint32_t& length) {
    LengthField field = {};
    RETURN_IF_FAILED(read(field, target));
    length = ByteView(field).Le32(0);
    if (length > buffer.size())
        return Fail(E_IMAGE_INVALID);
    if (!buffer.empty())
        buffer.front() = 0;
    return length == 0 ? S_OK : read(buffer.first(length), target);
}

} // namespace

HRESULT FWriteChecked(ConstByteSpan bytes, std::FILE* stream) {
    return stream && std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size() ? S_OK
                                                                                        : Fail(E_FILE_WRITE);
}

HRESULT WriteFileChecked(ConstByteSpan bytes, HANDLE file) {
    DWORD written = 0;
    const bool accepted = file && WriteFile(file, bytes.data(), CountOf(bytes), &written, nullptr);
    return accepted && written == bytes.size() ? S_OK : Fail(E_FILE_WRITE);
}

HRESULT WriteBehindChecked(ConstByteSpan bytes, WriteBehind* output) {
    RETURN_IF_FAILED(WriteFileChecked(bytes, output ? output->File() : nullptr));
    output->Written(bytes.size());
    return S_OK;
}

HRESULT StreamWriteChecked(ConstByteSpan bytes, IFileWriter* writer) {
    uint32_t written = 0;
    RETURN_IF_FAILED(writer ? writer->Write(bytes.data(), CountOf(bytes), &written) : E_FILE_WRITE);
    return written == bytes.size() ? S_OK : Fail(E_FILE_WRITE);
}

HRESULT FReadChecked(ByteSpan buffer, std::FILE* stream) {
    if (!stream)
        return Fail(E_FILE_WRITE);
    return std::fread(buffer.data(), 1, buffer.size(), stream) == buffer.size() ? S_OK : Fail(E_FILE_READ);
}

HRESULT ReadFileChecked(ByteSpan buffer, HANDLE file) {
    if (!file)
        return Fail(E_FILE_WRITE);
    DWORD read = 0;
    return ReadFile(file, buffer.data(), CountOf(buffer), &read, nullptr) && read != 0 ? S_OK
                                                                                       : Fail(E_FILE_READ);
}

HRESULT StreamReadChecked(ByteSpan buffer, IQVDataSource* source) {
    uint32_t read = 0;
    RETURN_IF_FAILED(source ? source->Read(buffer.data(), CountOf(buffer), &read) : E_FILE_WRITE);
    return read != 0 && read == buffer.size() ? S_OK : Fail(E_FILE_READ);
}

HRESULT FWriteLengthPrefixedItem(ConstByteSpan item, std::FILE* stream) {
    return WriteItem(FWriteChecked, item, stream);
}

HRESULT WriteLengthPrefixedItem(ConstByteSpan item, HANDLE file) {
    return WriteItem(WriteFileChecked, item, file);
}

HRESULT StreamWriteLengthPrefixedItem(ConstByteSpan item, IFileWriter* writer) {
    return WriteItem(StreamWriteChecked, item, writer);
}

HRESULT FReadLengthPrefixedItem(ByteSpan buffer, std::FILE* stream, uint32_t& length) {
    return ReadItem(FReadChecked, buffer, stream, length);
}

HRESULT ReadLengthPrefixedItem(ByteSpan buffer, HANDLE file, uint32_t& length) {
    return ReadItem(ReadFileChecked, buffer, file, length);
}

HRESULT StreamReadLengthPrefixedItem(ByteSpan buffer, IQVDataSource* source, uint32_t& length) {
    return ReadItem(StreamReadChecked, buffer, source, length);
}

} // namespace tessaly
