#pragma once

#include "model/output/file_writer.h"

#include <optional>

namespace tessaly {

enum class TitleKind { Vob, Aob };

/// Writes a DVD-Video or DVD-Audio title as numbered parts. Positions count from the start of the set.
class CXVOBMultiFileWriter : public CXFileWriter {
public:
    /// The queue's thread writes through this class, so it ends first.
    ~CXVOBMultiFileWriter() override { CXFileWriter::StopAsyncWrite(); }

    /// `folder` must hold VIDEO_TS or AUDIO_TS. `append` continues the last part that exists.
    HRESULT OpenSet(uint32_t title, std::string folder, bool append, TitleKind kind, uint64_t partLimit,
                    bool overlapped);
    /// E_TOO_MANY_PARTS for a tenth.
    virtual HRESULT OpenNextPart();

    HRESULT Write(const uint8_t* buffer, uint32_t count, uint32_t* written) override;
    HRESULT SetPosition(uint64_t position) override;

protected:
    /// `index` counts from 0.
    virtual std::string PartName(size_t index) const;
    /// Continues the last of up to `mostParts` parts that exist, or else begins the first.
    HRESULT BeginSet(size_t mostParts);
    HRESULT CreatePart();

    std::vector<uint64_t> m_partSizes;
    uint64_t m_partLimit = 0x40000000;

private:
    HRESULT OpenPart(size_t index, DWORD disposition);
    HRESULT WriteAcrossParts(ConstByteSpan bytes, uint32_t& written);

    uint32_t m_title = 0;
    std::string m_folder;
    TitleKind m_kind = TitleKind::Vob;
    size_t m_currentPart = 0;
};

inline constexpr uint64_t kNoPartLimit = UINT64_MAX;

/// The largest part that a file system takes; nothing for one that is not known.
std::optional<uint64_t> PartLimitOfFileSystem(std::string_view name);
/// The same for the volume with this root folder.
std::optional<uint64_t> PartLimitOfVolume(const std::string& root);

/// Writes a disc image: one file, or a described set of parts where the volume needs that.
class CXDiscImageMultiFileWriter final : public CXVOBMultiFileWriter {
public:
    using VolumeQuery = std::function<std::optional<uint64_t>(const std::string& root)>;

    explicit CXDiscImageMultiFileWriter(VolumeQuery query = PartLimitOfVolume) : m_query(std::move(query)) {}
    ~CXDiscImageMultiFileWriter() override;

    /// A known file system overrides `split`. E_FAIL unless the path has a drive or a server.
    HRESULT OpenSet(const std::string& basePath, bool append, bool split);
    HRESULT OpenNextPart() override;
    /// Also completes the description; until that succeeds, a split image cannot be opened.
    HRESULT Close() override;

private:
    HRESULT GetPartSizeLimit(const std::string& path);
    std::string PartName(size_t index) const override;
    /// Gives the first `finished` parts their sizes, and the rest their names.
    HRESULT Describe(size_t finished) const;

    const VolumeQuery m_query;
    std::string m_basePath;
    bool m_singleFile = true;
    bool m_complete = true;
};

} // namespace tessaly
