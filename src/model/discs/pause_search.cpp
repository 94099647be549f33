#include "model/discs/pause_search.h"

#include "cdformat/sub_channel.h"
#include "runtime/error.h"
#include "tessaly/flags.h"

namespace tessaly {
namespace {

// A Q frame (ECMA-130 section 22.3.3).
constexpr size_t kControlAdr = 0;
constexpr size_t kTrack = 1;
constexpr size_t kIndex = 2;
constexpr size_t kRelativeTime = 3;
constexpr size_t kAbsoluteTime = 7;

/// A drive may deliver the frames of nearby blocks, so the pause is looked for among the last few.
constexpr int32_t kBackScanBlocks = 5;

int32_t BlocksOf(ByteView time) {
    return BcdToBin(time.U8(0)) * kFramesPerMinute + BcdToBin(time.U8(1)) * kFramesPerSecond +
           BcdToBin(time.U8(2));
}

/// A block without a position takes after the block before it, so that in doubt it stays in the track.
HRESULT ReadWithPosition(const QBlockReader& read, int32_t first, int32_t lba, QBlock& block) {
    RETURN_IF_FAILED(read(lba, block));
    for (int32_t back = 1; block.readable && !block.position && back < kBackScanBlocks && lba - back >= first;
         ++back) {
        QBlock before;
        RETURN_IF_FAILED(read(lba - back, before));
        block.position = before.position;
    }
    return S_OK;
}

bool IsPause(const QBlock& block, int32_t first) {
    return block.position && block.position->pause && block.position->absoluteTime >= first;
}

/// Extends a pause that begins with block `high` backwards, but not below `low`.
HRESULT SearchPauseBoundary(const QBlockReader& read, int32_t first, int32_t low, int32_t high,
                            Pause& pause) {
    while (low < high) {
        const int32_t middle = low + (high - low) / 2;
        // An unreadable block takes after the next readable one: a scratch in the music is no pause.
        QBlock block;
        int32_t probe = middle;
        for (; probe < high && !block.readable; ++probe)
            RETURN_IF_FAILED(ReadWithPosition(read, first, probe, block));
        if (block.readable && !IsPause(block, first)) {
            low = probe;
            continue;
        }
        const auto added = static_cast<uint32_t>(high - middle);
        pause.length += added;
        pause.unreadable =
            block.readable ? static_cast<uint32_t>(probe - 1 - middle) : pause.unreadable + added;
        high = middle;
    }
    return S_OK;
}

} // namespace

std::array<uint8_t, kQFrameSize> ExtractQFrame(ByteView subChannel) {
    constexpr unsigned kQBit = 6;
    std::array<uint8_t, kQFrameSize> frame{};
    if (subChannel.Size() < kSubChannelSize) {
        StoreBytes(frame, 0, subChannel.Sub(0, frame.size()).Span());
        return frame;
    }
    for (size_t bit = 0; bit < kSubChannelSize; ++bit)
        frame[bit / 8] = static_cast<uint8_t>(frame[bit / 8] << 1 | subChannel.Bits(bit, kQBit, 1));
    return frame;
}

std::optional<QPosition> DecodeQSubChannel(ByteView frame) {
    if (!frame.Has(0, kQFrameSize) || frame.Bits(kControlAdr, 0, 4) != kAdrPosition)
        return std::nullopt;
    return QPosition{.relativeTime = BlocksOf(frame.Sub(kRelativeTime)),
                     .absoluteTime = BlocksOf(frame.Sub(kAbsoluteTime)),
                     .pause = frame.U8(kIndex) == 0,
                     .track = frame.U8(kTrack)};
}

HRESULT FindPauseStart(const QBlockReader& read, int32_t first, int32_t last, Pause& pause) {
    pause = {};
    // The range is a drive's word, and no track starts before 00:00:00.
    if (first < -kPregapFrames)
        return S_OK;
    for (int32_t stop = last; stop >= first && last - stop < kBackScanBlocks; --stop) {
        QBlock block;
        RETURN_IF_FAILED(ReadWithPosition(read, first, stop, block));
        // Before a readable last block, an unreadable one is damage.
        if (block.readable ? !IsPause(block, first) : stop != last)
            continue;
        pause = {.length = 1, .unreadable = block.readable ? 0u : 1u};
        return SearchPauseBoundary(read, first, std::max(stop - kSearchWindow, first), stop, pause);
    }
    return S_OK;
}

Links LinksOn(uint32_t discInfo, bool recorder) {
    if (discInfo & (DISCINFO_CDR | DISCINFO_CDRW))
        return Links::Possible;
    return (discInfo & DISCINFO_ANY_CD) != 0 && !recorder ? Links::Signed : Links::None;
}

uint32_t CredibleLength(const Pause& pause, Links links, bool trackFollows) {
    const uint32_t readable = pause.length - pause.unreadable;
    if (pause.unreadable == 0 || links == Links::None)
        return readable;
    if (readable != 0)
        return pause.unreadable <= kLinkBlocks ? pause.length : readable;
    const bool runOut = links == Links::Possible && !trackFollows && pause.unreadable <= kRunOutBlocks;
    return runOut ? pause.length : 0;
}

} // namespace tessaly
