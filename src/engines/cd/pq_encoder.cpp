/*
 * Turns a cue sheet into the sub-channel frame of each block, from the lead-in to the lead-out.
 * `Init` checks the sheet, keeps its entries as transitions and prepares the TOC frames.
 * `GetSubChannel` then moves through the transitions by comparing addresses for equality and
 * counts blocks as it goes, so it has to be called for consecutive blocks; a skipped transition
 * would never be matched. Until the first transition it returns TOC frames, and from there on
 * position, catalogue number or ISRC frames.
 */
#include "engines/cd/pq_encoder.h"

#include "cdformat/rw_symbols.h"
#include "engines/cd/cue_entries.h"

namespace tessaly {
namespace {

constexpr uint8_t kSessionFormatCdI = 0x10;
constexpr int32_t kCodeInterval = 90;
constexpr size_t kTocRepeats = 3;
constexpr uint8_t kPointFirstLeadIn = 0xC0;

// A catalogue number or an ISRC fills two entries, from these offsets on.
constexpr size_t kMcnTextAt = 1;
constexpr size_t kIsrcTextAt = 2;

// Joins the text of two neighbouring entries. With the 8-byte entries of a cue sheet, offset 1
// gives 7 + 7 = 14 characters and offset 2 gives 6 + 6 = 12, the length of an ISRC.
std::string TextOfPair(std::span<const CueSheetEntry> pair, size_t offset) {
    const ByteView bytes = BytesOf(pair);
    const size_t width = sizeof(CueSheetEntry) - offset;
    return bytes.Text(offset, width) + bytes.Text(sizeof(CueSheetEntry) + offset, width);
}

Msf TimeOf(const CueSheetEntry& entry) {
    return {entry.minute, entry.second, entry.frame};
}

bool HasValidTime(const CueSheetEntry& entry) {
    return entry.minute <= 99 && entry.second < kSecondsPerMinute && entry.frame < kFramesPerSecond;
}

std::span<uint8_t, kSubChannelSize> SymbolsOf(CSubChannel& frame) {
    return frame.GetData().first<kSubChannelSize>();
}

} // namespace

// Returns null for a data block type without raw sub-channel data, so the caller has to check
// before it passes the prototype on.
std::unique_ptr<CSubChannel> _CreateSubChannelPrototype(uint8_t dataBlockType) {
    if (dataBlockType == kDataBlockRawPq)
        return std::make_unique<CPQSubChannel16>();
    if (dataBlockType == kDataBlockRawPackedPw || dataBlockType == kDataBlockRawPw)
        return std::make_unique<CPWSubChannel96>();
    return nullptr;
}

// Clears the encoder first, so it can be used again for another sheet. A failure can leave some
// transitions behind, so frames may be asked for only after S_OK.
HRESULT CPQChannelEncoder::Init(const CSubChannel& prototype, uint8_t sessionFormat,
                                std::span<const CueSheetEntry> cueSheet, std::span<CPWSubChannel96> cdText,
                                std::optional<NextSessionPointer> nextSession) {
    *this = {};
    if (sessionFormat != SESSIONFORMAT_CDROM && sessionFormat != kSessionFormatCdI &&
        sessionFormat != SESSIONFORMAT_XA)
        return Fail(E_FAIL);
    if (!ValidateCueSheet(prototype, cueSheet))
        return Fail(E_FAIL);
    // The frame stores its numbers as BCD, which turns this back into the format's byte.
    BuildToc(prototype, BcdToBin(sessionFormat), nextSession);
    m_position = prototype.Create(SubChannelMode::Position);
    m_mcn.frame = m_mcnFrame.get();
    m_nextIndex1 = FindIndex1(0);
    // CD-Text lies in the R-W symbols, for which only the 96-byte frame has room.
    if (prototype.GetSize() == kSubChannelSize)
        m_cdText = cdText;
    return S_OK;
}

bool CPQChannelEncoder::ValidateCueSheet(const CSubChannel& prototype,
                                         std::span<const CueSheetEntry> cueSheet) {
    // Takes two entries off the front of the sheet, or none. A lone catalogue or ISRC entry
    // therefore stays in place and fails the position check that follows.
    const auto takePair = [&](uint8_t adr) {
        const bool isPair = cueSheet.size() >= 2 && AdrOf(cueSheet[0]) == adr && AdrOf(cueSheet[1]) == adr;
        const std::span<const CueSheetEntry> pair = cueSheet.first(isPair ? 2 : 0);
        cueSheet = cueSheet.subspan(pair.size());
        return pair;
    };

    if (const auto pair = takePair(kAdrMcn); !pair.empty()) {
        m_mcnFrame = prototype.Create(SubChannelMode::Mcn);
        m_mcnFrame->SetMCN(TextOfPair(pair, kMcnTextAt));
    }
    if (cueSheet.empty() || AdrOf(cueSheet[0]) != kAdrPosition || cueSheet[0].track != 0 ||
        !HasValidTime(cueSheet[0]))
        return false;

    for (cueSheet = cueSheet.subspan(1); !cueSheet.empty(); cueSheet = cueSheet.subspan(1)) {
        const auto pair = takePair(kAdrIsrc);
        if (cueSheet.empty())
            return false;
        std::unique_ptr<CSubChannel> isrc;
        // A pair that names another track than the entry behind it is dropped, and the sheet stays
        // valid.
        if (!pair.empty() && pair[0].track == cueSheet[0].track) {
            isrc = prototype.Create(SubChannelMode::Isrc);
            isrc->SetISRC(TextOfPair(pair, kIsrcTextAt));
        }
        if (!AddTransition(cueSheet[0], std::move(isrc)))
            return false;
    }
    // `BuildToc` reads the last entry before the lead-out, so there must be one besides the
    // lead-out.
    if (m_transitions.size() < 2)
        return false;
    const CueSheetEntry& leadOut = m_transitions.back().entry;
    return leadOut.track == kLeadOutTrack && LbaOf(leadOut) > 0;
}

bool CPQChannelEncoder::AddTransition(const CueSheetEntry& entry, std::unique_ptr<CSubChannel> isrc) {
    const bool isLeadOut = entry.track == kLeadOutTrack;
    if (AdrOf(entry) != kAdrPosition || !HasValidTime(entry) || entry.track == 0 ||
        (entry.track > kMaxTrackNumber && !isLeadOut))
        return false;
    // After an entry of track 2, only track 2, track 3 or the lead-out may follow, and at a higher
    // address. Rising addresses matter because `GetSubChannel` passes at most one transition per
    // block.
    if (!m_transitions.empty()) {
        const CueSheetEntry& last = m_transitions.back().entry;
        const bool follows = isLeadOut || entry.track == last.track || entry.track == last.track + 1;
        if (last.track == kLeadOutTrack || !follows || LbaOf(entry) <= LbaOf(last))
            return false;
    }
    m_transitions.push_back({entry, std::move(isrc)});
    return true;
}

void CPQChannelEncoder::BuildToc(const CSubChannel& prototype, uint8_t discType,
                                 std::optional<NextSessionPointer> nextSession) {
    const auto add = [&](const CueSheetEntry& entry, uint8_t point, Msf time) {
        CSubChannel& frame = *m_toc.emplace_back(prototype.Create(SubChannelMode::Position));
        frame.SetControl(entry.ctlAdr);
        frame.SetPoint(point);
        frame.SetAbsoluteTime(time);
    };
    // The TOC lists a track by its index 1; pauses and higher indexes add no frame.
    for (const auto& [entry, isrc] : m_transitions) {
        if (IsTrackEntry(entry) && entry.index == 1)
            add(entry, entry.track, TimeOf(entry));
    }
    const CueSheetEntry& first = m_transitions.front().entry;
    const CueSheetEntry& last = m_transitions[m_transitions.size() - 2].entry;
    const CueSheetEntry& leadOut = m_transitions.back().entry;
    add(first, kPointFirstTrack, {first.track, discType, 0});
    add(last, kPointLastTrack, {last.track, 0, 0});
    add(leadOut, kPointLeadOut, TimeOf(leadOut));
    if (!nextSession)
        return;
    // Orange Book: in mode 5 the times before the zero byte are the pointer's own, and that byte
    // counts the mode 5 pointers of the lead-in. The first session's lead-in adds C0, whose last
    // time is the start of the disc's first lead-in; its own times carry the ATIP's writing power
    // and application code, which are left 0.
    const auto addPointer = [&](uint8_t point, Msf time, Msf pointerTime) {
        CSubChannel& pointer = *m_toc.emplace_back(prototype.Create(SubChannelMode::Session));
        pointer.SetControl(leadOut.ctlAdr);
        pointer.SetPoint(point);
        pointer.SetRelativeTime(time);
        pointer.SetZero(point == kPointNextSession ? (nextSession->firstLeadIn ? 2 : 1) : 0);
        pointer.SetAbsoluteTime(pointerTime);
    };
    addPointer(kPointNextSession, nextSession->programArea, nextSession->lastLeadOut);
    if (nextSession->firstLeadIn)
        addPointer(kPointFirstLeadIn, {}, *nextSession->firstLeadIn);
}

// Gives the address of the first index 1 at or after `from`, or that of the final entry, the
// lead-out, when there is none.
int32_t CPQChannelEncoder::FindIndex1(size_t from) const {
    while (from + 1 < m_transitions.size() && m_transitions[from].entry.index != 1)
        ++from;
    return LbaOf(m_transitions[from].entry);
}

void CPQChannelEncoder::StartTrack() {
    const auto& [entry, isrc] = m_transitions[m_passed];
    // A mere change of index keeps the running time and the ISRC. A new track with a pause starts
    // below zero: index 0 at 1000 and index 1 at 1150 give -150, which has counted up to 0 when
    // index 1 is reached.
    if (m_passed == 0 || entry.track != m_transitions[m_passed - 1].entry.track) {
        m_isrc.frame = isrc.get();
        m_isrc.pending = false;
        m_relative = entry.index == 0 ? LbaOf(entry) - FindIndex1(m_passed) : 0;
    }
    ++m_passed;
    m_position->SetTrackNumber(entry.track);
    m_position->SetIndex(entry.index);
    for (CSubChannel* frame : {m_position.get(), m_mcn.frame, m_isrc.frame}) {
        if (frame)
            frame->SetControl(entry.ctlAdr);
    }
    // `m_passed` already names the following entry here, so the search cannot find the index 1
    // just reached.
    if (entry.index == 1 && m_passed < m_transitions.size())
        m_nextIndex1 = FindIndex1(m_passed);
}

// The first block of a transition must show the new track or index, so a frame that falls due
// there is held back through `pending` and goes out afterwards.
bool CPQChannelEncoder::CodeFrame::IsDue(int32_t lba, bool isTransition) {
    const bool wanted = frame && (pending || lba % kCodeInterval == phase);
    pending = wanted && isTransition;
    return wanted && !isTransition;
}

CSubChannel& CPQChannelEncoder::GetSubChannel(int32_t lba) {
    const bool isTransition = m_passed < m_transitions.size() && lba == LbaOf(m_transitions[m_passed].entry);
    if (isTransition)
        StartTrack();
    CSubChannel& frame = m_passed == 0 ? LeadInFrame() : ProgramFrame(lba, isTransition);
    frame.SetPFlag(m_passed > 0 && PFlag(lba));
    // The CRC comes after the last change to the frame, and the count moves on only once this
    // block's time has been used.
    frame.ComputeCRC();
    ++m_relative;
    return frame;
}

CSubChannel& CPQChannelEncoder::LeadInFrame() {
    const auto block = static_cast<uint32_t>(m_relative);
    // Each TOC frame is sent three times in a row: with five frames, blocks 0 to 2 carry the
    // first, 3 to 5 the second, and block 15 begins again with the first.
    CSubChannel& frame = *m_toc[block / kTocRepeats % m_toc.size()];
    // A session pointer keeps its own data in this time field, so the running time must not
    // overwrite it.
    if (frame.GetMode() == SubChannelMode::Position)
        frame.SetRelativeTime(LbaToMsfAbsolute(block));
    if (!m_cdText.empty()) {
        std::array<uint8_t, kRWDataSize> packs{};
        UnpackRWSymbols(SymbolsOf(m_cdText[block % m_cdText.size()]), packs);
        // The TOC frames are reused round after round, so the symbols of the text packed in
        // earlier are cleared first.
        ClearRWSymbols(SymbolsOf(frame));
        PackRWSymbols(SymbolsOf(frame), packs);
    }
    return frame;
}

CSubChannel& CPQChannelEncoder::ProgramFrame(int32_t lba, bool isTransition) {
    const Msf time = LbaToMsf(lba);
    // The catalogue number goes first. When it is due, `m_isrc` is not asked, so an ISRC still
    // pending keeps waiting.
    for (CodeFrame* code : {&m_mcn, &m_isrc}) {
        if (code->IsDue(lba, isTransition)) {
            code->frame->SetAFrame(time.frame);
            return *code->frame;
        }
    }
    // The time counts down through a pause, as the absolute value of -150, -149 and so on, and up
    // from index 1.
    m_position->SetRelativeTime(LbaToMsfAbsolute(static_cast<uint32_t>(std::abs(m_relative))));
    m_position->SetAbsoluteTime(time);
    return *m_position;
}

// The Red Book raises P through a track's pause, and for at least 2 seconds before its first block.
// The next index 1 is always ahead: reaching it starts a track, which moves it on.
bool CPQChannelEncoder::PFlag(int32_t lba) const {
    // With the next index 1 at block 10000, P is raised from block 9850 on, even if the sheet
    // gives that track no pause.
    if (m_passed < m_transitions.size())
        return m_relative < 0 || lba >= m_nextIndex1 - kPregapFrames;
    return LeadOutPFlag(m_relative);
}

void CPQChannelEncoder::EncodeBlocks(int32_t lba, ByteSpan buffer, uint32_t count) {
    for (size_t index = 0; index < count; ++index) {
        // The frame belongs to the encoder and may be changed by the next call, so it is copied
        // out at once. `buffer` must hold `count` frames of the prototype's size.
        const ConstByteSpan frame = GetSubChannel(lba++).GetData();
        StoreBytes(buffer, index * frame.size(), frame);
    }
}

} // namespace tessaly
