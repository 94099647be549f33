/*
 * Estimates how much of a disc a recording covers and sets the size of its writes, all in blocks
 * and whole-number arithmetic. A recording's size follows from the radius that its data reaches,
 * or for DVD+R from a minimum and the speed. The write sizes follow from the ECC block of the
 * medium.
 */
#include "engines/dvd/dvd_sizes.h"

#include "tessaly/flags.h"

namespace tessaly {
namespace {

// A layer holds (r * r / 100 - 484) * 781 blocks within a radius of r tenths of a millimetre.
constexpr uint32_t kBlocksPerArea = 781;
constexpr uint32_t kInnerArea = 484;
constexpr uint32_t kSmallestRadius = 340;
constexpr uint32_t kLargestRadius = 576;
constexpr uint32_t kLeadOutWidth = 10;

constexpr uint32_t kSmallSession = 525'171;
constexpr uint32_t kSmallestRecording = 579'095;
constexpr uint32_t kLargeSession = 2'205'601;
constexpr uint32_t kLargestRecording = 2'296'256;
constexpr uint32_t kFullLayer = 0x1FD800;

constexpr uint32_t kSmallestPlusRLayer = 324'896;
constexpr uint32_t kLeadOutPerSpeed = 20;

uint32_t RecordedOnOneLayer(uint32_t blocks) {
    if (blocks < kSmallSession)
        return kSmallestRecording;
    if (blocks > kLargeSession)
        return kLargestRecording;
    // For 1,000,000 blocks the area is (1280 + 484) * 100 = 176,400, reached at radius 420. The
    // lead-out makes that 430, and (1849 - 484) * 781 gives 1,066,065 blocks.
    const uint32_t area = (blocks / kBlocksPerArea + kInnerArea) * 100;
    uint32_t radius = kSmallestRadius;
    while (radius < kLargestRadius && radius * radius < area)
        ++radius;
    radius += kLeadOutWidth;
    return (radius * radius / 100 - kInnerArea) * kBlocksPerArea;
}

} // namespace

uint32_t _GetRecordedSize(uint32_t discInfo, uint32_t blocks) {
    const uint32_t layer = RecordedOnOneLayer(blocks);
    if (!(discInfo & DISCINFO_DUALLAYER))
        return layer;
    return 2 * (layer < kFullLayer ? layer : kFullLayer);
}

uint32_t _GetMinimumSize(uint32_t discInfo, uint32_t blocks, uint32_t speed) {
    const uint32_t minimum = discInfo & DISCINFO_DUALLAYER ? 2 * kSmallestPlusRLayer : kSmallestPlusRLayer;
    // On a single layer at 5,540 kB/s, 1,000,000 blocks become 1,110,800.
    return blocks < minimum ? minimum : blocks + kLeadOutPerSpeed * speed;
}

uint32_t _GetBlocksPerWrite(uint32_t discInfo, uint32_t blocks) {
    if (blocks == 0)
        return 0;
    // On a DVD, 10 blocks take a write of 16 and 20 take one of 32; on other media both take 32.
    return blocks <= kEccBlock && (discInfo & DISCINFO_ANY_DVD) ? kEccBlock : kBlocksPerWrite;
}

uint32_t EccBlockOf(uint32_t discInfo) {
    return discInfo & DISCINFO_ANY_DVD ? kEccBlock : kBlocksPerWrite;
}

} // namespace tessaly
