/*
 * Provides in-memory sources of track data and a read helper that checks bounds. FakeSession::Add
 * fills a FakeSource with noise and gives it to a new track of a real CXTrackManager; the list of
 * sources keeps it within reach, so a test can change its public fields between calls. ReadFrom
 * reads blocks through IQVReadBlock and returns the result, the count and the delivered bytes
 * together.
 */
#pragma once

#include "cdformat/block_size.h"
#include "model/session/track_manager.h"
#include "support/test_data.h"

namespace tessaly::test {

/// A strict source in memory, which can fail, end early or deliver in small pieces.
struct FakeSource final : HandCounted<IQVDataSource> {
    Bytes content;
    uint32_t blockType = BLOCKTYPE_AUDIO;
    uint32_t subChannelType = SUBCHANNEL_NONE;
    uint32_t blockSize = kRawSectorSize;
    uint32_t mostPerRead = UINT32_MAX;
    /// From this byte on, reads deliver nothing and give `resultAtBreak`.
    uint64_t breaksAt = UINT64_MAX;
    HRESULT resultAtBreak = S_OK;
    bool open = false;
    uint64_t position = 0;
    int reads = 0;

    HRESULT Open() override {
        position = 0;
        // A second Open fails, but by then the position is back at 0.
        return std::exchange(open, true) ? E_FILE_OPEN : S_OK;
    }
    HRESULT Close() override {
        open = false;
        return S_OK;
    }
    HRESULT Read(uint8_t* buffer, uint32_t count, uint32_t* read) override {
        ++reads;
        *read = 0;
        if (!open)
            return E_INVALID_STATE;
        if (position >= breaksAt)
            return resultAtBreak;
        // A read across the break delivers what lies before it, and the next one gives the result:
        // with breaksAt 10, position 8 and count 5, two bytes come first. At the end of the
        // content a read succeeds with no bytes.
        const ByteView piece = ByteView(content).Sub(0, breaksAt).Sub(position, std::min(count, mostPerRead));
        std::ranges::copy(piece.Span(), buffer);
        *read = static_cast<uint32_t>(piece.Size());
        position += *read;
        return S_OK;
    }
    HRESULT Seek(uint32_t origin, uint64_t offset) override {
        // Any origin but SEEK_FROM_POSITION counts from the start, and the position moves even
        // when the source is closed.
        position = offset + (origin == SEEK_FROM_POSITION ? position : 0);
        return open ? S_OK : E_INVALID_STATE;
    }
    HRESULT GetSize(uint64_t* bytes) override {
        *bytes = content.size();
        return S_OK;
    }
    uint32_t GetBlockSize() override { return blockSize; }
    uint32_t GetSourceKind() override { return SOURCEKIND_OTHER; }
    uint32_t GetBlockType() override { return blockType; }
    uint32_t GetSubChannelType() override { return subChannelType; }
};

/// A session whose tracks hold noise.
struct FakeSession {
    Ref<CXTrackManager> session = MakeRef<CXTrackManager>();
    std::vector<Ref<FakeSource>> sources;

    CXTrack& Add(uint32_t blockType, uint32_t blocks, uint32_t subChannelType = SUBCHANNEL_NONE) {
        FakeSource& source = *sources.emplace_back(MakeRef<FakeSource>());
        source.blockType = blockType;
        source.subChannelType = subChannelType;
        source.blockSize = GetBlockSizeByType(blockType, subChannelType);
        // The seed is the track's number, counted from 1, so that tracks differ in their noise.
        source.content = Noise(blocks * source.blockSize, static_cast<uint32_t>(sources.size()));
        IQVTrack* track = nullptr;
        EXPECT_EQ(session->CreateTrack(&track), S_OK);
        track->SetDataSource(&source);
        return static_cast<CXTrack&>(*track);
    }
};

struct Blocks {
    HRESULT result = S_OK;
    uint32_t count = 0;
    Bytes bytes;

    ConstByteSpan At(size_t offset, size_t size) const { return ByteView(bytes).Sub(offset, size).Span(); }
};

/// Reads into a dirty buffer of just the size that the contract promises, and checks its far side.
inline Blocks ReadFrom(IQVReadBlock& reader, uint32_t lba, uint32_t count, uint32_t readForm = READFORM_RAW,
                       uint32_t subChannelType = SUBCHANNEL_NONE) {
    uint32_t blockSize = 0;
    reader.GetBlockSize(&blockSize);
    blockSize += GetSubChannelSize(subChannelType);
    // One byte more than the blocks need, which must still be 0xEE after the read. Three blocks of
    // 2352 take 7057 bytes.
    Blocks blocks{.bytes = Bytes(count * blockSize + 1, 0xEE)};
    uint32_t bytes = 0;
    blocks.result = reader.ReadBlock(readForm, subChannelType, lba, static_cast<int32_t>(count),
                                     blocks.bytes.data(), &bytes, &blocks.count);
    EXPECT_EQ(bytes, blocks.count * blockSize);
    EXPECT_EQ(blocks.bytes.back(), 0xEE);
    blocks.bytes.resize(bytes);
    return blocks;
}

} // namespace tessaly::test
