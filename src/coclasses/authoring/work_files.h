#pragma once

#include "tessaly/results.h"

#include <string>

namespace tessaly {

/// The path of `name` in `folder`; E_INVALIDARG when it does not fit.
HRESULT PathInFolder(const std::string& folder, std::string_view name, std::string& path);

/// Creates VIDEO_TS and AUDIO_TS in `folder`, unless they exist.
HRESULT CreateDvdFolders(const std::string& folder);

/// The temporary content folder and image of a job, removed when this object ends.
class WorkFiles {
public:
    explicit WorkFiles(const char* workFolder) : m_workFolder(workFolder) {}
    WorkFiles(const WorkFiles&) = delete;
    WorkFiles& operator=(const WorkFiles&) = delete;
    ~WorkFiles();

    /// With an empty VIDEO_TS and AUDIO_TS.
    HRESULT CreateContentFolder();
    /// Leaves the removal of the content folder to someone else.
    void KeepContentFolder() { m_keepContent = true; }
    /// For an AUTHOR_KIND_; E_NOTIMPL for one that cannot be burned.
    HRESULT NameImage(uint32_t discKind);

    /// Ends in a backslash.
    const char* ContentFolder() const { return m_contentFolder.c_str(); }
    const char* Image() const { return m_image.c_str(); }

private:
    std::string m_workFolder;
    std::string m_contentFolder;
    std::string m_image;
    bool m_keepContent = false;
};

} // namespace tessaly
