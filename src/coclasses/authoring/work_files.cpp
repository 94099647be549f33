#include "coclasses/authoring/work_files.h"

#include "runtime/error.h"
#include "runtime/files.h"
#include "tessaly/authoring.h"

namespace tessaly {
namespace {

const char* ImageName(uint32_t discKind) {
    switch (discKind) {
    case AUTHOR_KIND_DVD:
        return "~~audimg.iso";
    case AUTHOR_KIND_VCD:
        return "~~vcdimg.ixa";
    case AUTHOR_KIND_SVCD:
        return "~~svcdimg.ixa";
    default:
        return nullptr;
    }
}

/// All files of a DVD's two folders have names of this length.
HRESULT CheckRoomForDvdFiles(const std::string& folder) {
    std::string longest;
    return PathInFolder(folder, "VIDEO_TS\\VIDEO_TS.IFO", longest);
}

} // namespace

HRESULT PathInFolder(const std::string& folder, std::string_view name, std::string& path) {
    std::string joined = JoinPath(folder, name);
    if (!PathFits(joined.size()))
        return Fail(E_INVALIDARG);
    path = std::move(joined);
    return S_OK;
}

HRESULT CreateDvdFolders(const std::string& folder) {
    RETURN_IF_FAILED(CheckRoomForDvdFiles(folder));
    RETURN_IF_FAILED(CreateFolderTree(JoinPath(folder, "VIDEO_TS")));
    return CreateFolderTree(JoinPath(folder, "AUDIO_TS"));
}

WorkFiles::~WorkFiles() {
    Guard([this] {
        if (!m_image.empty())
            DeleteFileAnyWidth(WidePath(m_image));
        if (!m_contentFolder.empty() && !m_keepContent)
            DeleteFolderTree(m_contentFolder);
        return S_OK;
    });
}

HRESULT WorkFiles::CreateContentFolder() {
    const std::string folder = JoinPath(m_workFolder, "~~TmpFdr\\");
    RETURN_IF_FAILED(CheckRoomForDvdFiles(folder));
    m_contentFolder = folder;
    // What an interrupted job left here would end up on the disc.
    RETURN_IF_FAILED(DeleteFolderTree(folder));
    return CreateDvdFolders(folder);
}

HRESULT WorkFiles::NameImage(uint32_t discKind) {
    const char* name = ImageName(discKind);
    return name ? PathInFolder(m_workFolder, name, m_image) : Fail(E_NOTIMPL);
}

} // namespace tessaly
