// What a disc says of its tracks: the table of contents, the Q sub-channel and CD-Text.

#include "fuzz/fuzz_target.h"

#include "cdformat/rw_symbols.h"
#include "model/cdtext/pack_builder.h"
#include "model/discs/cdtext_reply.h"
#include "model/discs/pause_search.h"
#include "model/discs/toc.h"

namespace tessaly::test {
namespace {

constexpr size_t kHeaderSize = 4;

// Walks the tracks and sessions side by side, so both lists must be in the same order.
void CheckToc(const std::optional<TableOfContents>& toc) {
    if (!toc)
        return;
    INVARIANT(!toc->tracks.empty() && !toc->sessions.empty());
    auto session = toc->sessions.begin();
    const TrackRecord* previous = nullptr;
    for (const TrackRecord& track : toc->tracks) {
        // The session iterator moves on only when the track's session changes. A session without
        // tracks would leave it behind, and the range check on the next line would then be made
        // against the wrong session.
        if (previous && previous->session != track.session)
            INVARIANT(++session != toc->sessions.end());
        INVARIANT(track.number >= session->firstTrack && track.number <= session->lastTrack);
        // Numbers rise across session borders too and do not start again in a new session.
        INVARIANT(track.number >= 1 && track.number <= 99 && (!previous || previous->number < track.number));
        // The sum is formed in 64 bits, since in a narrower type a huge start could wrap around
        // and pass.
        INVARIANT(track.length > 0 && uint64_t{track.start} + track.length <= session->leadOut);
        INVARIANT(session->leadOut <= INT32_MAX);
        INVARIANT(track.IsAudio() == (track.kind == BLOCKTYPE_AUDIO));
        previous = &track;
    }
}

// A code is either absent or complete; a partly decoded one is an error.
void CheckCodes(ByteView reply) {
    const size_t mcn = DecodeSubChannelCode(reply, SubChannelFormat::Mcn, 0).size();
    const size_t isrc = DecodeSubChannelCode(reply, SubChannelFormat::Isrc, 1).size();
    INVARIANT((mcn == 0 || mcn == 13) && (isrc == 0 || isrc == 12));
}

/// The parser's decoder and the frame classes are two readings of one layout.
void CheckQFrame(ByteView subChannel) {
    if (subChannel.Size() < kSubChannelSize)
        return;
    const CPWSubChannel96 frame(subChannel.Sub(0, kSubChannelSize));
    const std::optional<QPosition> position = DecodeQSubChannel(ExtractQFrame(subChannel));
    // Both readers have to agree on whether the frame holds a position, and on index 0 meaning a
    // pause.
    INVARIANT(position.has_value() == (frame.GetMode() == SubChannelMode::Position));
    INVARIANT(!position || position->pause == (frame.GetIndex() == 0));
    INVARIANT(frame.GetMCN().size() <= kMcnLength && frame.GetISRC().size() == kIsrcLength);
}

/// The input is a track's information, and also tells for each block what reading its Q frame gives.
void CheckPauseSearch(ByteView input) {
    const TrackRecord track = DecodeTrackInformation(input, false);
    const auto first = static_cast<int32_t>(track.start);
    // The last block is inclusive: a track that starts at 100 with length 50 ends at 149.
    const auto last = static_cast<int32_t>(track.start + track.length - 1);
    int32_t reads = 0;
    const auto read = [&](int32_t lba, QBlock& block) {
        // The limit on reads makes a search that does not end, or that goes over the whole of a
        // long track, show up as a failure.
        INVARIANT(lba >= first && lba <= last && ++reads <= 4 * kSearchWindow);
        // Fates are taken from the end of the input backwards, one byte for four blocks. The block
        // 5 before the last uses the second byte from the end, as 5 / 4 is 1.
        const uint8_t fate = input.U8(input.Size() - 1 - static_cast<size_t>(int64_t{last} - lba) / 4);
        block = {.readable = (fate & 1) == 0};
        // Bit 0 makes the block unreadable, bit 1 leaves it without a position and bit 2 puts it
        // in the pause. So 0 is a block of the track proper and 4 one of its pause, while FFh
        // fails the read itself.
        if (block.readable && (fate & 2) == 0)
            block.position = QPosition{.absoluteTime = lba, .pause = (fate & 4) != 0};
        return fate == UINT8_MAX ? E_READ_FAILED : S_OK;
    };
    Pause pause;
    if (SUCCEEDED(FindPauseStart(read, first, last, pause)))
        INVARIANT(pause.unreadable <= pause.length &&
                  pause.length <= std::min<uint32_t>(track.length, kSearchWindow + 1));
}

/// The disc's store and those of its tracks.
std::vector<CXCDTextStore> StoresOf(const DiscCDText& text) {
    // Index 0 is the disc and index n is track n.
    std::vector<CXCDTextStore> stores(1);
    for (const auto& [track, item] : text.entries) {
        if (track > kMaxTrackNumber)
            continue;
        // Entries may come in any order, so the vector only grows; tracks skipped on the way get
        // empty stores.
        stores.resize(std::max<size_t>(stores.size(), track + 1));
        stores[track].SetItem(item);
    }
    return stores;
}

/// What a drive would reply for a disc recorded with these texts; nothing when they do not fit.
Bytes RecordAndRead(const std::vector<CXCDTextStore>& stores) {
    // The builder gets the last track number and two callbacks. Only blocks 0 and 1 have a
    // language, so texts of higher blocks are not recorded.
    CXCDTextPackBuilder builder(
        {static_cast<uint32_t>(stores.size() - 1),
         [](uint32_t block) { return block < 2 ? kLanguageEnglish : kLanguageUndefined; },
         [&](uint32_t track, uint32_t block, uint32_t packType) {
             return stores.at(track).GetItem(block, packType);
         }});
    if (FAILED(builder.Build()))
        return {};
    Bytes reply(kHeaderSize);
    for (CPWSubChannel96& frame : builder.GetPacks()) {
        reply.resize(reply.size() + kRWDataSize);
        UnpackRWSymbols(frame.GetData().first<kSubChannelSize>(), ByteSpan(reply).last<kRWDataSize>());
    }
    // The length field does not count its own two bytes: a reply of 100 bytes states 98.
    StoreBe16(reply, 0, static_cast<uint32_t>(reply.size() - 2));
    return reply;
}

/// A copy of the disc has every text of its source.
void CheckCopiedTexts(const DiscCDText& text) {
    const std::vector<CXCDTextStore> stores = StoresOf(text);
    const Bytes reply = RecordAndRead(stores);
    if (reply.size() <= kHeaderSize)
        return;
    DiscCDText copy;
    INVARIANT(SUCCEEDED(DecodeCDText(reply, copy)));
    const std::vector<CXCDTextStore> copied = StoresOf(copy);
    for (const auto& [track, item] : text.entries) {
        // The comparison skips what the recording need not keep: items that are not texts, blocks
        // without a language, tracks without a store and items of at most two bytes. It also skips
        // an item that differs from what the store holds for its track, block and type.
        const bool isText = item.packType <= MESSAGE || item.packType == UPC_EAN;
        if (!isText || item.block >= 2 || track >= stores.size() || item.data.size() <= 2 ||
            item != *stores[track].GetItem(item.block, item.packType))
            continue;
        const CDTextItem* found = copied.at(track).GetItem(item.block, item.packType);
        INVARIANT(found && *found == item);
    }
}

void CheckCDText(ByteView reply) {
    DiscCDText text;
    if (FAILED(DecodeCDText(reply, text)) || text.entries.empty())
        return;
    size_t total = 0;
    for (const auto& [track, item] : text.entries) {
        INVARIANT(item.block < kCDTextBlocks && item.packType >= TITLE && item.packType < SIZE_INFO);
        // An item ends in a zero byte, and a double-byte one has an even size, so that readers can
        // step through it by whole characters.
        INVARIANT(!item.data.empty() && item.data.size() <= kMaxCDTextItemSize && item.data.back() == 0);
        INVARIANT(!item.IsDoubleByte() || item.data.size() % 2 == 0);
        total += item.data.size();
    }
    // Decoding must not multiply data: 100 bytes of reply cannot give more than 100 bytes of
    // items.
    INVARIANT(total <= reply.Size());
    CheckCopiedTexts(text);
}

void Check(ByteView reply) {
    // The flag is taken from the input, so both settings get tried.
    const bool isXa = reply.Bit(2, 1);
    CheckToc(DecodeFullToc(reply, isXa));
    CheckToc(DecodeToc(reply, isXa, false));
    CheckToc(DecodeToc(reply, isXa, true));
    CheckCodes(reply);
    CheckQFrame(reply);
    CheckPauseSearch(reply);
    CheckCDText(reply);
    // A reply without a volume size counts as the largest value and passes; a decoded size must
    // lie beyond the descriptor's own block.
    INVARIANT(DecodeVolumeSize(reply).value_or(UINT32_MAX) > kVolumeDescriptorBlock);
}

// The strings are command blocks in hexadecimal. In those that begin with 43, the third byte
// selects the format, such as 05 for CD-Text.
std::vector<Bytes> Seeds() {
    return RecorderReplies({
        "42 00 40 02 00 00 00 00 18 00",       // the catalogue number
        "42 00 40 03 00 00 01 00 18 00",       // an ISRC
        "43 00 00 00 00 00 00 01 00 00",       // the TOC in addresses
        "43 02 00 00 00 00 00 01 00 00",       // the TOC in times
        "43 02 02 00 00 00 00 01 00 00",       // the full TOC
        "43 02 05 00 00 00 00 01 00 00",       // CD-Text
        "52 01 00 00 00 01 00 01 00 00",       // READ TRACK INFORMATION
        "BE 00 00 00 00 10 00 00 01 00 01 00", // a block's raw sub-channel
    });
}

} // namespace

const FuzzTarget kDiscTablesTarget = {"disc_tables", Check, Seeds};

} // namespace tessaly::test
