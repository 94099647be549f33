#include "sim/volume/iso_writer.h"

#include <map>

namespace tessaly::sim {
namespace {

constexpr size_t kSector = 2048;
constexpr size_t kDescriptorSector = 16;
constexpr size_t kLittlePathTableSector = 18;
constexpr size_t kBigPathTableSector = 19;
constexpr size_t kRootSector = 20;
constexpr size_t kFewestSectors = 32;

constexpr std::string_view kSelf("\0", 1);
constexpr std::string_view kParent("\1", 1);

struct Extent {
    size_t sector = 0;
    size_t bytes = 0;
    bool isDirectory = false;

    size_t End() const { return sector + (bytes + kSector - 1) / kSector; }
};

/// Sorted by name, as directories and path tables must be.
using Entries = std::map<std::string, Extent>;

Bytes Number(size_t value, size_t size, bool bigEndian) {
    Bytes bytes(size);
    PutNumber(bytes, 0, size, value);
    if (!bigEndian)
        std::ranges::reverse(bytes);
    return bytes;
}

Bytes BothOrders(size_t value, size_t size) {
    return Fields().Append(Number(value, size, false)).Append(Number(value, size, true)).Data();
}

Bytes DirectoryRecord(std::string_view name, const Extent& extent, size_t systemUse = 0) {
    Fields record;
    record.Zeros(2).Append(BothOrders(extent.sector, 4)).Append(BothOrders(extent.bytes, 4));
    record.Zeros(7).U8(BitsIf(extent.isDirectory, 0x02)).Zeros(2).Append(BothOrders(1, 2));
    record.U8(name.size()).Text(name, name.size() | 1, '\0').Append(Bytes(systemUse, 0xFF));
    Bytes bytes = record.Data();
    bytes[0] = static_cast<uint8_t>(bytes.size());
    return bytes;
}

Bytes Directory(const Extent& self, const Extent& parent, const Entries& entries, size_t systemUse) {
    Fields directory;
    const auto fillSector = [&] { directory.Zeros((kSector - directory.Data().size() % kSector) % kSector); };
    directory.Append(DirectoryRecord(kSelf, self)).Append(DirectoryRecord(kParent, parent));
    for (const auto& [name, extent] : entries) {
        const Bytes record = DirectoryRecord(name, extent, systemUse);
        if (directory.Data().size() % kSector + record.size() > kSector)
            fillSector();
        directory.Append(record);
    }
    fillSector();
    return directory.Data();
}

Bytes PathTable(const Entries& folders, bool bigEndian) {
    Fields table;
    const auto add = [&](std::string_view name, size_t sector) {
        table.U8(name.size()).U8(0).Append(Number(sector, 4, bigEndian)).Append(Number(1, 2, bigEndian));
        table.Text(name, name.size() + name.size() % 2, '\0');
    };
    add(kSelf, kRootSector);
    for (const auto& [name, extent] : folders)
        add(name, extent.sector);
    return table.Data();
}

/// The primary volume descriptor, and the terminator of the set.
Bytes Descriptors(size_t sectors, size_t pathTableSize, const Extent& root) {
    constexpr size_t kFileStructureVersionAt = 881;
    Fields set;
    set.U8(1).Text("CD001", 5).U8(1).U8(0).Text("", 32).Text("DVD_VOLUME", 32).Zeros(8);
    set.Append(BothOrders(sectors, 4)).Zeros(32).Append(BothOrders(1, 2)).Append(BothOrders(1, 2));
    set.Append(BothOrders(kSector, 2)).Append(BothOrders(pathTableSize, 4));
    set.Append(Number(kLittlePathTableSector, 4, false)).Zeros(4).U32(kBigPathTableSector).Zeros(4);
    set.Append(DirectoryRecord(kSelf, root)).PadTo(kFileStructureVersionAt).U8(1).PadTo(kSector);
    return set.U8(0xFF).Text("CD001", 5).U8(1).Data();
}

/// Places the files one after the other from sector `next` on, and moves that behind them.
Entries PlaceFiles(const IsoFolder& folder, size_t& next) {
    Entries entries;
    for (const IsoFile& file : folder.files)
        next = (entries[file.name + ";1"] = {next, file.content.size()}).End();
    return entries;
}

} // namespace

Bytes WriteIsoImage(const std::vector<IsoFolder>& folders, size_t systemUse) {
    const Extent root{kRootSector, kSector, true};
    size_t next = root.End();
    Entries directories;
    for (const IsoFolder& folder : folders) {
        size_t anywhere = 0;
        const size_t size = Directory({}, {}, PlaceFiles(folder, anywhere), systemUse).size();
        next = (directories[folder.name] = {next, size, true}).End();
    }

    Bytes image(kFewestSectors * kSector);
    const auto put = [&image](size_t sector, ByteSpan bytes) {
        image.resize(std::max(image.size(), Extent{sector, bytes.size()}.End() * kSector));
        std::ranges::copy(bytes, image.data() + sector * kSector);
    };
    for (const IsoFolder& folder : folders) {
        const Entries files = PlaceFiles(folder, next);
        const Extent& self = directories[folder.name];
        put(self.sector, Directory(self, root, files, systemUse));
        for (const IsoFile& file : folder.files)
            put(files.at(file.name + ";1").sector, file.content);
    }
    put(kRootSector, Directory(root, root, directories, 0));
    put(kLittlePathTableSector, PathTable(directories, false));
    put(kBigPathTableSector, PathTable(directories, true));
    put(kDescriptorSector, Descriptors(image.size() / kSector, PathTable(directories, true).size(), root));
    return image;
}

} // namespace tessaly::sim
