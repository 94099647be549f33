#pragma once

// Where a writer's blocks come from.
//
// A session is read track by track, never as a whole: that would deliver the pregaps which a CD burn
// of the same session has left on it, and a DVD has none.

#include "cdformat/block_size.h"
#include "engines/dvd/dvd_sizes.h"
#include "engines/dvd/proxy_block_source.h"
#include "model/reading/block_coordinator.h"
#include "tessaly/session.h"

namespace tessaly {

struct DvdTrack {
    IQVTrack* track;
    uint32_t blocks;
};

/// E_FAIL unless there is a track, and every track has 2048 bytes of user data a block.
HRESULT ListDvdTracks(IQVTrackMgr& session, std::vector<DvdTrack>& tracks);
/// The same for a session that must have exactly one.
HRESULT GetOnlyDvdTrack(IQVTrackMgr& session, DvdTrack& track);

/// Keeps a track open for a reader, which it must outlive.
class OpenTrack {
public:
    OpenTrack() = default;
    ~OpenTrack();

    /// Opens the track and starts a `CXBlockReader` or a `CXBlockCoordinator` on it. The reader's first
    /// reads are made at once, and the result is theirs: a source that cannot be read is found out
    /// before anything touches a disc.
    template <class Reader>
    HRESULT Start(const DvdTrack& track, Reader& reader) {
        RETURN_IF_FAILED(Open(*track.track));
        RETURN_IF_FAILED(reader.StartFromBuffer(&m_proxy, 0, kBlocksPerWrite, kDataBlockSize, track.blocks));
        return reader.GetStatus();
    }
    /// Opens the track and reads its first blocks, for a burn that reads it only later.
    HRESULT ReadStart(const DvdTrack& track);

private:
    HRESULT Open(IQVTrack& track);

    IQVReadBlock* m_opened = nullptr;
    IQVReadBlock2* m_resized = nullptr;
    uint32_t m_sizeBefore = 0;
    CProxyBlockDataSource m_proxy;
};

class BlockFeed {
public:
    virtual ~BlockFeed() = default;
    /// At least one more block, valid until the next call; a failure after the last.
    virtual HRESULT Next(ConstByteSpan& blocks) = 0;
};

/// A track read ahead for one drive.
class TrackFeed final : public BlockFeed {
public:
    HRESULT Start(const DvdTrack& track) { return m_track.Start(track, m_reader); }
    HRESULT Next(ConstByteSpan& blocks) override { return m_reader.GetData(blocks, kBlocksPerWrite); }

private:
    OpenTrack m_track;
    CXBlockReader m_reader;
};

/// One drive's share of a track that several drives record.
class SharedFeed final : public BlockFeed {
public:
    SharedFeed(CXBlockCoordinator& coordinator, int32_t consumer)
        : m_coordinator(coordinator), m_consumer(consumer) {}
    SharedFeed(const SharedFeed&) = delete;
    SharedFeed& operator=(const SharedFeed&) = delete;
    ~SharedFeed() override { Leave(); }

    HRESULT Next(ConstByteSpan& blocks) override;
    uint32_t TotalBlocks() const { return m_coordinator.GetTotalBlocks(); }
    /// Returns once every drive is ready to write, or has left.
    HRESULT AwaitOthers() { return m_coordinator.AwaitStart(m_consumer); }
    /// Lets the other drives go on without this one.
    void Leave();

private:
    CXBlockCoordinator& m_coordinator;
    int32_t m_consumer;
    const BlockRecord* m_record = nullptr;
    bool m_left = false;
};

} // namespace tessaly
