#include "coclasses/burn_com.h"

#include "coclasses/authoring/video_project.h"
#include "coclasses/authoring/work_files.h"
#include "runtime/component_loader.h"
#include "runtime/files.h"
#include "runtime/progress_bridge.h"
#include "tessaly/components/dvd_engine.h"

#include <cstring>

namespace tessaly {
namespace {

HRESULT RefuseKind(uint32_t discKind) {
    return Fail(discKind == AUTHOR_KIND_RESERVED ? E_NOTIMPL : E_INVALIDARG);
}

} // namespace

HRESULT COVXBurnCom::AuthorDVDVideo(AuthoringParams* params, const char* folder, const char* workFolder,
                                    uint32_t /*burnFlags*/, uint32_t /*value*/, IKdvdProgress* progress) {
    if (!params || !folder || !workFolder || !progress)
        return Fail(E_INVALIDARG);
    return Guard([&] {
        const ScopeExit deletePictures([this] { DeletePictures(0); });
        const Ref<CXProg> bridge = MakeRef<CXProg>();
        VideoProject project;
        RETURN_IF_FAILED(CreateComponent(CLSID_VideoAuthoring1, project.layers));
        if (params->discKind != AUTHOR_KIND_DVD)
            return RefuseKind(params->discKind);
        RETURN_IF_FAILED(CreateDvdFolders(folder));
        RETURN_IF_FAILED(CreateTrackPictures(*params, project, workFolder));

        ComPtr<IDvdVideoBuilder> builder;
        RETURN_IF_FAILED(CreateComponent(CLSID_VideoAuthoring2, builder));
        RETURN_IF_FAILED(bridge->SetCallbacks(nullptr, progress));
        return Record(
            builder->Build(project.result, bridge.Get(), 0, folder, params->builderOption == 0, 0, 0));
    });
}

void COVXBurnCom::DeletePictures(size_t first) {
    for (size_t index = first; index < m_pictureNames.size(); ++index)
        DeleteFileAnyWidth(WidePath(m_pictureNames[index]));
    m_pictureNames.resize(std::min(first, m_pictureNames.size()));
}

HRESULT COVXBurnCom::BuildVideoCdImage(AuthoringParams& params, const char* imagePath, const char* text,
                                       const char* workFolder, uint32_t burnFlags, uint32_t value,
                                       IKdvdProgress* progress) {
    const Ref<CXProg> bridge = MakeRef<CXProg>();
    VideoProject project;
    RETURN_IF_FAILED(CreateComponent(CLSID_VideoAuthoring1, project.layers));
    RETURN_IF_FAILED(CreateTrackPictures(params, project, workFolder));
    RETURN_IF_FAILED(bridge->SetCallbacks(nullptr, progress));

    ComPtr<IVcdImageBuilder> builder;
    const bool super = params.discKind == AUTHOR_KIND_SVCD;
    RETURN_IF_FAILED(CreateComponent(super ? CLSID_VideoAuthoring4 : CLSID_VideoAuthoring3, builder));
    return Record(builder->Build(project.result, bridge.Get(), 0, text, imagePath, 0, burnFlags, value, 0));
}

HRESULT COVXBurnCom::CreateAuthoredImage(AuthoringParams* params, const char* imagePath, const char* text,
                                         const char* workFolder, uint32_t burnFlags, uint32_t value,
                                         IKdvdProgress* progress, uint8_t keep) {
    if (!params || !imagePath || !workFolder || !progress || !PathFits(std::strlen(imagePath)))
        return Fail(E_INVALIDARG);
    return Guard([&] {
        if (params->discKind == AUTHOR_KIND_VCD || params->discKind == AUTHOR_KIND_SVCD)
            return BuildVideoCdImage(*params, imagePath, text, workFolder, burnFlags, value, progress);
        if (params->discKind != AUTHOR_KIND_DVD)
            return RefuseKind(params->discKind);

        WorkFiles work(workFolder);
        if (keep)
            work.KeepContentFolder();
        RETURN_IF_FAILED(work.CreateContentFolder());
        RETURN_IF_FAILED(
            AuthorDVDVideo(params, work.ContentFolder(), workFolder, burnFlags, value, progress));
        return MasterFolderToImage(work.ContentFolder(), imagePath, text, progress, keep,
                                   MASTERCONTENT_VIDEO);
    });
}

HRESULT COVXBurnCom::CreateAuthoredImage(AuthoringParams* params, const char* imagePath, const char* text,
                                         const char* workFolder, uint32_t burnFlags, uint32_t value,
                                         IKdvdProgress* progress) {
    return CreateAuthoredImage(params, imagePath, text, workFolder, burnFlags, value, progress, FALSE);
}

HRESULT COVXBurnCom::BurnAuthoredDisc(AuthoringParams* params, IQVDeviceBase* agent, const char* text,
                                      const char* workFolder, uint32_t burnFlags, uint32_t /*value*/,
                                      IKdvdProgress* progress) {
    if (!params || !agent || !workFolder || !progress)
        return Fail(E_INVALIDARG);
    return Guard([&] {
        // The pages of a video CD's menus are the burn's own; those of an image are the host's.
        const ScopeExit deletePages([this, earlier = m_pictureNames.size()] { DeletePictures(earlier); });
        WorkFiles work(workFolder);
        RETURN_IF_FAILED(work.NameImage(params->discKind));
        if (params->discKind == AUTHOR_KIND_DVD)
            RETURN_IF_FAILED(work.CreateContentFolder());
        RETURN_IF_FAILED(CreateAuthoredImage(params, work.Image(), text, workFolder, 0, 0, progress, TRUE));
        return BurnImageThroughDevice(*agent, work.Image(), params->discKind, burnFlags, progress);
    });
}

} // namespace tessaly
