#include "engines/dvd/layer_split.h"

#include "engines/dvd/dvd_sizes.h"
#include "runtime/bytes.h"

namespace tessaly {
namespace {

/// By how many blocks layer 1 of an HD DVD-R is shorter than layer 0.
constexpr uint32_t kHdDvdLayerOffset = 13'056;
constexpr uint32_t kSmallestHdDvdSplit = 0x1FE00;
constexpr uint32_t kSmallestDvdSplit = 0x80000;

uint32_t ComputedSplit(uint32_t totalBlocks, bool hdDvd) {
    // The half is rounded up too: layer 1 is never the longer one, so it has no room for an odd block.
    const uint32_t bothLayers = totalBlocks + (hdDvd ? kHdDvdLayerOffset : 0);
    return static_cast<uint32_t>(DivideRoundingUp(bothLayers, 2 * kBlocksPerWrite)) * kBlocksPerWrite;
}

/// Whether layer 1 has room for the blocks beyond the split: it runs back along layer 0, and on an
/// HD DVD-R it is the shorter by its offset.
bool LayerOneHolds(uint32_t totalBlocks, uint32_t split, bool hdDvd) {
    const int64_t beyond = int64_t{totalBlocks} - split;
    return beyond <= 0 || beyond <= int64_t{split} - (hdDvd ? kHdDvdLayerOffset : 0);
}

uint32_t MovedIntoRange(uint32_t split, uint32_t largest, bool hdDvd) {
    if (!hdDvd)
        return std::max(split, kSmallestDvdSplit);
    return split <= kSmallestHdDvdSplit ? kSmallestHdDvdSplit : std::min(split, largest);
}

} // namespace

HRESULT NegotiateLayerSplit(const DvdJob& job, uint32_t totalBlocks) {
    if (!job.DiscIs(DISCINFO_DUALLAYER) || job.DiscExIs(DISCEXINFO_ANY_BD) ||
        job.Asks(BURNPARAM_KEEPDISCOPEN))
        return S_OK;
    const bool hdDvd = job.DiscExIs(DISCEXINFO_HDDVDR);

    IQVTrackMgrEx* session = nullptr;
    RETURN_IF_FAILED(Borrow(&job.session, session));
    uint32_t split = ADDRESS_NOT_VALID;
    RETURN_IF_FAILED(session->GetDLSplitPoint(&split));
    const bool given = split != ADDRESS_NOT_VALID;
    if (!given)
        split = ComputedSplit(totalBlocks, hdDvd);

    IQVDeviceAction5& layers = *job.drive.action5;
    uint32_t current = 0;
    uint32_t fixed = 0;
    RETURN_IF_FAILED(layers.GetLayerSplitAddress(&current, &fixed, 0));
    if (fixed)
        return S_OK;
    // A drive takes such a split, and the burn would fail where layer 1 ends.
    if (given && !LayerOneHolds(totalBlocks, split, hdDvd))
        return Fail(E_INVALIDARG);
    if (SUCCEEDED(layers.SetLayerSplitAddress(split, 0)))
        return S_OK;
    // Only a drive that objects to the value is offered another: a video's layer break belongs where it is.
    if (job.drive->GetSenseKey() == kSenseIllegalRequest)
        split = MovedIntoRange(split, current, hdDvd);
    return Record(layers.SetLayerSplitAddress(split, 0));
}

} // namespace tessaly
