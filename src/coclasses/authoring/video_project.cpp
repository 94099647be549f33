#include "coclasses/authoring/video_project.h"

#include "coclasses/authoring/menu_bitmap.h"
#include "coclasses/authoring/photo_set.h"
#include "coclasses/authoring/work_files.h"
#include "coclasses/burn_com.h"
#include "runtime/text.h"

namespace tessaly {
namespace {

constexpr uint16_t kLanguageEnglish = 'e' << 8 | 'n';

std::span<const AuthoringTitle> TitlesOf(const AuthoringParams& params) {
    return {params.titles, static_cast<size_t>(params.titleCount)};
}

std::span<const AuthoringItem> ItemsOf(const AuthoringTitle& title) {
    return {title.items, static_cast<size_t>(title.itemCount)};
}

HRESULT CheckCounts(const AuthoringParams& params) {
    if (params.titleCount < 1 || !params.titles)
        return E_INVALIDARG;
    if (params.titleCount > AUTHOR_MAX_COUNT)
        return E_LIST_TOO_LONG;
    for (const AuthoringTitle& title : TitlesOf(params)) {
        if (title.itemCount > AUTHOR_MAX_COUNT)
            return E_ITEM_OUT_OF_RANGE;
        if (title.itemCount < 1 || !title.items)
            return E_INVALIDARG;
    }
    return S_OK;
}

/// `index` runs over the items of all titles.
std::string CaptionOf(const AuthoringItem& item, int32_t index) {
    const std::string name(FieldText(item.name));
    return name.empty() ? Format("%d. Track_%04d", index + 1, index)
                        : Format("%d. %s", index + 1, name.c_str());
}

/// Appends each file to `names` before writing it, so that a partial one is listed too.
HRESULT WriteMenuPictures(AuthoringParams& params, const char* workFolder, std::vector<std::string>& names) {
    if (!params.hasPageNumberStyle)
        params.menu.pageNumberStyle = nullptr;
    CXMenuBitmap menu;
    RETURN_IF_FAILED(menu.SetMenuSettings(&params.menu));
    int32_t count = 0;
    for (const AuthoringTitle& title : TitlesOf(params)) {
        for (const AuthoringItem& item : ItemsOf(title))
            RETURN_IF_FAILED(menu.AddEntry(CaptionOf(item, count++).c_str()));
    }

    const bool plain = params.pictureMode == PICTUREMODE_BACKGROUND;
    for (int32_t index = 0; index < (plain ? 1 : count); ++index) {
        std::string path;
        RETURN_IF_FAILED(PathInFolder(workFolder, Format("~adt%04d.bmp", index), path));
        names.push_back(path);
        RETURN_IF_FAILED(plain ? menu.WriteBackgroundPage(path.c_str(), params.backgroundColor)
                               : menu.WriteEntryPage(index, path.c_str()));
    }
    return S_OK;
}

/// Takes the title's own pages off the front of `pages`.
HRESULT AddPhotos(CPhotoSet& photos, const AuthoringParams& params, const AuthoringTitle& title,
                  std::span<const std::string>& pages) {
    for (const AuthoringItem& item : ItemsOf(title)) {
        CPhoto photo{
            .value1 = item.pictureValue, .value2 = params.pictureValueB, .value3 = params.pictureValueA};
        if (params.pictureMode == PICTUREMODE_FILES) {
            photo.path = FieldText(item.picturePath);
            photo.countA = title.countA;
            photo.countB = title.countB;
        } else if (!pages.empty()) {
            photo.path = pages.front();
            pages = pages.subspan(params.pictureMode == PICTUREMODE_MENU_PAGES ? 1 : 0);
        } else {
            break;
        }
        RETURN_IF_FAILED(photos.AddPhoto(std::move(photo)));
    }
    return S_OK;
}

/// The host's object, or else the name, goes to the title's menu if it has one.
HRESULT LabelTitle(DiscLayerTitle& target, const AuthoringTitle& title) {
    const std::string name(FieldText(title.name));
    IDiscLayerMenu* menu = nullptr;
    RETURN_IF_FAILED(target.GetMenu(&menu, 0, 0));
    if (!menu) {
        auto* sourced = Borrow<IDiscLayerTitle2>(&target);
        return sourced && title.hostObject ? sourced->SetSource(title.hostObject)
                                           : target.SetName(name.c_str(), 0, 0);
    }
    RETURN_IF_FAILED(menu->SetOption2(0));
    if (!title.hostObject)
        return menu->SetName(name.c_str());
    IDiscLayerTitleSource* source = nullptr;
    RETURN_IF_FAILED(Borrow(menu, source));
    return source->SetSource(title.hostObject, 0, 0, 0, 0);
}

HRESULT AddTitle(VideoProject& project, const AuthoringParams& params, const AuthoringTitle& title,
                 std::span<const std::string>& pages) {
    DiscLayerTitle* target = nullptr;
    RETURN_IF_FAILED(project.layers->AddTitle(&target, 0));
    const Ref<CPhotoSet>& photos = project.photoSets.emplace_back(MakeRef<CPhotoSet>());
    RETURN_IF_FAILED(AddPhotos(*photos, params, title, pages));
    RETURN_IF_FAILED(target->SetPhotoSet(photos.Get(), 0, 0, 0));
    RETURN_IF_FAILED(LabelTitle(*target, title));
    RETURN_IF_FAILED(target->SetLanguage(kLanguageEnglish));
    return target->SetVideoStandard(params.videoStandard);
}

} // namespace

HRESULT COVXBurnCom::CreateTrackPictures(AuthoringParams& params, VideoProject& project,
                                         const char* workFolder) {
    const ScopeExit takeResult([&project] { project.layers->GetResult(&project.result); });
    RETURN_IF_FAILED(CheckCounts(params));

    const size_t ofEarlierJobs = m_pictureNames.size();
    if (params.pictureMode == PICTUREMODE_MENU_PAGES || params.pictureMode == PICTUREMODE_BACKGROUND)
        RETURN_IF_FAILED(WriteMenuPictures(params, workFolder, m_pictureNames));
    auto pages = std::span<const std::string>(m_pictureNames).subspan(ofEarlierJobs);
    for (const AuthoringTitle& title : TitlesOf(params))
        RETURN_IF_FAILED(AddTitle(project, params, title, pages));

    if (params.discKind == AUTHOR_KIND_DVD)
        return S_OK;
    IDiscLayerDisc* disc = nullptr;
    RETURN_IF_FAILED(project.layers->GetDisc(&disc, 0));
    return Record(disc->SetDiscRecord(&project.discRecord, 0, 0, 1, 0));
}

} // namespace tessaly
