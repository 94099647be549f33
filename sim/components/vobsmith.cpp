// The DVD engine. Its images are made in memory and have an ISO 9660 file system only, without UDF.

#include "sim/components/files.h"
#include "sim/components/stand_in.h"
#include "sim/volume/iso_writer.h"
#include "tessaly/components/dvd_engine.h"

namespace tessaly::sim {
namespace {

/// The files of a folder in their order on a DVD: set by set, the IFO first and its backup last.
IsoFolder LoadFolder(const std::filesystem::path& path, const char* name) {
    IsoFolder folder{name, {}};
    for (const auto& entry : std::filesystem::directory_iterator(path))
        folder.files.push_back({entry.path().filename().string(), LoadBytes(entry.path())});
    std::ranges::sort(folder.files, {}, [](const IsoFile& file) {
        constexpr size_t kSetNameLength = 6;
        return std::tuple(file.name.substr(0, kSetNameLength), file.name.ends_with(".BUP"), file.name);
    });
    return folder;
}

/// A cancelled build leaves half an image behind, as a real one may.
HRESULT SaveImage(const Bytes& image, const char* path, IKdvdProgress* progress) {
    std::ofstream file(path, std::ios::binary);
    const auto half = static_cast<std::streamsize>(image.size() / 2);
    for (const uint32_t part : {0, 1}) {
        if (!file.write(reinterpret_cast<const char*>(image.data()) + part * half, half).flush())
            return E_FILE_WRITE;
        uint32_t cancel = 0;
        if (progress)
            progress->SetProgress(50 + 50 * part, &cancel);
        if (cancel != 0)
            return E_ABORT;
    }
    return S_OK;
}

class DvdEngine final : public StandIn<IUdfImageBuilder, IDvdMastering, IDvdMastering2> {
public:
    HRESULT Initialize() override {
        REPORT_CALL("Initialize()");
        return S_OK;
    }

    HRESULT SetSourceFolder(const char* videoTsFolder) override {
        REPORT_CALL("SetSourceFolder(%s)", videoTsFolder);
        m_folders = {{videoTsFolder, "VIDEO_TS"}};
        return S_OK;
    }

    HRESULT SetSourceFolder(const char* folder, uint32_t contentKind) override {
        REPORT_CALL("SetSourceFolder(%s, %u)", folder, contentKind);
        m_folders.clear();
        for (const char* name : {"VIDEO_TS", "AUDIO_TS"})
            m_folders.emplace_back(std::filesystem::path(folder) / name, name);
        return S_OK;
    }

    HRESULT Reserved2() override { return E_NOTIMPL; }
    HRESULT Reserved3() override { return E_NOTIMPL; }
    HRESULT Reserved4() override { return E_NOTIMPL; }

    HRESULT BuildImage(uint32_t flags, uint32_t reserved, const char* imagePath, const char* extraPath,
                       IKdvdProgress* progress) override {
        REPORT_CALL("BuildImage(0x%x, %u, %s, %s)", flags, reserved, imagePath, extraPath);
        try {
            std::vector<IsoFolder> folders;
            for (const auto& [path, name] : m_folders)
                folders.push_back(LoadFolder(path, name));
            return SaveImage(WriteIsoImage(folders), imagePath, progress);
        } catch (const std::exception&) {
            return E_FILE_READ;
        }
    }

private:
    /// Where each folder of the image comes from, and its name there.
    std::vector<std::pair<std::filesystem::path, const char*>> m_folders;
};

} // namespace

std::span<const StandInClass> StandInClasses() {
    static const StandInClass classes[] = {{CLSID_DvdEngine, CreateStandIn<DvdEngine>}};
    return classes;
}

} // namespace tessaly::sim
