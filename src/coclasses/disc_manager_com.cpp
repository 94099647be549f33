#include "coclasses/disc_manager_com.h"

#include "model/discs/disc_manager.h"
#include "model/images/image_file_manager.h"

namespace tessaly {
namespace {

/// Hands a new source to the host, whose own `Release` it then waits for whoever else holds it meanwhile.
template <class Create>
HRESULT LendSource(IQVDataSource** result, Create create) {
    SetOptional(result, nullptr);
    Ref<IQVDataSource> source;
    RETURN_IF_FAILED(result ? create(source) : E_INVALIDARG);
    Lifetime::Of(source.Get())->Lend();
    *result = source.Detach();
    return S_OK;
}

} // namespace

template <class Manager, class... Arguments>
HRESULT COVXAudioCDManager::OpenWith(Arguments... arguments) {
    if (m_manager)
        return Fail(E_INVALID_STATE);
    return Record(Guard([&] {
        auto created = std::make_unique<Manager>();
        Manager& manager = *created;
        m_manager = std::move(created);
        return manager.ParseDiscContent(arguments...);
    }));
}

HRESULT COVXAudioCDManager::Open(IQVDeviceBase* agent, uint32_t options, uint32_t parseFlags) {
    return OpenWith<CXDiscManager>(agent, parseFlags, options);
}

HRESULT COVXAudioCDManager::OpenDisc(IQVDeviceBase* agent, uint32_t options, uint32_t /*parseFlags*/) {
    return Open(agent, options, 0);
}

HRESULT COVXAudioCDManager::OpenImageFile(const char* path, uint32_t /*options*/, uint32_t /*parseFlags*/) {
    return OpenWith<CXDiscImageFileManager>(path);
}

HRESULT COVXAudioCDManager::GetTrackCount() {
    return WithSource([&] { return m_manager->GetTrackCount(); });
}

HRESULT COVXAudioCDManager::GetTrackInfo(int32_t index, IQVTrackInfo** record) {
    return WithSource([&] { return m_manager->GetTrackInfo(index, record); });
}

HRESULT COVXAudioCDManager::ReservedMethod() {
    return WithSource([] { return E_NOTIMPL; });
}

HRESULT COVXAudioCDManager::CreateTrackSource(int32_t index, IQVDataSource** source, uint32_t* bytesPerRead) {
    return WithSource([&] {
        return LendSource(
            source, [&](auto& made) { return m_manager->CreateTrackSource(index, made, bytesPerRead); });
    });
}

HRESULT COVXAudioCDManager::CreateRangeSource(IQVDataSource** source, uint32_t* bytesPerRead,
                                              int32_t firstBlock, int32_t lastBlock) {
    return WithSource([&] {
        return LendSource(source, [&](auto& made) {
            return m_manager->CreateRangeSource(made, bytesPerRead, firstBlock, lastBlock);
        });
    });
}

HRESULT COVXAudioCDManager::GetCDTextItem(int32_t track, int32_t block, uint32_t packType, char* buffer,
                                          int32_t* size) {
    return WithSource([&] { return m_manager->GetCDTextItem(track, block, packType, buffer, size); });
}

HRESULT COVXAudioCDManager::GetCDTextItemW(int32_t track, int32_t block, uint32_t packType, wchar_t* buffer,
                                           int32_t* size) {
    return WithSource([&] { return m_manager->GetCDTextItemW(track, block, packType, buffer, size); });
}

HRESULT COVXAudioCDManager::GetCDTextItemInfo(int32_t track, int32_t block, uint32_t packType,
                                              uint32_t* characterCode) {
    return WithSource([&] { return m_manager->GetCDTextItemInfo(track, block, packType, characterCode); });
}

HRESULT COVXAudioCDManager::TestReadSpeed(IQVDeviceBase* agent, IQVDataSource* source,
                                          IKCDRProgress* progress, int32_t progressBase, double progressRange,
                                          uint32_t* rate, uint32_t* speed) {
    return WithSource([&] {
        return m_manager->TestReadSpeed(source, agent, progress, progressBase, progressRange, rate, speed);
    });
}

HRESULT COVXAudioCDManager::EstimateCopySize(IQVDeviceBase* target, uint32_t* capacity,
                                             uint32_t* neededBlocks, uint32_t copyFlags) {
    return WithSource([&] {
        return m_manager->EstimateCopySize(copyFlags, target, nullptr, capacity, neededBlocks, nullptr);
    });
}

HRESULT COVXAudioCDManager::CopyDisc(IQVDeviceBase* target, const uint8_t* selection, int32_t selectionCount,
                                     IKCDRProgress* progress, const char* workingFolder, uint32_t burnFlags,
                                     uint32_t option) {
    const CopyJob job{selection, selectionCount, progress, workingFolder, burnFlags, option};
    return WithSource([&] {
        RETURN_IF_FAILED(PrepareTarget(target, burnFlags));
        return m_manager->CopyToDisc(target, job);
    });
}

HRESULT COVXAudioCDManager::CopyTracksToFiles(const char* pattern, const uint8_t* selection,
                                              int32_t selectionCount, IKCDRProgress* progress,
                                              const char* workingFolder, uint32_t audioOptions,
                                              uint32_t dataOptions) {
    const CopyJob job{selection, selectionCount, progress, workingFolder, audioOptions, dataOptions};
    return WithSource([&] { return m_manager->CopyTracksToFiles(pattern, job); });
}

HRESULT COVXAudioCDManager::WriteDiscImage(const char* path, const uint8_t* selection, int32_t selectionCount,
                                           IKCDRProgress* progress, const char* workingFolder,
                                           uint32_t burnFlags, uint32_t imageOptions) {
    const CopyJob job{selection, selectionCount, progress, workingFolder, burnFlags, imageOptions};
    return WithSource([&] { return m_manager->WriteDiscImage(path, job); });
}

void* COVXDiscManager::FindInterface(REFIID iid) {
    void* found = COVXAudioCDManager::FindInterface(iid);
    return found ? found : FindAmong(iid, m_details.Part(), m_duplicator.Part());
}

HRESULT COVXDiscManager::PrepareTarget(IQVDeviceBase* target, uint32_t burnFlags) {
    if (!target || !(burnFlags & BURNPARAM_END_WHENFAILTOWRITECDTEXT))
        return S_OK;
    IQVDeviceAction* action = nullptr;
    RETURN_IF_FAILED(Borrow(target, action));
    action->SetActionValue(action->GetActionValue() | BURNOPTION_FAIL_ON_CDTEXT);
    return S_OK;
}

HRESULT COVXDiscManager::Details::EstimateCopySizeEx(uint32_t copyFlags, IQVDeviceBase* target,
                                                     const char* workingFolder, uint32_t* capacity,
                                                     uint32_t* neededBlocks, void** workData) {
    return m_owner.WithSource([&] {
        return m_owner.m_manager->EstimateCopySize(copyFlags, target, workingFolder, capacity, neededBlocks,
                                                   workData);
    });
}

HRESULT COVXDiscManager::Details::GetSourceKind(uint32_t* kind) {
    return m_owner.WithSource([&] {
        SetOptional(kind, m_owner.m_manager->GetSourceKind());
        return S_OK;
    });
}

HRESULT COVXDiscManager::Duplicator::CopyToDiscs(int32_t count, IQVDeviceBase** targets,
                                                 const uint8_t* selection, int32_t selectionCount,
                                                 IKCDRProgress* progress, const char* workingFolder,
                                                 uint32_t* results, uint32_t burnFlags, uint32_t option) {
    const CopyJob job{selection, selectionCount, progress, workingFolder, burnFlags, option};
    return m_owner.WithSource([&] {
        return count != 0 && targets ? m_owner.m_manager->CopyToDiscs(count, targets, job, results)
                                     : E_INVALIDARG;
    });
}

} // namespace tessaly
