#include "sim/recorder/commands.h"

namespace tessaly::sim {
namespace {

constexpr size_t kHeaderSize = 4;
constexpr uint8_t kBdMediaType = 1;
constexpr uint8_t kLayerBoundary = 0x20;
constexpr int32_t kFirstDataSector = 0x30000;

// Layer 1 runs opposite to layer 0, and its sector numbers are the complements of those across from them.
int32_t SectorNumberOf(const Medium& medium, int32_t address) {
    if (medium.Type().layers == 1 || address < medium.layerSplit)
        return kFirstDataSector + address;
    return (~(kFirstDataSector + medium.layerSplit - 1) & 0xFFFFFF) + address - medium.layerSplit;
}

void PhysicalFormat(Fields& reply, const Medium& medium) {
    constexpr uint8_t kNoRateGiven = 0x0F;
    constexpr uint8_t kTwoOppositeLayers = 0x30;
    enum LayerType : uint8_t { kEmbossed = 1, kRecordable = 2, kRewritable = 4 };
    const MediumType& type = medium.Type();
    const bool twoLayers = type.layers > 1;
    const LayerType layer = type.model == Model::ReadOnly ? kEmbossed
                            : type.erasable               ? kRewritable
                                                          : kRecordable;
    const int32_t end = medium.finalized ? medium.sessions.back().leadOut : medium.capacity;
    const int32_t layer0End = twoLayers ? SectorNumberOf(medium, std::min(medium.layerSplit, end) - 1) : 0;
    reply.U8(type.bookType << 4 | 1).U8(kNoRateGiven).U8(BitsIf(twoLayers, kTwoOppositeLayers) | layer).U8(0);
    reply.U32(kFirstDataSector).U32(SectorNumberOf(medium, end - 1)).U32(layer0End);
    reply.PadTo(kHeaderSize + cd::kDataSize);
}

void NothingSet(Fields& reply, const Medium&) {
    reply.Zeros(4);
}

void WriteProtection(Fields& reply, const Medium& medium) {
    constexpr uint8_t kPersistent = 0x02;
    reply.U8(BitsIf(medium.writeProtected, kPersistent)).Zeros(3);
}

void LayerBoundary(Fields& reply, const Medium& medium) {
    constexpr uint8_t kFixed = 0x80;
    reply.U8(BitsIf(medium.layerSplitFixed, kFixed)).Zeros(3).U32(medium.layerSplit);
}

void BdDiscInformation(Fields& reply, const Medium& medium) {
    constexpr size_t kUnitSize = 112;
    constexpr size_t kStructureSize = 4096;
    const MediumType& type = medium.Type();
    const char* discType = type.model == Model::ReadOnly ? "BDO" : type.erasable ? "BDW" : "BDR";
    for (size_t layer = 0; layer < type.layers; ++layer) {
        reply.Text("DI", 2).U8(1).U8(type.layers << 3 | layer).U8(0).U8(layer).U8(kUnitSize).U8(0);
        reply.Text(discType, 3).U8(1).U8(type.layers << 4).PadTo(kHeaderSize + (layer + 1) * kUnitSize);
    }
    reply.PadTo(kHeaderSize + kStructureSize);
}

void BdDefinitionStructure(Fields& reply, const Medium& medium) {
    const int32_t spareClusters =
        medium.spareAreas ? (medium.capacity - medium.formattedSize) / medium.Type().BlockingFactor() : 0;
    reply.Text("DS", 2).PadTo(kHeaderSize + 36).U32(medium.formattedSize - 1).U32(spareClusters);
    reply.PadTo(kHeaderSize + cd::kDataSize);
}

bool IsBd(const Medium& medium) {
    return medium.Type().family == Family::Bd;
}

bool IsDvd(const Medium& medium) {
    return !medium.IsCd() && !IsBd(medium);
}

bool IsDvdMinus(const Medium& medium) {
    const MediumType& type = medium.Type();
    return type.family == Family::Dvd &&
           (type.model == Model::DvdMinus || type.model == Model::RestrictedOverwrite);
}

bool HasLayerBoundary(const Medium& medium) {
    return IsDvd(medium) && medium.Type().layers > 1 && medium.Type().model != Model::ReadOnly;
}

struct Structure {
    uint8_t format;
    bool (*exists)(const Medium&);
    void (*build)(Fields&, const Medium&);
};

constexpr Structure kStructures[] = {
    {0x00, IsDvd, PhysicalFormat},
    {0x00, IsBd, BdDiscInformation},
    {0x01, IsDvd, NothingSet}, // copyright
    {0x08, [](const Medium& medium) { return IsBd(medium) && medium.formattedSize > 0; },
     BdDefinitionStructure},
    {0x09, [](const Medium& medium) { return medium.kind == MediumKind::DvdRam; }, NothingSet}, // cartridge
    {0x10, IsDvdMinus, PhysicalFormat},
    {kLayerBoundary, HasLayerBoundary, LayerBoundary},
    {0xC0, [](const Medium& medium) { return !medium.IsCd(); }, WriteProtection},
};

} // namespace

void command::ReadDiscStructure(Drive& drive, Request& request) {
    constexpr uint8_t kFirstGenericFormat = 0x80;
    const Medium& medium = drive.Disc();
    const uint8_t format = request.U8(7);
    const bool asksForBd = (request.U8(1) & 0x0F) == kBdMediaType;
    Require(!medium.IsCd() && (format >= kFirstGenericFormat || asksForBd == IsBd(medium)),
            sense::kCannotReadIncompatibleFormat, "the medium is not of the command's media type");
    const auto* structure = std::ranges::find_if(
        kStructures, [&](const Structure& row) { return row.format == format && row.exists(medium); });
    CheckCdb(structure != std::end(kStructures) && request.U8(6) < medium.Type().layers,
             "the medium has no such structure or layer");
    Fields reply;
    structure->build(reply.Zeros(kHeaderSize), medium);
    request.Send(reply.SetLength(0, 2).Data(), request.U16(8));
}

void command::SendDiscStructure(Drive& drive, Request& request) {
    constexpr size_t kListSize = 12;
    CheckCdb(request.U8(7) == kLayerBoundary && HasLayerBoundary(drive.Disc()),
             "only the layer boundary of a recordable dual-layer disc can be sent");
    const ByteSpan list = request.Receive(request.U16(8));
    Require(list.size() == kListSize, sense::kParameterListLength, "not a layer boundary");
    Medium& medium = drive.DiscToWrite();
    CheckList(!medium.layerSplitFixed, "the layer boundary is fixed");
    const auto split = static_cast<int32_t>(GetNumber(list, 8, 4));
    CheckList(split > 0 && split >= drive.options.smallestLayerSplit && split <= medium.layerSplit &&
                  split % medium.Type().BlockingFactor() == 0,
              "layer 0 cannot have this size");
    // Layer 1 starts where layer 0 ends, so it cannot be the larger one.
    medium.layerSplit = split;
    medium.capacity = std::min(medium.capacity, 2 * split);
    medium.layerSplitFixed = true;
}

} // namespace tessaly::sim
