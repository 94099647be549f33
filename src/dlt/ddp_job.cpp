#include "dlt/ddp_job.h"

#include <algorithm>
#include <span>

namespace tessaly {
namespace {

// Physical sector numbers have 24 bits (ECMA-267).
constexpr uint32_t kHighestSectorNumber = 0xFFFFFF;
// A map entry has eight digits for a length or an address.
constexpr uint32_t kHighestMapNumber = 99'999'999;

constexpr int32_t kScramblingOfLevel200 = 3;
constexpr int32_t kScramblingOfLaterLevels = 5;

bool UpTo(int32_t value, int32_t highest) {
    return value >= 0 && value <= highest;
}

bool IsTerminated(std::span<const char> field) {
    return std::ranges::find(field, '\0') != field.end();
}

} // namespace

SectorRange DdpJob::CurrentLayer() const {
    if (!IsDualLayer())
        return {0, imageSectors};
    return param.currentLayer == 0 ? SectorRange{0, Layer0Sectors()}
                                   : SectorRange{Layer0Sectors(), Layer1Sectors()};
}

HRESULT DdpJob::SetImageSize(uint64_t sectors) {
    const uint64_t layer0 = RequestedSplit(param);
    // On an opposite track path layer 1 is read back towards the centre over the radii of layer 0, so it
    // can hold no more than that (ECMA-267).
    const bool layersFit = layer0 <= sectors && !(IsDualLayer() && IsOpposite() && sectors - layer0 > layer0);
    if (!layersFit || param.startLba + sectors > kHighestMapNumber)
        return E_INVALIDARG;
    imageSectors = static_cast<uint32_t>(sectors);

    const bool laterLevel = param.headerVersion != DDP_HEADER_200;
    param.sscrst = 0;
    if (param.needCss) {
        param.sscrst = laterLevel ? kScramblingOfLaterLevels : kScramblingOfLevel200;
        param.copyManagement = 1;
    }
    const bool prefixed = param.needCss || (laterLevel && (param.region || param.copyManagement));
    bytesPerSector = kDvdSectorSize + (prefixed ? kSectorPrefixSize : 0);
    return S_OK;
}

HRESULT CheckDdpParam(const DDPPARAM& param) {
    const bool counts = UpTo(param.sideCount, 2) && UpTo(param.currentSide, 1) && UpTo(param.layerCount, 2) &&
                        UpTo(param.currentLayer, param.layerCount == 2 ? 1 : 0) && UpTo(param.trackPath, 1);
    const bool texts =
        IsTerminated(param.owner) && IsTerminated(param.setId) && IsTerminated(param.volumeSerial);
    // The last sector of layer 0 is recorded, and none lies before sector 0.
    const bool addresses = param.startLba <= kHighestSectorNumber &&
                           (param.layerCount < 2 || param.startLba + RequestedSplit(param) > 0);
    return counts && texts && addresses ? S_OK : E_INVALIDARG;
}

uint64_t RequestedSplit(const DDPPARAM& param) {
    return param.layerCount > 1 ? uint64_t{param.dvd9SplitPoint} * kEccBlockSectors : 0;
}

} // namespace tessaly
