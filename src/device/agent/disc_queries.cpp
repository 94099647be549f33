#include "device/agent/device_agent.h"

namespace tessaly {
namespace {

constexpr size_t kSplitAddressAt = 8;

uint8_t SplitStructure(uint32_t selector) {
    return selector & 1 ? kStructureShiftedMiddleArea : kStructureLayerBoundary;
}

struct NextWrite {
    uint32_t address = 0;
    uint32_t track = 1;
};

NextWrite FindNextWrite(DriveReader& reader) {
    if (const auto invisible = reader.ReadTrack(kInvisibleTrack))
        return {static_cast<uint32_t>(invisible->nextWritable), invisible->track};
    if (const auto disc = reader.ReadDiscInformation())
        return {.track = disc->lastTrack};
    return {.track = LastTocNumber(reader.ReadToc(kTocFormatTracks, false, 1)) + 1u};
}

} // namespace

HRESULT CXQVDeviceAgent::_pri_GetDiscInfo(DiscSurvey& survey) {
    return Guard([&] {
        RETURN_IF_FAILED(SurveyDisc(m_reader, *m_device.Get(), survey));
        if (survey.present)
            _pri_Collect_SpeedList();
        return S_OK;
    });
}

HRESULT CXQVDeviceAgent::ReadDiscWord(uint32_t& discInfo) {
    DiscSurvey survey;
    const HRESULT result = _pri_GetDiscInfo(survey);
    discInfo = survey.words.info;
    return result;
}

HRESULT CXQVDeviceAgent::GetDiscInfo(uint32_t* discInfo, uint32_t* freeBlocks, uint32_t* totalBlocks,
                                     uint32_t* usedBlocks, uint32_t* blockSize, uint8_t* discId,
                                     uint8_t* barCode) {
    return GetDiscInfoEx(discInfo, nullptr, nullptr, freeBlocks, totalBlocks, usedBlocks, blockSize, discId,
                         barCode);
}

HRESULT CXQVDeviceAgent::GetDiscInfoEx(uint32_t* discInfo, uint32_t* discExInfo, uint32_t* mediaClass,
                                       uint32_t* freeBlocks, uint32_t* totalBlocks, uint32_t* usedBlocks,
                                       uint32_t* blockSize, uint8_t* discId, uint8_t* barCode) {
    DiscSurvey survey;
    const HRESULT result = _pri_GetDiscInfo(survey);
    SetOptional(mediaClass, survey.words.MediaClass());
    if (!survey.present)
        return result;
    SetOptional(discInfo, survey.words.info);
    SetOptional(discExInfo, survey.words.ex);
    SetOptional(freeBlocks, survey.blocks.free);
    SetOptional(totalBlocks, survey.blocks.total);
    SetOptional(usedBlocks, survey.blocks.used);
    SetOptional(blockSize, survey.words.info != 0 ? survey.blocks.blockSize : 0);
    if (survey.information && discId)
        std::ranges::copy(survey.information->id, discId);
    if (survey.information && barCode)
        std::ranges::copy(survey.information->barCode, barCode);
    return result;
}

HRESULT CXQVDeviceAgent::GetDiscManufacturer(char* type, uint32_t* code, char* name) {
    DiscSurvey survey;
    RETURN_IF_FAILED(_pri_GetDiscInfo(survey));
    if (type)
        CopyText({type, DISC_TEXT_SIZE}, survey.maker.dye);
    SetOptional(code, survey.maker.code);
    if (name)
        CopyText({name, DISC_TEXT_SIZE}, survey.maker.name);
    return S_OK;
}

HRESULT CXQVDeviceAgent::GetDiscLayout(uint32_t* tracks, uint32_t* sessions, uint32_t* leadOut) {
    DiscSurvey survey;
    RETURN_IF_FAILED(_pri_GetDiscInfo(survey));
    if (survey.words.info == 0 && survey.words.ex == 0)
        return S_OK;
    return Guard([&] {
        const DiscLayout layout = _pri_GetDiscLayout(m_reader, !survey.words.IsCd());
        SetOptional(tracks, layout.tracks);
        SetOptional(sessions, layout.sessions);
        SetOptional(leadOut, layout.leadOut);
        return S_OK;
    });
}

HRESULT CXQVDeviceAgent::GetDVDPhysicalFormat(uint32_t* layers, uint32_t* bookType, uint32_t* partVersion,
                                              uint32_t* startSector, uint32_t* endSector,
                                              uint32_t* layer0EndSector) {
    if (!m_device)
        return Fail(E_DEVICE_BUSY);
    // The first can describe just what is recorded; the one in the lead-in describes the whole disc.
    for (const uint8_t structure : {kStructurePhysicalFormat, kStructureLeadInFormat}) {
        const std::optional<PhysicalFormat> format = DecodePhysicalFormat(m_reader.ReadStructure(structure));
        if (!format)
            continue;
        SetOptional(layers, format->layers);
        SetOptional(bookType, format->bookType);
        SetOptional(partVersion, format->partVersion);
        SetOptional(startSector, format->startSector);
        SetOptional(endSector, format->endSector);
        SetOptional(layer0EndSector, format->layer0EndSector);
    }
    return S_OK;
}

HRESULT CXQVDeviceAgent::GetNextWriteLBA(BOOL keepLastSession, uint32_t* address, uint32_t* track) {
    const NextWrite next = FindNextWrite(m_reader);
    SetOptional(address, next.address);
    SetOptional(track, next.track);
    return Guard([&] {
        const std::string text = Format("[%s][%s] GetNextWriteLBA, next LBA(%d), next TrackNo(%d)", "DVD",
                                        keepLastSession ? "Keep last session" : "Do not keep last session",
                                        address ? next.address : 0, track ? next.track : 0);
        LogToSink("%s", text.c_str());
        _pri_LogFormat({.share = Share::LogVerbose, .lineFeed = false}, "%s", text.c_str());
        return S_OK;
    });
}

HRESULT CXQVDeviceAgent::GetLayerSplitAddress(uint32_t* address, uint32_t* fixed, uint32_t selector) {
    constexpr uint32_t kReplySize = 32;
    ShareLog.LogVerbose("GetLayerSplitAddress");
    const ByteSpan reply = m_reader._pri_ClearBuffer();
    if (!Accepted(ReadDVDStructure(0, 0, SplitStructure(selector), reply.data(), kReplySize, 0)))
        return LastFailure();
    SetOptional(address, ByteView(reply).Be32(kSplitAddressAt));
    SetOptional(fixed, ByteView(reply).Bit(4, 7));
    return S_OK;
}

HRESULT CXQVDeviceAgent::SetLayerSplitAddress(uint32_t address, uint32_t selector) {
    constexpr uint16_t kListSize = 12;
    ShareLog.LogVerbose("SetLayerSplitAddress");
    const ByteSpan list = m_reader._pri_ClearBuffer();
    StoreBe16(list, 0, kListSize - 2);
    StoreBe32(list, kSplitAddressAt, address);
    return Accepted(SendDVDStructure(SplitStructure(selector), list.data(), kListSize)) ? S_OK
                                                                                        : LastFailure();
}

} // namespace tessaly
