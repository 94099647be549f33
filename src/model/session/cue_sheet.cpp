#include "model/session/cue_sheet.h"

#include "cdformat/sub_channel.h"
#include "model/session/track.h"

#include <bit>

namespace tessaly {
namespace {

constexpr uint8_t kFormKindMask = 0xF0;
constexpr size_t kMcnFirstEntryDigits = 7;
constexpr size_t kIsrcEntryCharacters = 6;

uint8_t CtlAdr(uint8_t control, uint8_t adr) {
    return static_cast<uint8_t>(control << 4 | adr);
}

CueSheetEntry PositionEntry(uint8_t control, uint32_t track, uint8_t index, unsigned dataForm, uint32_t lba) {
    const Msf time = LbaToMsf(static_cast<int32_t>(lba));
    return {CtlAdr(control, kAdrPosition),
            static_cast<uint8_t>(track),
            index,
            static_cast<uint8_t>(dataForm),
            0,
            time.minute,
            time.second,
            time.frame};
}

/// `head`, then characters, then zeros.
CueSheetEntry TextEntry(std::initializer_list<uint8_t> head, std::string_view text) {
    std::array<uint8_t, sizeof(CueSheetEntry)> bytes{};
    StoreBytes(bytes, 0, head);
    StoreBytes(bytes, head.size(), AsBytes(text));
    return std::bit_cast<CueSheetEntry>(bytes);
}

uint8_t UserDataForm(uint32_t blockType) {
    constexpr uint8_t kForms[] = {kFormAudio, kFormAudio, kFormMode1, kFormMode2, kFormXa,
                                  kFormXa,    kFormXa,    kFormMode1, kFormMode2};
    return blockType < std::size(kForms) ? kForms[blockType] : kFormAudio;
}

std::optional<uint8_t> MainDataForm(uint32_t blockType, uint32_t variant) {
    const uint8_t form = UserDataForm(blockType);
    switch (variant) {
    case kCueUserData:
        return form;
    case kCueMode2Only:
        return form == kFormXa || form == kFormMode2 ? std::optional(form) : std::nullopt;
    case kCueMode1Only:
        return form == kFormMode1 ? std::optional(form) : std::nullopt;
    default:
        if (form == kFormAudio)
            return form;
        return static_cast<uint8_t>((blockType == BLOCKTYPE_MODE2_RAW ? kFormXa : form) | kFormWholeSector);
    }
}

/// The form of a lead-in or lead-out that the drive generates next to a track of this type.
uint8_t GetDataForm(uint32_t blockType, uint32_t variant) {
    switch (blockType) {
    case BLOCKTYPE_AUDIO:
        return kFormGeneratedAudio;
    case BLOCKTYPE_MODE0:
    case BLOCKTYPE_MODE1:
    case BLOCKTYPE_MODE1_RAW:
        return kFormMode1 | kFormGeneratedData;
    case BLOCKTYPE_MODE2:
        return kFormMode2 | kFormGeneratedData;
    case BLOCKTYPE_MODE2_FORM1:
    case BLOCKTYPE_MODE2_FORM2:
    case BLOCKTYPE_MODE2_MIXED:
    case BLOCKTYPE_MODE2_RAW:
        return (variant == kCueMode2LeadIn ? kFormMode2 : kFormXa) | kFormGeneratedData;
    default:
        return kFormAudio;
    }
}

uint8_t GetSubChannelDataForm(uint32_t subChannelType) {
    if (subChannelType == SUBCHANNEL_PACKED)
        return kFormPackedSubChannel;
    return subChannelType == SUBCHANNEL_RAW ? kFormRawSubChannel : 0;
}

unsigned GeneratedForm(uint8_t form) {
    return form | ((form & kFormKindMask) != 0 ? kFormGeneratedData : kFormGeneratedAudio);
}

unsigned GeneratedPregapForm(CXTrack& track) {
    const bool isData = track.GetBlockType() != BLOCKTYPE_AUDIO;
    return GeneratedForm(UserDataForm(track.GetBlockType())) | (isData ? kFormGeneratedData : 0u);
}

uint8_t DataControl(CXTrack& track) {
    return track.GetBlockType() != BLOCKTYPE_AUDIO ? CONTROL_DATA : 0;
}

void AddLeadIn(const CueSession& session, uint32_t variant, bool cdText, CueSheet& sheet) {
    CXTrack& first = *session.tracks.front();
    if (!session.mcn.empty()) {
        const uint8_t ctlAdr = CtlAdr(DataControl(first), kAdrMcn);
        sheet.push_back(TextEntry({ctlAdr}, session.mcn.substr(0, kMcnFirstEntryDigits)));
        sheet.push_back(TextEntry({ctlAdr}, session.mcn.substr(kMcnFirstEntryDigits)));
    }
    const uint8_t control =
        cdText && variant != kCuePlainTextLeadIn ? CONTROL_COPY_PERMITTED : DataControl(first);
    const uint8_t form =
        cdText ? kFormRawSubChannel | kFormGeneratedAudio : GetDataForm(first.GetBlockType(), variant);
    sheet.push_back(PositionEntry(control, 0, 0, form, static_cast<uint32_t>(-kPregapFrames)));
}

struct TrackCoding {
    uint8_t control;
    unsigned form;
};

std::optional<TrackCoding> CodingOf(CXTrack& track, uint32_t variant) {
    const std::optional<uint8_t> mainForm = MainDataForm(track.GetBlockType(), variant);
    if (!mainForm)
        return std::nullopt;
    const bool isAudio = track.GetBlockType() == BLOCKTYPE_AUDIO;
    return TrackCoding{isAudio ? track.GetControlNibble() : CONTROL_DATA,
                       static_cast<unsigned>(*mainForm | GetSubChannelDataForm(track.GetSubChannelType()))};
}

/// The first entry of a pregap, or two where its first part is coded as the track before.
void AddPregap(CXTrack* earlier, CXTrack& track, uint8_t number, uint32_t pregap, TrackCoding own,
               std::optional<TrackCoding> earlierCoding, CueSheet& sheet) {
    const uint32_t start = track.GetStartAddress() - pregap;
    const uint32_t earlierPart = earlier && earlierCoding ? PregapOfEarlierKind(*earlier, track, pregap) : 0;
    if (earlierPart > 0)
        sheet.push_back(PositionEntry(earlierCoding->control, number, 0, earlierCoding->form, start));
    sheet.push_back(PositionEntry(own.control, number, 0, own.form, start + earlierPart));
}

HRESULT AddTrack(CXTrack* earlier, CXTrack& track, uint8_t number, uint32_t variant, uint32_t cueForm,
                 CueSheet& sheet) {
    const std::optional<TrackCoding> coding = CodingOf(track, variant);
    if (!coding)
        return Fail(E_FAIL);
    const bool isAudio = track.GetBlockType() == BLOCKTYPE_AUDIO;
    if (isAudio && track.IsISRCValid()) {
        const uint8_t ctlAdr = CtlAdr(variant == kCuePlainIsrc ? 0 : coding->control, kAdrIsrc);
        sheet.push_back(TextEntry({ctlAdr, number}, track.Isrc().substr(0, kIsrcEntryCharacters)));
        sheet.push_back(TextEntry({ctlAdr, number}, track.Isrc().substr(kIsrcEntryCharacters)));
    }
    uint32_t pregap = track.PregapBlocks();
    if (pregap == 0 && (cueForm & kCueFormIndexZero) != 0)
        pregap = kPregapFrames;
    if (pregap > 0)
        AddPregap(earlier, track, number, pregap, *coding,
                  earlier ? CodingOf(*earlier, variant) : std::nullopt, sheet);
    sheet.push_back(PositionEntry(coding->control, number, 1, coding->form, track.GetStartAddress()));
    return S_OK;
}

} // namespace

CueSheet BuildCueSheet(const CueSession& session, bool hostPregapData) {
    const auto pregapCoding = [&](CXTrack& track) {
        const uint8_t form = UserDataForm(track.GetBlockType());
        return TrackCoding{track.GetControlNibble(), hostPregapData ? form : GeneratedPregapForm(track)};
    };
    CueSheet sheet;
    uint8_t number = 0;
    CXTrack* earlier = nullptr;
    for (const Ref<CXTrack>& track : session.tracks) {
        ++number;
        if (const uint32_t pregap = track->PregapBlocks(); pregap > 0)
            AddPregap(earlier, *track, number, pregap, pregapCoding(*track),
                      earlier ? std::optional(pregapCoding(*earlier)) : std::nullopt, sheet);
        sheet.push_back(PositionEntry(track->GetControlNibble(), number, 1,
                                      UserDataForm(track->GetBlockType()), track->GetStartAddress()));
        earlier = track.Get();
    }
    const uint8_t control = session.tracks.front()->GetControlNibble();
    const unsigned form = GeneratedForm(sheet.front().dataForm);
    sheet.insert(sheet.begin(), PositionEntry(control, 0, 0, form, session.startLba));
    sheet.push_back(PositionEntry(control, kLeadOutTrack, 1, form, session.leadOutLba));
    return sheet;
}

HRESULT BuildCueSheetEx(const CueSession& session, uint32_t variant, bool cdText, uint32_t cueForm,
                        CueSheet& sheet) {
    sheet.clear();
    AddLeadIn(session, variant, cdText, sheet);
    uint32_t number = session.firstTrackNumber;
    CXTrack* earlier = nullptr;
    for (const Ref<CXTrack>& track : session.tracks) {
        RETURN_IF_FAILED(AddTrack(earlier, *track, static_cast<uint8_t>(number++), variant, cueForm, sheet));
        earlier = track.Get();
    }
    CXTrack& last = *session.tracks.back();
    const uint8_t form = GetDataForm(last.GetBlockType(), variant);
    sheet.push_back(PositionEntry(DataControl(last), kLeadOutTrack, 1, form, session.leadOutLba));
    return S_OK;
}

} // namespace tessaly
