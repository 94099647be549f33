/*
 * Reads a run of tracks as one stream of blocks in which a track's pregap comes before its
 * content. Open and Seek set the position (track, part and offset) through MoveTo; Read then
 * alternates ReadPiece, which delivers blocks from there, with Advance, which moves on and opens
 * the next track when one ends. Open or Seek has to succeed before the first Read.
 */
#include "model/session/session_reader.h"

#include "runtime/log.h"

namespace tessaly {

HRESULT SessionReader::Open() {
    Close();
    return m_tracks.empty() ? Fail(E_FAIL) : EnterTrack(0);
}

void SessionReader::Close() {
    // The flag also guards Current(), because m_index lies one past the last track once the
    // session has been read to its end.
    if (std::exchange(m_trackOpen, false))
        Current().Close();
}

HRESULT SessionReader::MoveTo(size_t index, bool inPregap, uint64_t offset) {
    // Close acts on the track at the old m_index, so it must run before the index changes. A seek
    // within the open track keeps it open.
    if (index != m_index || inPregap)
        Close();
    m_index = index;
    m_inPregap = inPregap;
    m_offset = offset;
    if (!inPregap && !m_trackOpen && index < m_tracks.size()) {
        RETURN_IF_FAILED(Current().Open());
        m_trackOpen = true;
    }
    return S_OK;
}

HRESULT SessionReader::EnterTrack(size_t index) {
    return MoveTo(index, index < m_tracks.size() && m_tracks[index]->PregapBlocks() > 0, 0);
}

HRESULT SessionReader::Seek(uint64_t block) {
    // With a pregap of 150 and 1000 blocks of content, block 160 is block 10 of the content, and
    // block 1200 is block 50 of what follows this track.
    for (size_t index = 0; index < m_tracks.size(); ++index) {
        CXTrack& track = *m_tracks[index];
        if (block < track.PregapBlocks())
            return MoveTo(index, true, block);
        block -= track.PregapBlocks();
        uint64_t count = 0;
        RETURN_IF_FAILED(track.GetBlockCount(&count));
        if (block < count) {
            RETURN_IF_FAILED(MoveTo(index, false, block));
            return track.Seek(SEEK_FROM_START, static_cast<uint32_t>(block));
        }
        block -= count;
    }
    return Fail(E_FAIL);
}

HRESULT SessionReader::Read(const ReadFormat& wanted, uint32_t lba, ByteSpan output, uint32_t& done) {
    while (!output.empty()) {
        if (m_index >= m_tracks.size())
            return Fail(E_FAIL);
        uint32_t blocks = 0;
        RETURN_IF_FAILED(ReadPiece(wanted, lba + done, output, blocks));
        // Counted before Advance can fail, so that `done` includes the blocks already delivered.
        done += blocks;
        output = output.subspan(size_t{blocks} * wanted.BlockSize());
        if (const HRESULT result = Advance(blocks); FAILED(result)) {
            DebugPrintf("CXTrackManager::ReadBlock() FAIL to Read next address()\n");
            return Fail(result);
        }
    }
    return S_OK;
}

HRESULT SessionReader::ReadPiece(const ReadFormat& wanted, uint32_t lba, ByteSpan output, uint32_t& blocks) {
    CXTrack& track = Current();
    if (m_inPregap) {
        blocks = 1;
        // The address is signed here: 0xFFFFFF6A stands for -150.
        return BuildGapBlock(track.GetBlockType(), wanted, static_cast<int32_t>(lba), output);
    }
    RETURN_IF_FAILED(track.SetBlockSize(wanted.mainSize));
    const auto count = static_cast<int32_t>(output.size() / wanted.BlockSize());
    return track.ReadBlock(wanted.readForm, wanted.subChannelType, lba, count, output.data(), nullptr,
                           &blocks);
}

HRESULT SessionReader::Advance(uint32_t blocks) {
    uint64_t count = 0;
    RETURN_IF_FAILED(Current().GetBlockCount(&count));
    m_offset += blocks;
    if (m_inPregap) {
        if (m_offset < Current().PregapBlocks())
            return S_OK;
        RETURN_IF_FAILED(MoveTo(m_index, false, 0));
    }
    // Also passes over a track without blocks, whose offset 0 already equals its count.
    if (m_offset >= count)
        return EnterTrack(m_index + 1);
    // A track that has been read behind the session's back would otherwise be asked for ever.
    return blocks > 0 ? S_OK : Fail(E_FILE_READ);
}

} // namespace tessaly
