#pragma once

// Where the bytes of a track come from. Sources are hand-counted, a host's own included: their
// `QueryInterface` adds no reference. One thread reads a source at a time.

#include "tessaly/block_types.h"
#include "tessaly/interface.h"

// The origins of `IQVDataSource::Seek`.
inline constexpr uint32_t SEEK_FROM_START = 0;
inline constexpr uint32_t SEEK_FROM_POSITION = 1;
inline constexpr uint32_t SEEK_FROM_LAST_BYTE = 2; ///< counts backwards: size - 1 - offset

// The values of `IQVDataSource::GetSourceKind`.
inline constexpr uint32_t SOURCEKIND_OTHER = 0;
inline constexpr uint32_t SOURCEKIND_DRIVE = 4;
inline constexpr uint32_t SOURCEKIND_FILE = 8;

TESSALY_INTERFACE(IQVDataSource, "{483EBF2D-FF6D-40AC-8BAF-5150D702989F}")
/// A track's content as a stream of bytes.
struct IQVDataSource : IUnknown {
    /// Prepares reading from the first byte.
    virtual HRESULT Open() = 0;
    /// Succeeds on a closed source too.
    virtual HRESULT Close() = 0;
    /// Reads up to `count` bytes; `read` is optional.
    virtual HRESULT Read(uint8_t* buffer, uint32_t count, uint32_t* read) = 0;
    /// `offset` is in bytes, from a SEEK_ origin.
    virtual HRESULT Seek(uint32_t origin, uint64_t offset) = 0;
    /// Known also while closed. A burn fails when the source delivers less.
    virtual HRESULT GetSize(uint64_t* bytes) = 0;
    /// The bytes of one block, its sub-channel included.
    virtual uint32_t GetBlockSize() = 0;
    /// A SOURCEKIND_ value.
    virtual uint32_t GetSourceKind() = 0;
    /// A `SourceBlockType`.
    virtual uint32_t GetBlockType() = 0;
    /// A SUBCHANNEL_ type.
    virtual uint32_t GetSubChannelType() = 0;
};

TESSALY_INTERFACE(IQVDataSource2, "{2AC1BFBE-6104-4BF5-9DC6-806EF8B595A1}")
struct IQVDataSource2 : IUnknown {
    /// A new, closed source of the same content, with a count of 0.
    virtual HRESULT Clone(IQVDataSource** clone) = 0;
};

TESSALY_INTERFACE(IQVAudioAttrInfo, "{6FA4FF77-0F36-4780-A3FB-30F9211403E9}")
/// The format of a WAV source.
struct IQVAudioAttrInfo : IUnknown {
    virtual uint32_t GetSampleRate() = 0;
    /// In sample frames.
    virtual uint32_t GetSampleCount() = 0;
    virtual uint32_t GetChannels() = 0;
    virtual uint32_t GetBitsPerSample() = 0;
    /// The file's format tag: 1, for PCM.
    virtual uint32_t GetAudioFormat() = 0;
    /// Always 0.
    virtual uint8_t GetAttributeFlag() = 0;
};

TESSALY_INTERFACE(IXDVDBlockBuffer, "{7ACE99AF-BB4F-48C0-8B88-1B54BAE5AC75}")
/// A source read in pieces of whole blocks. A "First" call must precede the "At" calls; it settles
/// the size of a piece from the optional `bytesPerRead`, and ignores `first`.
struct IXDVDBlockBuffer : IUnknown {
    /// These two read into the source's own buffer, valid until the next call.
    virtual HRESULT GetFirstBuffer(uint32_t first, uint8_t** buffer, uint32_t* bytesPerRead,
                                   uint32_t* read) = 0;
    virtual HRESULT GetBufferAt(uint32_t block, uint8_t** buffer, uint32_t* read) = 0;
    /// Reads the first piece only when `buffer` is given.
    virtual HRESULT ReadFirst(uint32_t first, uint8_t* buffer, uint32_t* bytesPerRead, uint32_t* read) = 0;
    /// Reads the piece that starts `block` blocks into the source.
    virtual HRESULT ReadAt(uint32_t block, uint8_t* buffer, uint32_t* read) = 0;
};

TESSALY_INTERFACE(IKdsStream, "{530E5EBF-79E8-409A-88B6-4AEC788472F0}")
/// A source as sibling components read it.
struct IKdsStream : IUnknown {
    virtual HRESULT GetSize(uint64_t* bytes) = 0;
    /// In bytes from the start.
    virtual HRESULT Seek(uint64_t position) = 0;
    virtual HRESULT Read(uint8_t* buffer, uint32_t count, uint32_t* read) = 0;
    /// These two have no effect on a source.
    virtual HRESULT Flush() = 0;
    virtual HRESULT Commit() = 0;
};
