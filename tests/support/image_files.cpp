/*
 * Writes disc image files byte by byte from plain field values, so that a test can set a field to
 * whatever it likes. PutWords and PutText append the two kinds of field, and Tables and MakeIxa
 * string them together into headers that Joined puts before the sector data. WriteSet splits
 * finished content into parts on disk, with a description beside them.
 */
#include "support/image_files.h"

#include <algorithm>

namespace tessaly::test {
namespace {

// Shifting makes the words little-endian on any machine: 0x100 becomes 00 01 00 00.
void PutWords(Bytes& bytes, std::initializer_list<uint32_t> words) {
    for (const uint32_t word : words) {
        for (const int shift : {0, 8, 16, 24})
            bytes.push_back(static_cast<uint8_t>(word >> shift));
    }
}

// Pads with zeros or cuts to `width`. Text that fills the field, such as 13 digits of `mcn`, has
// no terminator.
void PutText(Bytes& bytes, std::string text, size_t width) {
    text.resize(width);
    bytes.insert(bytes.end(), text.begin(), text.end());
}

} // namespace

Bytes IxbFile::Tables() const {
    Bytes bytes;
    PutText(bytes, magic, 12);
    PutWords(bytes, {static_cast<uint32_t>(tracks.size()), sessions});
    PutText(bytes, mcn, 13);
    PutWords(bytes, {discInfo, layers, version, blockSize, layerBreak, discExInfo});
    // The fields so far take 57 bytes; zeros fill the header up to 256.
    bytes.resize(256);

    PutWords(bytes, {textBlocks});
    for (uint32_t block = 0; block < textBlocks; ++block) {
        PutWords(bytes, {block < languages.size() ? languages[block] : 0xFFFFFFFF});
        // Runs to `<=` because entry 0 is the disc. An absent item still writes a length of 0, so
        // one block without texts on a disc of one track takes 4 + 2 * 15 * 4 = 124 bytes.
        for (uint32_t track = 0; track <= tracks.size(); ++track) {
            for (uint32_t type = 0x80; type <= 0x8E; ++type) {
                const Bytes item =
                    items.contains({block, track, type}) ? items.at({block, track, type}) : Bytes();
                PutWords(bytes, {static_cast<uint32_t>(item.size())});
                bytes.insert(bytes.end(), item.begin(), item.end());
            }
        }
    }
    // Track records are packed without alignment, 54 bytes apiece.
    for (const IxbTrack& track : tracks) {
        bytes.push_back(track.control);
        PutWords(bytes, {track.kind});
        bytes.push_back(track.dataMode);
        PutWords(bytes, {track.start, track.length, track.session, track.number, track.pregap,
                         track.nextWritable, track.freeBlocks, track.packet, track.lastRecorded});
        PutText(bytes, track.isrc, 12);
    }
    return bytes;
}

Bytes IxbFile::Build() const {
    return Joined({Tables(), data});
}

Bytes MakeIxa(std::string_view table, const Bytes& sectors) {
    Bytes header;
    PutText(header, "KCDXAIMGtrk", 11);
    header = Joined({header, Hex(table)});
    // The sectors start at byte 2352 however short the table is; a table of more than 2341 bytes
    // would be cut.
    header.resize(2352);
    return Joined({header, sectors});
}

Bytes Joined(std::initializer_list<Bytes> pieces) {
    Bytes whole;
    for (const Bytes& piece : pieces)
        whole.insert(whole.end(), piece.begin(), piece.end());
    return whole;
}

// The range must lie within `bytes`, as subspan does not check it.
Bytes Slice(const Bytes& bytes, size_t offset, size_t count) {
    const auto piece = std::span(bytes).subspan(offset, count);
    return {piece.begin(), piece.end()};
}

Bytes InSectors(const Bytes& data, size_t blockSize, size_t offset) {
    Bytes sectors((data.size() + blockSize - 1) / blockSize * 2352);
    // With `blockSize` 2048 and `offset` 16, byte 2050 goes to 2352 + 16 + 2 = 2370. `offset` plus
    // `blockSize` must not exceed 2352.
    for (size_t at = 0; at < data.size(); ++at)
        sectors[at / blockSize * 2352 + offset + at % blockSize] = data[at];
    return sectors;
}

std::string WriteSet(const TempFolder& folder, const std::string& name, const Bytes& content,
                     std::initializer_list<size_t> partSizes) {
    std::string description =
        "[OrvaneMultipleFile]\r\nTOTALFILE=" + std::to_string(partSizes.size()) + "\r\n";
    size_t offset = 0;
    char digit = '0';
    for (const size_t size : partSizes) {
        // The first part has the bare name and later ones end in .001, .002 and so on, since .000
        // is the description. One digit allows ten parts at most.
        const std::string part = digit == '0' ? name : name + ".00" + digit;
        const std::string key = std::string("FILE_00") + digit++;
        description += key + "_NAME=" + part + "\r\n" + key + "_SIZE=" + std::to_string(size) + "\r\n";
        folder.Write(part, Slice(content, offset, size));
        offset += size;
    }
    folder.Write(name + ".000", description);
    return folder.Path(name);
}

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no particular order, so sorting makes the result comparable.
    std::ranges::sort(names);
    return names;
}

} // namespace tessaly::test
