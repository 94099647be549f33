/*
 * Turns a job's tracks into a DVD-Audio folder and, on request, that folder into an image and the
 * image into a disc. The three public jobs check their pointers and then share
 * `AuthorDVDAudioFolder`, which feeds the tracks to an authoring engine in groups and has it build
 * the folder. Each later stage reads what the one before it wrote, so a failure ends the job at
 * once.
 */
#include "coclasses/burn_com.h"

#include "coclasses/authoring/work_files.h"
#include "runtime/component_loader.h"
#include "runtime/files.h"
#include "runtime/progress_bridge.h"
#include "tessaly/components/dvd_audio.h"
#include "tessaly/components/dvd_engine.h"

namespace tessaly {
namespace {

constexpr uint32_t kItemsPerGroup = 99;

/// Stays null for a source that cannot be cloned.
HRESULT CloneSource(IQVDataSource& source, IQVDataSource*& clone) {
    // A source without the cloning interface and one that answers E_NOTIMPL both count as success
    // with no clone. Other failures are passed on and end the job.
    auto* cloner = Borrow<IQVDataSource2>(&source);
    const HRESULT result = cloner ? cloner->Clone(&clone) : S_OK;
    return result == E_NOTIMPL ? S_OK : result;
}

HRESULT AddAudioItem(IDvdAudioAuthor& engine, IQVTrackMgr& job, uint32_t index) {
    IQVTrack* track = nullptr;
    DvdAudioItemRecord record;
    // Both pointers are dereferenced in the steps that follow, so a missing track or source has to
    // end the item here.
    RETURN_IF_FAILED(Required(job.GetTrack(static_cast<int32_t>(index), &track), track));
    RETURN_IF_FAILED(Required(track->GetDataSource(&record.content), record.content));
    RETURN_IF_FAILED(CloneSource(*record.content, record.secondContent));
    if (record.secondContent)
        record.secondContentKind = DVDAUDIO_SECOND_CONTENT;

    // Plain references, not holds: it is the engine that will release them.
    ComPtr<IQVDataSource> references[] = {record.content, record.secondContent};
    uint32_t first = 0;
    uint32_t second = 0;
    uintptr_t item = 0;
    // If the engine refuses the item, the early return lets the array release its references. Only
    // after success does Detach give them up without a release, which leaves them to the engine.
    RETURN_IF_FAILED(engine.AddItem(&record, &first, &second, &item));
    for (ComPtr<IQVDataSource>& reference : references)
        reference.Detach();
    return S_OK;
}

HRESULT AddAudioGroup(IDvdAudioAuthor& engine, IQVTrackMgr& job, uint32_t first, uint32_t count) {
    uintptr_t group = 0;
    // Items are added only between BeginGroup and EndGroup. A failed item returns without
    // EndGroup, and the caller then drops the whole engine.
    RETURN_IF_FAILED(engine.BeginGroup(&group));
    for (uint32_t index = first; index < first + count; ++index)
        RETURN_IF_FAILED(AddAudioItem(engine, job, index));
    return engine.EndGroup();
}

} // namespace

HRESULT COVXBurnCom::AuthorDVDAudioFolder(IQVTrackMgr& job, std::string folder, IKdvdProgress* progress) {
    AppendBackslash(folder);
    RETURN_IF_FAILED(CreateDvdFolders(folder));
    ComPtr<IDvdAudioAuthor> engine;
    uint32_t count = 0;
    RETURN_IF_FAILED(CreateComponent(CLSID_DvdAudioAuthor, engine));
    RETURN_IF_FAILED(job.GetTrackCount(&count));
    // The folders exist by now, so a job without tracks fails but leaves them behind.
    if (count == 0)
        return Fail(E_INVALIDARG);
    // The last group takes the remainder: 250 tracks start groups at 0, 99 and 198, with 99, 99
    // and 52 items.
    for (uint32_t first = 0; first < count; first += kItemsPerGroup)
        RETURN_IF_FAILED(AddAudioGroup(*engine.Get(), job, first, std::min(count - first, kItemsPerGroup)));

    // The engine reports to the host directly; the bridge only keeps the callback alive.
    const Ref<CXProg> bridge = MakeRef<CXProg>();
    // The bridge is a local of this function, so it lasts until Build has returned.
    RETURN_IF_FAILED(bridge->SetCallbacks(nullptr, progress));
    return Record(engine->Build(folder.c_str(), folder.c_str(), progress));
}

HRESULT COVXBurnCom::BurnDVDAudio(IQVTrackMgr* job, IQVDeviceBase* agent, const char* text,
                                  const char* workFolder, uint32_t burnFlags, uint32_t /*value*/,
                                  IKdvdProgress* progress) {
    // The text is not checked, since mastering takes a null one as an empty label.
    if (!job || !agent || !workFolder || !progress)
        return Fail(E_INVALIDARG);
    return Guard([&] {
        // Lives until the burn has returned, because the content folder and the image path both
        // come from it.
        WorkFiles work(workFolder);
        RETURN_IF_FAILED(work.NameImage(AUTHOR_KIND_DVD));
        RETURN_IF_FAILED(work.CreateContentFolder());
        RETURN_IF_FAILED(AuthorDVDAudioFolder(*job, work.ContentFolder(), progress));
        RETURN_IF_FAILED(MasterFolderToImage(work.ContentFolder(), work.Image(), text, progress, true,
                                             MASTERCONTENT_AUDIO));
        return BurnImageThroughDevice(*agent, work.Image(), AUTHOR_KIND_DVD, burnFlags, progress);
    });
}

HRESULT COVXBurnCom::CreateDVDAudioImage(IQVTrackMgr* job, const char* imagePath, const char* text,
                                         const char* workFolder, uint32_t /*burnFlags*/, uint32_t /*value*/,
                                         IKdvdProgress* progress) {
    if (!job || !imagePath || !workFolder || !progress)
        return Fail(E_INVALIDARG);
    return Guard([&] {
        WorkFiles work(workFolder);
        RETURN_IF_FAILED(work.CreateContentFolder());
        RETURN_IF_FAILED(AuthorDVDAudioFolder(*job, work.ContentFolder(), progress));
        // The image goes to the caller's own path, so no work image is named, and it is not
        // flagged as meant for burning.
        return MasterFolderToImage(work.ContentFolder(), imagePath, text, progress, false,
                                   MASTERCONTENT_AUDIO);
    });
}

HRESULT COVXBurnCom::AuthorDVDAudio(IQVTrackMgr* job, const char* folder, const void* /*unused*/,
                                    uint32_t /*burnFlags*/, uint32_t /*value*/, IKdvdProgress* progress) {
    if (!job || !folder || !progress)
        return Fail(E_INVALIDARG);
    return Guard([&] { return AuthorDVDAudioFolder(*job, folder, progress); });
}

} // namespace tessaly
