#include "model/output/split_writers.h"

#include "model/images/file_set.h"
#include "runtime/files.h"
#include "runtime/text.h"

#include <numeric>

namespace tessaly {
namespace {

constexpr size_t kMostTitleParts = 9;

struct FileSystemLimit {
    const char* name;
    uint64_t limit;
};

/// The FAT limits are 1 KiB short of 2 GiB and 4 GiB.
constexpr FileSystemLimit kFileSystems[] = {
    {"NTFS", kNoPartLimit}, {"FAT", 0x7FFFFC00},   {"FAT12", 0x7FFFFC00},
    {"FAT16", 0x7FFFFC00},  {"FAT32", 0xFFFFFC00},
};

} // namespace

HRESULT CXVOBMultiFileWriter::OpenSet(uint32_t title, std::string folder, bool append, TitleKind kind,
                                      uint64_t partLimit, bool overlapped) {
    m_title = title;
    m_folder = std::move(folder);
    AppendBackslash(m_folder);
    m_kind = kind;
    m_partLimit = partLimit;
    RETURN_IF_FAILED(SetOverlapped(overlapped));
    return BeginSet(append ? kMostTitleParts : 0);
}

std::string CXVOBMultiFileWriter::PartName(size_t index) const {
    return Format(m_kind == TitleKind::Vob ? "%sVIDEO_TS\\VTS_%02d_%d.VOB" : "%sAUDIO_TS\\ATS_%02d_%d.AOB",
                  m_folder.c_str(), static_cast<int>(m_title), static_cast<int>(index + 1));
}

HRESULT CXVOBMultiFileWriter::BeginSet(size_t mostParts) {
    m_partSizes.clear();
    uint64_t size = 0;
    while (m_partSizes.size() < mostParts && GetFileSizeByPath(PartName(m_partSizes.size()), &size))
        m_partSizes.push_back(size);
    if (m_partSizes.empty())
        return OpenNextPart();
    RETURN_IF_FAILED(OpenPart(m_partSizes.size() - 1, OPEN_EXISTING));
    m_filePosition = m_partSizes.back();
    return S_OK;
}

HRESULT CXVOBMultiFileWriter::OpenPart(size_t index, DWORD disposition) {
    const auto before = std::span(m_partSizes).first(index);
    m_currentPart = index;
    return OpenFile(PartName(index), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, disposition,
                    std::accumulate(before.begin(), before.end(), uint64_t{0}));
}

HRESULT CXVOBMultiFileWriter::CreatePart() {
    RETURN_IF_FAILED(OpenPart(m_partSizes.size(), CREATE_ALWAYS));
    m_partSizes.push_back(0);
    return S_OK;
}

HRESULT CXVOBMultiFileWriter::OpenNextPart() {
    return m_partSizes.size() < kMostTitleParts ? CreatePart() : Fail(E_TOO_MANY_PARTS);
}

HRESULT CXVOBMultiFileWriter::Write(const uint8_t* buffer, uint32_t count, uint32_t* written) {
    uint32_t bytes = 0;
    const HRESULT result = m_file ? Guard([&] {
        return WriteAcrossParts({buffer, count}, bytes);
    })
                                  : Fail(E_INVALID_STATE);
    SetOptional(written, bytes);
    return result;
}

HRESULT CXVOBMultiFileWriter::WriteAcrossParts(ConstByteSpan bytes, uint32_t& written) {
    while (written < bytes.size()) {
        // An earlier part keeps its size, or all that follows it would shift.
        const bool isLast = m_currentPart + 1 == m_partSizes.size();
        const uint64_t end = isLast ? m_partLimit : m_partSizes[m_currentPart];
        if (m_filePosition >= end) {
            RETURN_IF_FAILED(isLast ? OpenNextPart() : OpenPart(m_currentPart + 1, OPEN_EXISTING));
            continue;
        }
        const auto count =
            static_cast<uint32_t>(std::min<uint64_t>(bytes.size() - written, end - m_filePosition));
        RETURN_IF_FAILED(CXFileWriter::Write(&bytes[written], count, nullptr));
        m_partSizes[m_currentPart] = std::max(m_partSizes[m_currentPart], m_filePosition);
        written += count;
    }
    return S_OK;
}

HRESULT CXVOBMultiFileWriter::SetPosition(uint64_t position) {
    if (m_partSizes.empty())
        return Fail(E_INVALID_STATE);
    size_t index = 0;
    while (index + 1 < m_partSizes.size() && position >= m_partSizes[index])
        position -= m_partSizes[index++];
    if (position > m_partSizes[index])
        return Fail(E_FILE_OPEN);
    RETURN_IF_FAILED(Guard([&] { return OpenPart(index, OPEN_EXISTING); }));
    m_filePosition = position;
    return S_OK;
}

std::optional<uint64_t> PartLimitOfFileSystem(std::string_view name) {
    for (const FileSystemLimit& known : kFileSystems) {
        if (EqualsIgnoringCase(name, known.name))
            return known.limit;
    }
    return std::nullopt;
}

std::optional<uint64_t> PartLimitOfVolume(const std::string& root) {
    char name[MAX_PATH + 1] = {};
    if (!GetVolumeInformationA(root.c_str(), nullptr, 0, nullptr, nullptr, nullptr, name, sizeof name))
        return std::nullopt;
    return PartLimitOfFileSystem(name);
}

CXDiscImageMultiFileWriter::~CXDiscImageMultiFileWriter() {
    StopAsyncWrite();
    Close();
}

HRESULT CXDiscImageMultiFileWriter::OpenSet(const std::string& basePath, bool append, bool split) {
    m_basePath = basePath;
    m_singleFile = !split;
    m_partLimit = kNoPartLimit;
    RETURN_IF_FAILED(GetPartSizeLimit(basePath));
    RETURN_IF_FAILED(BeginSet(!append ? 0 : m_singleFile ? 1 : SIZE_MAX));
    m_complete = false;
    return S_OK;
}

HRESULT CXDiscImageMultiFileWriter::GetPartSizeLimit(const std::string& path) {
    const bool hasDrive = path.size() >= 2 && path[1] == ':';
    if (!hasDrive && !path.starts_with("\\\\"))
        return Fail(E_FAIL);
    if (const auto limit = m_query(hasDrive ? path.substr(0, 2) + '\\' : FolderOf(path))) {
        m_partLimit = *limit;
        m_singleFile = *limit == kNoPartLimit;
    }
    return S_OK;
}

std::string CXDiscImageMultiFileWriter::PartName(size_t index) const {
    return PartPath(m_basePath, index);
}

HRESULT CXDiscImageMultiFileWriter::OpenNextPart() {
    if (m_singleFile)
        m_partSizes.clear();
    // The part comes first: where it cannot be created, the description of an earlier image stays.
    RETURN_IF_FAILED(CreatePart());
    return m_singleFile ? DeleteStaleDescription(m_basePath) : Describe(m_partSizes.size() - 1);
}

HRESULT CXDiscImageMultiFileWriter::Describe(size_t finished) const {
    std::vector<DescribedPart> parts;
    for (size_t index = 0; index < m_partSizes.size(); ++index) {
        if (index >= finished)
            parts.push_back({FileNameOf(PartName(index))});
        else if (!DescribePart(PartName(index), parts))
            return Fail(E_FAIL);
    }
    return WriteDescription(m_basePath, parts);
}

HRESULT CXDiscImageMultiFileWriter::Close() {
    RETURN_IF_FAILED(CXFileWriter::Close());
    if (m_singleFile || m_complete)
        return S_OK;
    RETURN_IF_FAILED(Guard([this] {
        return m_partSizes.size() < 2 ? DeleteStaleDescription(m_basePath) : Describe(m_partSizes.size());
    }));
    m_complete = true;
    return S_OK;
}

} // namespace tessaly
