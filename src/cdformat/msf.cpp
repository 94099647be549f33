#include "cdformat/msf.h"

#include "runtime/text.h"

namespace tessaly {
namespace {

constexpr uint32_t kFirstLeadInMinute = 90;
// The lead-in counts up to 99:59:74, the frame before 00:00:00.
constexpr int32_t kLeadInOffset = 100 * kFramesPerMinute + kPregapFrames;
constexpr int32_t kFirstLeadInLba = int32_t{kFirstLeadInMinute} * kFramesPerMinute - kLeadInOffset;

} // namespace

int32_t MsfToLba(uint32_t minute, uint32_t second, uint32_t frame, bool noWrap) {
    const uint32_t frames = minute * kFramesPerMinute + second * kFramesPerSecond + frame;
    const uint32_t offset = minute >= kFirstLeadInMinute && !noWrap ? kLeadInOffset : kPregapFrames;
    return static_cast<int32_t>(frames - offset);
}

Msf LbaToMsf(int32_t lba) {
    if (lba < kFirstLeadInLba)
        return {0xFF, 0xFF, 0xFF};
    const uint32_t offset = lba < -kPregapFrames ? kLeadInOffset : kPregapFrames;
    return LbaToMsfAbsolute(static_cast<uint32_t>(lba) + offset);
}

Msf LbaToMsfAbsolute(uint32_t count) {
    return {static_cast<uint8_t>(count / kFramesPerMinute),
            static_cast<uint8_t>(count / kFramesPerSecond % kSecondsPerMinute),
            static_cast<uint8_t>(count % kFramesPerSecond)};
}

void CXMsfTime::SetMsf(uint32_t newMinute, uint32_t newSecond, uint32_t newFrame) {
    *this = {newMinute, newSecond, newFrame, MsfToLba(newMinute, newSecond, newFrame)};
}

void CXMsfTime::SetLba(int32_t newLba) {
    lba = newLba;
    UpdateFromLba();
}

void CXMsfTime::UpdateFromLba() {
    const Msf time = LbaToMsf(lba);
    minute = time.minute;
    second = time.second;
    frame = time.frame;
}

std::string CXMsfTime::Format() const {
    return tessaly::Format("%02u:%02u:%02u", minute, second, frame);
}

} // namespace tessaly
