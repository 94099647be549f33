/*
 * Builds the table of where each VOB lies physically in the current layer, and picks the sector at
 * which an image changes layers. FormatVobTable clips each VOB to the layer and converts both ends
 * to physical addresses. ChooseCellBoundary searches for a usable cell start near the request,
 * then weighs it against the cell on the request's other side.
 */
#include "dlt/vob_table.h"

#include "runtime/bytes.h"

#include <optional>

namespace tessaly {
namespace {

constexpr uint8_t kRowType = 0x01;
constexpr uint8_t kRowAttributes = 0xF0;
constexpr size_t kRowFirstAt = 8;
constexpr size_t kRowLastAt = 12;

/// The part of `vob` in the current layer, if there is one.
std::optional<VideoRange> InCurrentLayer(const DdpJob& job, VideoRange vob) {
    if (!job.IsDualLayer())
        return vob;
    // With a split at 1000, a VOB from 900 to 1100 becomes 900 to 999 in layer 0 and 1000 to 1100
    // in layer 1.
    const uint32_t split = job.Layer0Sectors();
    if (job.param.currentLayer == 0 ? vob.first >= split : vob.last < split)
        return std::nullopt;
    if (job.param.currentLayer == 0)
        vob.last = std::min(vob.last, split - 1);
    else
        vob.first = std::max(vob.first, split);
    return vob;
}

// `sector` must lie in the current layer, or the unsigned difference wraps; InCurrentLayer takes
// care of that. If layer 0 has 1000 sectors and an opposite layer 1 begins at sector 1000, sector
// 1010 becomes startLba + 989.
uint32_t PhysicalSector(const DdpJob& job, uint32_t sector) {
    const uint32_t inLayer = sector - job.CurrentLayer().first;
    // Mastering systems take the addresses of such a layer as running back from the end of layer 0.
    return job.param.startLba + (job.IsOppositeLayer1() ? job.Layer0Sectors() - 1 - inLayer : inLayer);
}

// Layer 1 may not be longer than layer 0: in an image of 4000 sectors, a start at 1600 would leave
// 2400 and is refused. The first test also keeps the subtraction from wrapping.
bool CanChangeLayers(const DdpJob& job, uint32_t start, uint64_t limit) {
    return start < job.imageSectors && start % kEccBlockSectors == 0 && start < limit &&
           job.imageSectors - start <= start;
}

/// Looks down from the cell that holds `requested`, then up.
std::optional<size_t> FindUsableCell(const DdpJob& job, std::span<const VideoRange> cells,
                                     uint32_t requested) {
    const auto holder = std::ranges::find_if(
        cells, [&](const VideoRange& cell) { return cell.first <= requested && requested <= cell.last; });
    // A request outside all cells starts from the last one, and without cells the loop does not
    // run. From index 3 of 6 cells the order is 3, 2, 1, 0, 4, 5.
    const size_t origin = std::min<size_t>(holder - cells.begin(), cells.size() - 1);
    for (size_t step = 0; step < cells.size(); ++step) {
        const size_t index = step <= origin ? origin - step : step;
        if (CanChangeLayers(job, cells[index].first, job.param.maxDiscSize))
            return index;
    }
    return std::nullopt;
}

uint32_t Distance(uint32_t left, uint32_t right) {
    return std::max(left, right) - std::min(left, right);
}

} // namespace

std::vector<uint8_t> FormatVobTable(const DdpJob& job, std::span<const VideoRange> vobs) {
    std::vector<uint8_t> table(kVobRowSize);
    StoreBytes(table, 0, AsBytes("VOBLT1.0"));
    for (const VideoRange& whole : vobs) {
        const auto vob = InCurrentLayer(job, whole);
        // A VOB outside the layer gets no row, so the table may consist of its heading alone.
        if (!vob)
            continue;
        uint8_t row[kVobRowSize] = {kRowType, static_cast<uint8_t>(vob->titleSet), kRowAttributes};
        StoreBe32(row, kRowFirstAt, PhysicalSector(job, vob->first));
        StoreBe32(row, kRowLastAt, PhysicalSector(job, vob->last));
        table.insert(table.end(), std::begin(row), std::end(row));
    }
    return table;
}

uint32_t ChooseCellBoundary(const DdpJob& job, std::span<const VideoRange> cells, uint32_t requested) {
    const auto index = FindUsableCell(job, cells, requested);
    // Without a usable cell the request comes back unchanged and unchecked.
    if (!index)
        return requested;
    const uint32_t found = cells[*index].first;
    if (requested < found ? *index == 0 : *index + 1 == cells.size())
        return found;
    const uint32_t neighbour = cells[requested < found ? *index - 1 : *index + 1].first;
    // The limit is one higher than in FindUsableCell, so the neighbour may start at maxDiscSize
    // itself; the sum is made in 64 bits so that it cannot wrap. At equal distance the found cell
    // stays.
    const bool better = CanChangeLayers(job, neighbour, uint64_t{job.param.maxDiscSize} + 1) &&
                        Distance(neighbour, requested) < Distance(found, requested);
    return better ? neighbour : found;
}

} // namespace tessaly
