/*
 * Decodes the head of an image file into track tables, then hands out each track as a range of
 * bytes in the image. ParseDiscContent has to succeed before CreateTrackSource is of use, since it
 * sets the tables, data offset, block size and path that the ranges are built from. Tracks are
 * found by adding up the recorded blocks of those before them.
 */
#include "model/images/image_file_manager.h"

#include "model/images/image_formats.h"
#include "model/images/image_track_source.h"
#include "model/images/multi_file_source_ex.h"

namespace tessaly {
namespace {

/// Holds the tables of 99 tracks with every CD-Text item at its longest.
constexpr size_t kLargestHead = 16 << 20;

/// By `ImageFormat`. The shared log gets them without their mark.
constexpr const char* kFormatLines[] = {"$$ .IXB new disc image content", "$$ .IXA (Orvane CD disc image)",
                                        "$$ .ISO (2048 bytes per block disc sector dump)"};
// Skips the "$$ " at the start of each line above, so each of them must begin with exactly these
// three characters.
constexpr size_t kMarkLength = 3;

HRESULT ExtendHead(CPriMultiFileSource& file, std::vector<uint8_t>& head, size_t size) {
    const size_t known = head.size();
    head.resize(std::min<uint64_t>(size, file.Size()));
    // Reads only the new bytes, continuing where the last call stopped; nothing else may move the
    // file's position in between.
    return file.ReadAll(ByteSpan(head).subspan(known));
}

HRESULT ReadImageTables(const std::string& path, ImageFormat& format, DiscImage& image) {
    CPriMultiFileSource file;
    RETURN_IF_FAILED(file.Open(IMAGEMODE_AS_IS, path));
    std::vector<uint8_t> head;
    RETURN_IF_FAILED(ExtendHead(file, head, kImageHeadSize));

    HRESULT result = RecogniseImage(head, file.Size(), format);
    if (result == E_FILE_OPEN) {
        Log({.share = Share::None}, "$$ Unrecognized disc image found!");
        ShareLog.LogError(".\\CXDiscImageFileManager", 341, "Unrecognized disc image found!\n");
    }
    RETURN_IF_FAILED(result);

    // E_FILE_READ here asks for a longer head, which doubles until decoding ends otherwise or the
    // whole file is held. The limit is tested before doubling: a head of 10 MiB may still grow to
    // 20 MiB, but no further.
    while ((result = DecodeImage(format, head, file.Size(), image)) == E_FILE_READ &&
           head.size() < std::min<uint64_t>(file.Size(), kLargestHead))
        RETURN_IF_FAILED(ExtendHead(file, head, head.size() * 2));
    return result;
}

} // namespace

CXDiscImageFileManager::CXDiscImageFileManager() {
    m_sourceKind = DISCSOURCE_TRACKS;
    LogLine({.share = Share::None}, "================================================");
    LogLine({.stamped = true, .share = Share::LogDetail}, "== Disc image file source manager initialized ==");
    LogLine({.lineFeed = false}, "GUID of disc manager: [%s]\n", m_idText.c_str());
}

CXDiscImageFileManager::~CXDiscImageFileManager() {
    Guard([this] {
        LogSection({.stamped = true}, "== Disc image file source manager De-initialized ==");
        LogLine({.share = Share::None}, "===================================================");
        return S_OK;
    });
}

HRESULT CXDiscImageFileManager::ParseDiscContent(const char* path) {
    if (!path)
        return Fail(E_INVALIDARG);
    LogSection({.stamped = true, .share = Share::None}, "## Begin to parse Disc content");
    ShareLog.LogSubStep("Begin to parse Disc content\n");
    LogLine({}, "Disc source: %s", path);

    // The result is held back so that the closing log lines are written after a failure too.
    const HRESULT result = ParseImageFile(path);
    if (SUCCEEDED(result)) {
        m_imagePath = path;
        LogTrackContent();
    }

    LogSection({.stamped = true, .share = Share::None}, "## End to parse Disc content");
    ShareLog.LogDetail("End to parse Disc content\n");
    return Record(result);
}

HRESULT CXDiscImageFileManager::ParseImageFile(const std::string& path) {
    ImageFormat format = {};
    DiscImage image;
    RETURN_IF_FAILED(ReadImageTables(path, format, image));
    // Decoding filled local variables, so a failure above leaves these members as they were.
    m_source = std::move(image.source);
    m_dataOffset = image.dataOffset;
    m_blockSize = image.blockSize;
    // Has to follow the move into m_source, because the length of the first track is read from
    // there.
    if (image.lacksSplitRecord)
        ReadLayerBreak(path);

    // The format is the index into the table, so both must keep the same order.
    const char* line = kFormatLines[static_cast<size_t>(format)];
    LogLine({.share = Share::None}, "%s", line);
    ShareLog.LogText("%s\n", line + kMarkLength);
    return S_OK;
}

void CXDiscImageFileManager::ReadLayerBreak(const std::string& path) {
    uint32_t layerBreak = 0;
    DvdLayerRecord record = {};
    // The layer break is optional: on a failure or an answer of 0 the split address stays as
    // decoded, and parsing goes on.
    if (SUCCEEDED(AskParserForLayerBreak(path, m_source.tracks.front().length, layerBreak, record)) &&
        layerBreak != 0)
        m_source.splitAddress = layerBreak;
}

HRESULT CXDiscImageFileManager::CreateTrackSource(int32_t index, Ref<IQVDataSource>& source, uint32_t*) {
    if (!HasTrack(index))
        return Fail(E_INVALIDARG);
    uint64_t start = 0;
    uint64_t end = m_dataOffset;
    // Each step makes the old end the new start. With an offset of 0, blocks of 2048 bytes and
    // tracks of 10 and 5 blocks, index 1 gives a start of 20480 and an end of 30720, so its last
    // byte is 30719. The 64-bit product keeps positions beyond 4 GiB right.
    for (int32_t position = 0; position <= index; ++position)
        start = std::exchange(end, end + uint64_t{m_blockSize} * RecordedBlocks(m_source.tracks[position]));

    const auto track = MakeRef<CXDiscImageTrackDataSource>();
    RETURN_IF_FAILED(
        track->Init(m_imagePath.c_str(), start, end - 1, {m_source.tracks[index].kind, m_blockSize}));
    source = track;
    return S_OK;
}

std::vector<CXWin32File> CXDiscImageFileManager::HoldSourceFiles() const {
    std::vector<CXWin32File> files;
    for (const MultiFilePart& part : ListParts(m_imagePath))
        files.emplace_back().OpenRead(part.name);
    // Added for a plain image too, where there may be no such file; the results of opening are not
    // checked, so the list can hold entries without an open file.
    files.emplace_back().OpenRead(DescriptionPath(m_imagePath));
    return files;
}

} // namespace tessaly
