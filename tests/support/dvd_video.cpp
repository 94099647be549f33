/*
 * Builds the files of a small DVD-Video folder out of lists of cell lengths. The same list yields
 * both a video object and the address table that describes it, so the two agree. Files must be
 * added in this order, because the sector map in the header follows it.
 */
#include "support/dvd_video.h"

namespace tessaly::test {
namespace {

constexpr size_t kSector = 2048;

/// The length of each cell, in sectors.
using Cells = std::vector<uint32_t>;

Bytes VideoObject(const Cells& cells, uint32_t seed) {
    const Bytes packHeader = Hex("000001BA 4400040004010189C3F8");
    const Bytes navigation = Hex("000001BB 0012 80C4E100E17FB9E0E8B8C020BDE03ABFE002 000001BF 03D4 00");
    const Bytes video = Hex("000001E0 07EC 80");
    sim::Fields object;
    for (const uint32_t length : cells) {
        for (uint32_t pack = 0; pack < length; ++pack) {
            // The object is sector-aligned when a pack starts, so the noise fills what the headers
            // leave: 2048 - 21 = 2027 bytes in a video pack. The seed grows with each pack, so
            // their noise differs.
            object.Append(packHeader).Append(pack == 0 ? navigation : video);
            object.Append(Noise(kSector - object.Data().size() % kSector, ++seed));
        }
    }
    return object.Data();
}

Bytes CellAddressTable(const Cells& cells) {
    sim::Fields table;
    // The last field is the offset of the table's last byte: three cells give 8 + 36 - 1 = 43.
    table.U16(1).Zeros(2).U32(8 + 12 * cells.size() - 1);
    uint32_t start = 0;
    // Ends are inclusive, and starts count from the object's first sector: {12, 16, 12} gives
    // 0-11, 12-27 and 28-39. `start` moves on after the row is written.
    for (size_t index = 0; index < cells.size(); start += cells[index++])
        table.U16(1).U8(index + 1).U8(0).U32(start).U32(start + cells[index] - 1);
    return table.PadTo(kSector).Data();
}

Bytes ManagerInformation(const Cells& menu) {
    sim::Fields file;
    file.Text("DVDVIDEO-VMG", 12).PadTo(0x23).U8(kDvdVideoRegion).PadTo(0x3E).U16(2).PadTo(0xD8).U32(1);
    return file.PadTo(kSector).Append(CellAddressTable(menu)).Data();
}

void AddTitleSet(sim::IsoFolder& folder, uint32_t number, const Cells& menu, const Cells& title) {
    sim::Fields information;
    // Sector 1 holds the menu's table and sector 2 the title's, as the numbers at 0xD8 and 0xE0
    // say.
    information.Text("DVDVIDEO-VTS", 12).PadTo(0xD8).U32(1).PadTo(0xE0).U32(2).PadTo(kSector);
    information.Append(CellAddressTable(menu)).Append(CellAddressTable(title));
    // `number` must be a single digit to fit the name.
    const std::string stem = "VTS_0" + std::to_string(number);
    folder.files.push_back({stem + "_0.IFO", information.Data()});
    folder.files.push_back({stem + "_0.VOB", VideoObject(menu, 1000 * number)});
    folder.files.push_back({stem + "_1.VOB", VideoObject(title, 1000 * number + 100)});
    folder.files.push_back({stem + "_0.BUP", information.Data()});
}

} // namespace

sim::IsoFolder DvdVideoFolder() {
    const Cells menu{4};
    sim::IsoFolder folder{"VIDEO_TS",
                          {{"VIDEO_TS.IFO", ManagerInformation(menu)},
                           {"VIDEO_TS.VOB", VideoObject(menu, 0)},
                           {"VIDEO_TS.BUP", ManagerInformation(menu)}}};
    AddTitleSet(folder, 1, {3}, {12, 16, 12});
    AddTitleSet(folder, 2, {2}, {13});
    return folder;
}

Bytes DvdVideoImage(size_t systemUse) {
    return sim::WriteIsoImage({DvdVideoFolder()}, systemUse);
}

} // namespace tessaly::test
