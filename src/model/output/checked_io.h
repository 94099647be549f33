#pragma once

// Transfers that turn a short count into a failure, for C streams (F...), Windows files and the
// module's own streams (Stream...). A null target is E_FILE_WRITE, also for reading.

#include "runtime/bytes.h"
#include "runtime/write_behind.h"
#include "tessaly/data_source.h"

#include <cstdio>

struct IFileWriter;

namespace tessaly {

HRESULT FWriteChecked(ConstByteSpan bytes, std::FILE* stream);
HRESULT WriteFileChecked(ConstByteSpan bytes, HANDLE file);
/// To the file that `output` follows.
HRESULT WriteBehindChecked(ConstByteSpan bytes, WriteBehind* output);
HRESULT StreamWriteChecked(ConstByteSpan bytes, IFileWriter* writer);

HRESULT FReadChecked(ByteSpan buffer, std::FILE* stream);
/// Alone among them, it is content with part of the buffer.
HRESULT ReadFileChecked(ByteSpan buffer, HANDLE file);
HRESULT StreamReadChecked(ByteSpan buffer, IQVDataSource* source);

// An item is its length, in 32 bits, and then its bytes.
HRESULT FWriteLengthPrefixedItem(ConstByteSpan item, std::FILE* stream);
HRESULT WriteLengthPrefixedItem(ConstByteSpan item, HANDLE file);
HRESULT StreamWriteLengthPrefixedItem(ConstByteSpan item, IFileWriter* writer);

// An empty item leaves an empty text; one longer than the buffer is E_IMAGE_INVALID.
HRESULT FReadLengthPrefixedItem(ByteSpan buffer, std::FILE* stream, uint32_t& length);
HRESULT ReadLengthPrefixedItem(ByteSpan buffer, HANDLE file, uint32_t& length);
HRESULT StreamReadLengthPrefixedItem(ByteSpan buffer, IQVDataSource* source, uint32_t& length);

} // namespace tessaly
