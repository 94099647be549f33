#pragma once

#include "model/discs/disc_manager_base.h"
#include "runtime/com/co_class.h"

namespace tessaly {

/// The smaller of the two classes through which a host reads and copies a source.
class COVXAudioCDManager : public CoClass<IQVAudioCDManager, IQVAudioCDManager2, IQVAccess_CDText3,
                                          IQVDiscManager3, IQVDiscManager4, IQVDiscManager6> {
public:
    HRESULT OpenDisc(IQVDeviceBase* agent, uint32_t options) override { return Open(agent, options, 0); }
    HRESULT GetTrackCount() override;
    HRESULT CreateTrackSource(int32_t index, IQVDataSource** source, uint32_t* bytesPerRead) override;
    HRESULT CopyDisc(IQVDeviceBase* target, const uint8_t* selection, int32_t selectionCount,
                     IKCDRProgress* progress, const char* workingFolder, uint32_t burnFlags,
                     uint32_t option) override;
    HRESULT CopyTracksToFiles(const char* pattern, const uint8_t* selection, int32_t selectionCount,
                              IKCDRProgress* progress, const char* workingFolder, uint32_t audioOptions,
                              uint32_t dataOptions) override;

    HRESULT GetTrackInfo(int32_t index, IQVTrackInfo** record) override;
    HRESULT ReservedMethod() override;

    HRESULT GetCDTextItem(int32_t track, int32_t block, uint32_t packType, char* buffer,
                          int32_t* size) override;
    HRESULT GetCDTextItemW(int32_t track, int32_t block, uint32_t packType, wchar_t* buffer,
                           int32_t* size) override;
    HRESULT GetCDTextItemInfo(int32_t track, int32_t block, uint32_t packType,
                              uint32_t* characterCode) override;

    HRESULT OpenDisc(IQVDeviceBase* agent, uint32_t options, uint32_t parseFlags) override;
    HRESULT OpenImageFile(const char* path, uint32_t options, uint32_t parseFlags) override;
    HRESULT WriteDiscImage(const char* path, const uint8_t* selection, int32_t selectionCount,
                           IKCDRProgress* progress, const char* workingFolder, uint32_t burnFlags,
                           uint32_t imageOptions) override;
    HRESULT TestReadSpeed(IQVDeviceBase* agent, IQVDataSource* source, IKCDRProgress* progress,
                          int32_t progressBase, double progressRange, uint32_t* rate,
                          uint32_t* speed) override;

    HRESULT EstimateCopySize(IQVDeviceBase* target, uint32_t* capacity, uint32_t* neededBlocks,
                             uint32_t copyFlags) override;
    HRESULT CreateRangeSource(IQVDataSource** source, uint32_t* bytesPerRead, int32_t firstBlock,
                              int32_t lastBlock) override;

protected:
    HRESULT Open(IQVDeviceBase* agent, uint32_t options, uint32_t parseFlags);

    /// Runs the body of a method that needs an open source.
    template <class Body>
    HRESULT WithSource(Body&& body) {
        return Record(m_manager ? Guard(body) : E_INVALID_STATE);
    }

    std::unique_ptr<CXDiscManagerBase> m_manager;

private:
    virtual HRESULT PrepareTarget(IQVDeviceBase* /*target*/, uint32_t /*burnFlags*/) { return S_OK; }

    template <class Manager, class... Arguments>
    HRESULT OpenWith(Arguments... arguments);
};

/// Adds the parse flags, the source's kind, copies to several drives, and insisting on CD-Text.
class COVXDiscManager final : public COVXAudioCDManager {
public:
    using COVXAudioCDManager::OpenDisc;
    HRESULT OpenDisc(IQVDeviceBase* agent, uint32_t options, uint32_t parseFlags) override {
        return Open(agent, options, parseFlags);
    }

private:
    struct Details final : Facet<IQVDiscManager5, COVXDiscManager> {
        using Facet::Facet;
        HRESULT EstimateCopySizeEx(uint32_t copyFlags, IQVDeviceBase* target, const char* workingFolder,
                                   uint32_t* capacity, uint32_t* neededBlocks, void** workData) override;
        HRESULT GetSourceKind(uint32_t* kind) override;
    };

    struct Duplicator final : Facet<IQVDiscDup, COVXDiscManager> {
        using Facet::Facet;
        HRESULT CopyToDiscs(int32_t count, IQVDeviceBase** targets, const uint8_t* selection,
                            int32_t selectionCount, IKCDRProgress* progress, const char* workingFolder,
                            uint32_t* results, uint32_t burnFlags, uint32_t option) override;
    };

    void* FindInterface(REFIID iid) override;
    HRESULT PrepareTarget(IQVDeviceBase* target, uint32_t burnFlags) override;

    Details m_details{*this};
    Duplicator m_duplicator{*this};
};

} // namespace tessaly
