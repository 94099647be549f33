#pragma once

#include "model/session/track.h"

namespace tessaly {

using TrackList = std::vector<Ref<CXTrack>>;

/// Reads a session's tracks one after another, each behind its pregap, with one track open at a time.
class SessionReader {
public:
    explicit SessionReader(const TrackList& tracks) : m_tracks(tracks) {}
    SessionReader(const SessionReader&) = delete;
    SessionReader& operator=(const SessionReader&) = delete;
    ~SessionReader() { Close(); }

    HRESULT Open();
    void Close();
    /// `block` counts from the first pregap block of the first track. E_FAIL beyond the session.
    HRESULT Seek(uint64_t block);
    /// Fills `output`, counting the blocks in `done`. E_FAIL when the session ends first.
    HRESULT Read(const ReadFormat& wanted, uint32_t lba, ByteSpan output, uint32_t& done);

private:
    CXTrack& Current() const { return *m_tracks[m_index]; }
    HRESULT MoveTo(size_t index, bool inPregap, uint64_t offset);
    HRESULT EnterTrack(size_t index);
    HRESULT ReadPiece(const ReadFormat& wanted, uint32_t lba, ByteSpan output, uint32_t& blocks);
    HRESULT Advance(uint32_t blocks);

    const TrackList& m_tracks;
    /// The number of tracks once the session has been read to its end.
    size_t m_index = 0;
    bool m_inPregap = false;
    /// The blocks already read of the current pregap or track.
    uint64_t m_offset = 0;
    bool m_trackOpen = false;
};

} // namespace tessaly
