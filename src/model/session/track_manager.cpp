/*
 * Owns a session's tracks, gives them addresses, and offers them as cue sheets or as one stream of
 * blocks. LayoutTracks works out pregaps, start addresses and the lead-out, storing them in the
 * tracks and the manager; LaidOut then gathers that state for the cue sheet builders, so a layout
 * has to come first. Reading goes through the session reader, which uses the pregaps that the
 * layout stored.
 */
#include "model/session/track_manager.h"

#include <objbase.h>

namespace tessaly {
namespace {

/// Three seconds before a track whose sectors are of another kind than those of the track before it:
/// audio, or data of mode 0, 1 or 2. ECMA-130 asks for at least 2 seconds where a data track meets
/// another kind, and for 3 before a data track that follows one.
constexpr uint32_t kModeChangePregap = 3 * kFramesPerSecond;

} // namespace

// The pointer handed out carries no reference of its own; the manager's list keeps the track
// alive.
HRESULT CXTrackManager::CreateTrack(IQVTrack** track) {
    if (!track)
        return Fail(E_POINTER);
    return Guard([&] {
        *track = m_tracks.emplace_back(MakeRef<CXTrack>()).Get();
        return S_OK;
    });
}

HRESULT CXTrackManager::GetTrackCount(uint32_t* count) {
    SetOptional(count, m_tracks.size());
    return S_OK;
}

HRESULT CXTrackManager::GetTrack(int32_t index, IQVTrack** track) {
    if (index < 0 || index >= std::ssize(m_tracks))
        return Fail(E_INVALIDARG);
    SetOptional(track, m_tracks[static_cast<size_t>(index)].Get());
    return S_OK;
}

uint32_t CXTrackManager::DefaultPregap(size_t index, bool firstOnly) const {
    // Every session, whatever its number, begins with a pregap of at least 2 seconds (ECMA-130).
    if (index == 0)
        return std::max<uint32_t>(m_pregapLength, kPregapFrames);
    // The first track has returned by now, so there is always one before this. A change of kind
    // outranks the tests below: even with `firstOnly`, an audio track after a data track gets its
    // 3 seconds.
    if (SectorModeOf(*m_tracks[index]) != SectorModeOf(*m_tracks[index - 1]))
        return kModeChangePregap;
    const bool isData = (m_tracks[index]->GetControlNibble() & CONTROL_DATA) != 0;
    return isData || firstOnly ? 0 : m_pregapLength;
}

// With gaps on, start 0 and the minimum first pregap of 150, a new mode 1 track of 1000 blocks
// starts at 150 and ends at 1150. Its post-gap of 150 and the next audio track's pregap of 225 put
// that track at 1525; with 500 blocks, the lead-out is at 2025. After a failure the lead-out keeps
// its old value, though earlier tracks may already have moved.
HRESULT CXTrackManager::LayoutTracks(uint32_t startLba, bool firstOnly, int32_t gaps) {
    if (m_tracks.empty())
        return Fail(E_INVALID_STATE);
    uint32_t address = startLba;
    for (size_t index = 0; index < m_tracks.size(); ++index) {
        CXTrack& track = *m_tracks[index];
        // Asked only for its result: a track without a source stops the layout.
        RETURN_IF_FAILED(track.GetDataSource(nullptr));
        uint64_t blocks = 0;
        RETURN_IF_FAILED(track.GetBlockCount(&blocks));
        uint32_t pregap = track.PregapBlocks();
        // A pregap that is already set stays, except that the first track's is raised to the
        // minimum. Since the result is stored below, a later layout finds these pregaps set and
        // keeps them.
        if (gaps > 0 && (pregap == 0 || index == 0))
            pregap = std::max(pregap, DefaultPregap(index, firstOnly));
        track.SetPregap(pregap);
        address += track.PregapBlocks();
        // Place, not SetStartAddress, because address 0 must count as a real start.
        track.Place(address);
        address += static_cast<uint32_t>(blocks);
        if (gaps > 0 && index + 1 < m_tracks.size())
            address += PostGapBlocks(track, *m_tracks[index + 1]);
    }
    m_leadOutLba = address;
    return S_OK;
}

// The result only views the track list and the catalogue number, so neither may change while it is
// in use.
CueSession CXTrackManager::LaidOut(uint32_t startLba) const {
    return {m_tracks, startLba, m_leadOutLba, m_firstTrackNumber, Mcn()};
}

// The caller's array must have room for the whole sheet, as the number of entries is reported only
// after the copy.
HRESULT CXTrackManager::GetCueSheet(uint32_t startLba, CueSheetEntry* entries, uint32_t* count,
                                    uint8_t hostPregapData) {
    RETURN_IF_FAILED(Layout(startLba, kPregapFrames));
    if (!entries)
        return Fail(E_OUTOFMEMORY);
    return Guard([&] {
        const CueSheet sheet = BuildCueSheet(LaidOut(startLba), hostPregapData != 0);
        std::ranges::copy(sheet, entries);
        SetOptional(count, sheet.size());
        return S_OK;
    });
}

HRESULT CXTrackManager::GetCueSheetEx(uint32_t startLba, uint32_t leadInLength, CueSheetEntry** entries,
                                      uint32_t* bytes, uint32_t variant, uint8_t cdText) {
    // Cue form 0 leaves kCueFormIndexZero unset.
    return GetCueSheetEx(startLba, leadInLength, entries, bytes, variant, cdText, 0);
}

// On success the caller owns the array and frees it with CoTaskMemFree. `bytes` receives its size
// in bytes, where GetCueSheet reports a number of entries. On failure after the first check,
// `entries` is left null.
HRESULT CXTrackManager::GetCueSheetEx(uint32_t startLba, uint32_t /*leadInLength*/, CueSheetEntry** entries,
                                      uint32_t* bytes, uint32_t variant, uint8_t cdText, uint32_t cueForm) {
    if (!entries)
        return Fail(E_POINTER);
    *entries = nullptr;
    SetOptional(bytes, 0);
    RETURN_IF_FAILED(LayoutTracks(startLba, true, kPregapFrames));
    return Guard([&] {
        CueSheet sheet;
        RETURN_IF_FAILED(BuildCueSheetEx(LaidOut(startLba), variant, cdText != 0, cueForm, sheet));
        const size_t size = std::span(sheet).size_bytes();
        *entries = static_cast<CueSheetEntry*>(CoTaskMemAlloc(size));
        if (!*entries)
            return Fail(E_OUTOFMEMORY);
        std::ranges::copy(sheet, *entries);
        SetOptional(bytes, size);
        return S_OK;
    });
}

HRESULT CXTrackManager::SetMCN(const char* digits) {
    // Dropped first, so a refused text leaves the session without a number instead of with the old
    // one.
    m_mcn.reset();
    if (!digits)
        return E_FAIL;
    // Digit by digit, so that nothing is read behind the terminator of a short text.
    std::array<char, MCN_LENGTH> mcn{};
    for (char& digit : mcn) {
        // The terminator of a short text is no digit and ends the loop with E_FAIL. Whatever
        // follows the first MCN_LENGTH digits is not looked at.
        digit = *digits++;
        if (digit < '0' || digit > '9')
            return E_FAIL;
    }
    m_mcn = mcn;
    return S_OK;
}

HRESULT CXTrackManager::GetMCN(char* digits) {
    if (!digits || !m_mcn)
        return E_INVALIDARG;
    // Copies MCN_LENGTH digits and no terminator.
    std::ranges::copy(*m_mcn, digits);
    return S_OK;
}

HRESULT CXTrackManager::SetFirstTrackNumber(uint32_t number) {
    m_firstTrackNumber = number;
    return S_OK;
}

HRESULT CXTrackManager::SetSessionNumber(uint32_t number) {
    m_sessionNumber = number;
    return S_OK;
}

HRESULT CXTrackManager::SetDLSplitPoint(uint32_t blocks) {
    m_splitPoint = blocks;
    return S_OK;
}

HRESULT CXTrackManager::GetDLSplitPoint(uint32_t* blocks) {
    SetOptional(blocks, m_splitPoint);
    return S_OK;
}

HRESULT CXTrackManager::Close() {
    m_reader.Close();
    return S_OK;
}

HRESULT CXTrackManager::ReadBlock(uint32_t readForm, uint32_t subChannelType, uint32_t lba, int32_t count,
                                  uint8_t* buffer, uint32_t* bytes, uint32_t* blocks) {
    const ReadFormat wanted{readForm, m_blockSize, subChannelType};
    // A negative count is taken as 0, which makes an empty read that succeeds even without a
    // buffer.
    const size_t size = static_cast<size_t>(std::max(count, 0)) * wanted.BlockSize();
    uint32_t done = 0;
    const HRESULT result = Guard([&] {
        return !buffer && size != 0 ? Fail(E_INVALID_STATE)
                                    : m_reader.Read(wanted, lba, {buffer, size}, done);
    });
    // Set on failure as well: if the session ends after 2 of 3 wanted blocks, the result is E_FAIL
    // with `blocks` at 2 and `bytes` at twice the block size.
    SetOptional(bytes, done * wanted.BlockSize());
    SetOptional(blocks, done);
    return result;
}

HRESULT CXTrackManager::GetBlockCount(uint64_t* blocks) {
    if (!blocks)
        return Fail(E_POINTER);
    for (const Ref<CXTrack>& track : m_tracks) {
        uint64_t count = 0;
        RETURN_IF_FAILED(track->GetBlockCount(&count));
        *blocks += track->PregapBlocks() + count;
    }
    return S_OK;
}

HRESULT CXTrackManager::GetBlockSize(uint32_t* bytes) {
    SetOptional(bytes, m_blockSize);
    return S_OK;
}

// The size takes effect at the next ReadBlock, where the reader hands it to each track it reads
// content from. A refused size leaves the current one in force.
HRESULT CXTrackManager::SetBlockSize(uint32_t bytes) {
    if (!IsReadableBlockSize(bytes))
        return E_INVALIDARG;
    m_blockSize = bytes;
    return S_OK;
}

} // namespace tessaly
