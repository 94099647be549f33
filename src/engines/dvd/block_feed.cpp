/*
 * Checks a session's tracks for a DVD burn and supplies the blocks that the writers record.
 * ListDvdTracks vets and counts the tracks; OpenTrack then switches one to 2048-byte blocks, opens
 * it and attaches the proxy that readers draw on, and on destruction closes it and restores the
 * old size. SharedFeed instead takes its blocks from a coordinator that several drives use,
 * holding one record at a time.
 */
#include "engines/dvd/block_feed.h"

namespace tessaly {
namespace {

HRESULT CountBlocks(IQVTrack& track, uint64_t& blocks) {
    IQVDataSource* source = nullptr;
    RETURN_IF_FAILED(Required(track.GetDataSource(&source), source));
    const uint32_t type = source->GetBlockType();
    if (type != BLOCKTYPE_MODE1 && type != BLOCKTYPE_MODE2_FORM1)
        return Fail(E_FAIL);
    IQVReadBlock* reading = nullptr;
    RETURN_IF_FAILED(Borrow(&track, reading));
    return Record(reading->GetBlockCount(&blocks));
}

} // namespace

HRESULT ListDvdTracks(IQVTrackMgr& session, std::vector<DvdTrack>& tracks) {
    uint32_t count = 0;
    RETURN_IF_FAILED(session.GetTrackCount(&count));
    uint64_t total = 0;
    for (uint32_t index = 0; index < count; ++index) {
        IQVTrack* track = nullptr;
        RETURN_IF_FAILED(Required(session.GetTrack(static_cast<int32_t>(index), &track), track));
        uint64_t blocks = 0;
        RETURN_IF_FAILED(CountBlocks(*track, blocks));
        // Cut to the width of an address, a huge size could pass for one that fits.
        total += blocks;
        // Two tracks of 1,500,000,000 blocks fail at the second, as 3,000,000,000 exceeds
        // 2,147,483,647. The check also keeps the cast below from losing anything.
        if (total > INT32_MAX)
            return Fail(E_DISC_SPACE);
        tracks.push_back({track, static_cast<uint32_t>(blocks)});
    }
    return tracks.empty() ? Fail(E_FAIL) : S_OK;
}

HRESULT GetOnlyDvdTrack(IQVTrackMgr& session, DvdTrack& track) {
    std::vector<DvdTrack> tracks;
    RETURN_IF_FAILED(ListDvdTracks(session, tracks));
    track = tracks.front();
    return tracks.size() == 1 ? S_OK : Fail(E_FAIL);
}

OpenTrack::~OpenTrack() {
    // Undoes Open in reverse. Each pointer is set only once its step has succeeded, so an Open
    // that failed halfway is undone just as far as it got.
    if (m_opened)
        m_opened->Close();
    if (m_resized)
        m_resized->SetBlockSize(m_sizeBefore);
}

HRESULT OpenTrack::ReadStart(const DvdTrack& track) {
    RETURN_IF_FAILED(Open(*track.track));
    std::vector<uint8_t> piece(size_t{kBlocksPerWrite} * kDataBlockSize);
    auto bytes = static_cast<uint32_t>(piece.size());
    // The track fails a read that delivers less than it asks for.
    return m_proxy.ReadFirst(0, piece.data(), &bytes, nullptr);
}

HRESULT OpenTrack::Open(IQVTrack& track) {
    IQVReadBlock* reading = nullptr;
    IQVReadBlock2* sizing = nullptr;
    RETURN_IF_FAILED(Borrow(&track, reading));
    RETURN_IF_FAILED(Borrow(&track, sizing));
    RETURN_IF_FAILED(sizing->GetBlockSize(&m_sizeBefore));
    RETURN_IF_FAILED(sizing->SetBlockSize(kDataBlockSize));
    m_resized = sizing;
    RETURN_IF_FAILED(reading->Open());
    m_opened = reading;
    return m_proxy.Attach(*reading);
}

HRESULT SharedFeed::Next(ConstByteSpan& blocks) {
    // The previous record goes back before the next is asked for, which ends the life of the span
    // handed out last time.
    if (m_record)
        RETURN_IF_FAILED(m_coordinator.ReleaseBlock(m_record, m_consumer));
    RETURN_IF_FAILED(m_coordinator.GetBlock(m_record, m_consumer));
    blocks = m_record->data.Span().first(static_cast<size_t>(m_record->count) * kDataBlockSize);
    return S_OK;
}

void SharedFeed::Leave() {
    // A writer and the destructor may both leave; only the first call unregisters the consumer.
    if (!std::exchange(m_left, true))
        m_coordinator.UnregisterConsumer(m_consumer);
}

} // namespace tessaly
