/*
 * Parses a cue sheet into tracks and extents, refusing it at the first entry that does not fit.
 * The parser walks the eight-byte entries from front to back: an optional catalogue number, the
 * lead-in, the tracks, the lead-out. Peek looks at the next entry and Take removes it after
 * checking its kind; both fail when the sheet runs out, so one without a lead-out is refused. An
 * extent opens at its own entry and gets its end from the address of a later one.
 */
#include "sim/recorder/cue_sheet.h"

#include "sim/recorder/layout.h"
#include "sim/recorder/sub_channel.h"
#include "sim/scsi/sense.h"

#include <cctype>

namespace tessaly::sim {
namespace {

constexpr size_t kEntrySize = 8;
constexpr uint8_t kMainFormBits = 0x3F;
constexpr uint8_t kSubChannelFormBits = 0xC0;
constexpr uint8_t kReservedSubChannelForm = 0x80;

// Code, format, bytes sent and where the content starts: 0x11 brings 2352 bytes, of which sync and
// header take the first 16.
constexpr DataForm kDataForms[] = {
    {0x00, SectorFormat::Audio, 2352, 0},    {0x01, SectorFormat::Audio, 0, 0},
    {0x10, SectorFormat::Mode1, 2048, 0},    {0x11, SectorFormat::Mode1, 2352, 16},
    {0x14, SectorFormat::Mode1, 0, 0},       {0x20, SectorFormat::XaMixed, 2336, 0},
    {0x21, SectorFormat::XaMixed, 2352, 16}, {0x24, SectorFormat::XaMixed, 0, 0},
    {0x30, SectorFormat::Mode2, 2336, 0},    {0x31, SectorFormat::Mode2, 2352, 16},
    {0x34, SectorFormat::Mode2, 0, 0},
};

// A view of eight bytes, valid as long as the sheet. Position entries hold control and ADR, track,
// index, data form and, in the last three bytes, the time; in catalogue and ISRC entries text
// takes the place of the later fields.
struct Entry {
    ByteSpan bytes;

    uint8_t Control() const { return bytes[0] >> 4; }
    uint8_t Adr() const { return bytes[0] & 0x0F; }
    uint8_t Track() const { return bytes[1]; }
    uint8_t Index() const { return bytes[2]; }
    bool HasSubChannel() const { return bytes[3] & kSubChannelFormBits; }
    std::string Text(size_t from) const { return {bytes.begin() + from, bytes.end()}; }

    DataForm Form() const {
        const auto* form = std::ranges::find(kDataForms, bytes[3] & kMainFormBits, &DataForm::code);
        CheckList(form != std::end(kDataForms) && (bytes[3] & kSubChannelFormBits) != kReservedSubChannelForm,
                  "cue sheet: unknown data form");
        return *form;
    }

    // Converting there and back catches fields out of range: 00:61:00 comes back as 01:01:00 and
    // is refused.
    int32_t Address() const {
        const cd::Msf time = {bytes[5], bytes[6], bytes[7]};
        CheckList(cd::AddressToMsf(cd::MsfToAddress(time)) == time, "cue sheet: not a time");
        return cd::MsfToAddress(time);
    }
};

// Like most drives it takes a track below 4 seconds, and a change of mode without a pregap.
class Parser {
public:
    Parser(ByteSpan sheet, const Medium& medium) : m_rest(sheet), m_medium(medium) {}

    CueSheet Parse() {
        if (Peek().Adr() == cd::kAdrMcn)
            ReadMcn();
        ReadLeadIn();
        while (Peek().Track() != cd::kLeadOutTrack)
            ReadTrack();
        ReadLeadOut();
        return m_sheet;
    }

private:
    Entry Peek() const {
        CheckList(m_rest.size() >= kEntrySize, "cue sheet: no lead-out");
        return {m_rest.first(kEntrySize)};
    }

    Entry Take(cd::Adr adr) {
        const Entry entry = Peek();
        CheckList(entry.Adr() == adr, "cue sheet: an entry with this ADR does not belong here");
        m_rest = m_rest.subspan(kEntrySize);
        return entry;
    }

    void ReadMcn() {
        m_sheet.mcn = Take(cd::kAdrMcn).Text(1);
        m_sheet.mcn += Take(cd::kAdrMcn).Text(1);
        // Two entries give seven characters each; the fourteenth is cut off before the check.
        m_sheet.mcn.resize(cd::kMcnLength);
        CheckList(std::ranges::all_of(m_sheet.mcn, [](uint8_t c) { return std::isdigit(c); }),
                  "cue sheet: the catalogue number is not 13 digits");
    }

    // Drives look at neither the control bits nor the time of this entry.
    void ReadLeadIn() {
        const Entry entry = Take(cd::kAdrPosition);
        CheckList(entry.Track() == 0 && entry.Index() == 0, "cue sheet: no lead-in");
        CheckList(entry.Form().size == 0, "cue sheet: the drive generates the lead-in");
        m_sheet.cdText = entry.HasSubChannel();
    }

    std::string ReadIsrc(uint32_t track) {
        constexpr size_t kLetters = 5;
        std::string isrc;
        // Each entry carries six characters, so the ISRC takes two; the first five may be letters
        // or digits, the other seven must be digits.
        while (isrc.size() < cd::kIsrcLength) {
            const Entry entry = Take(cd::kAdrIsrc);
            CheckList(entry.Track() == track, "cue sheet: the ISRC names another track");
            isrc += entry.Text(2);
        }
        for (size_t i = 0; i < isrc.size(); ++i) {
            const auto character = static_cast<uint8_t>(isrc[i]);
            CheckList(i < kLetters ? std::isalnum(character) : std::isdigit(character),
                      "cue sheet: not an ISRC");
            isrc[i] = static_cast<char>(std::toupper(character));
        }
        return isrc;
    }

    void CheckNumber(uint32_t number) const {
        CheckList(number >= 1 && number <= cd::kLastTrackNumber, "cue sheet: no track number");
        // The first track on a blank disc may have any number from 1 to 99; after that each must
        // follow the one before.
        if (!m_sheet.tracks.empty())
            CheckList(number == m_sheet.tracks.back().number + 1,
                      "cue sheet: tracks or indexes out of order");
        else if (!m_medium.IsBlank())
            CheckList(number == NextTrack(m_medium).number,
                      "cue sheet: the track numbers must go on from the disc's");
    }

    void ReadTrack() {
        RecordedTrack track{.number = Peek().Track()};
        CheckNumber(track.number);
        if (Peek().Adr() == cd::kAdrIsrc)
            track.isrc = ReadIsrc(track.number);

        const int32_t begin = Peek().Address();
        // Ends the last extent of the track before; for the first track there is none and nothing
        // happens.
        EndExtent(begin);
        if (NextIs(track, 0))
            BeginExtent();
        // Where the kind changes, the pregap's first part may be coded as the track before.
        if (NextIs(track, 0)) {
            // This track is not in the list yet, so the last one there is the track before, while
            // the last extent is this pregap's first part.
            CheckList(!m_sheet.tracks.empty() &&
                          m_sheet.extents.back().control == m_sheet.tracks.back().control,
                      "cue sheet: two parts of a pregap, the first not coded as the track before");
            // With index 0 at 10000 and again at 10075, then index 1 at 10225, this is 75 and the
            // whole pregap 225.
            track.pregapOfEarlierKind = Peek().Address() - begin;
            EndExtent(Peek().Address());
            BeginExtent();
        }
        CheckList(NextIs(track, 1), "cue sheet: a track without index 1");
        track.control = Peek().Control();
        track.start = Peek().Address();
        track.pregap = track.start - begin;
        if (track.pregap != 0)
            EndExtent(track.start);
        // The kind of a track is read at index 1, not from its pregap.
        track.mode = ModeOf(BeginExtent().form.format);

        // An empty list looks for index 2, one entry for index 3; positions are kept relative to
        // index 1.
        while (NextIs(track, track.indexes.size() + 2)) {
            track.indexes.push_back(Peek().Address() - track.start);
            EndExtent(Peek().Address());
            BeginExtent();
        }
        if (m_sheet.tracks.empty()) {
            CheckList(begin == NextTrack(m_medium).start - cd::kPregap && track.pregap >= cd::kPregap,
                      "cue sheet: a session starts at the end of its lead-in, with a pregap of 2 seconds");
        }
        m_sheet.tracks.push_back(track);
    }

    bool NextIs(const RecordedTrack& track, size_t index) const {
        return Peek().Track() == track.number && Peek().Index() == index;
    }

    const CueExtent& BeginExtent() {
        const Entry entry = Take(cd::kAdrPosition);
        DataForm form = entry.Form();
        const bool data = entry.Control() & kControlData;
        CheckList(data || form.format == SectorFormat::Audio, "cue sheet: a data form in an audio track");
        // In a data track the audio form means raw blocks; size and offset stay as the table has
        // them.
        if (data && form.format == SectorFormat::Audio)
            form.format = SectorFormat::Whole;
        // The end equals the begin until EndExtent sets it. The reference returned lasts only
        // until the next extent is added.
        return m_sheet.extents.emplace_back(
            CueExtent{entry.Address(), entry.Address(), form, entry.HasSubChannel(), entry.Control()});
    }

    void EndExtent(int32_t end) {
        if (m_sheet.extents.empty())
            return;
        // Equal times are refused too, so an extent cannot be ended where it began.
        CheckList(end > m_sheet.extents.back().begin, "cue sheet: the times must increase");
        m_sheet.extents.back().end = end;
    }

    void ReadLeadOut() {
        const Entry entry = Take(cd::kAdrPosition);
        CheckList(!m_sheet.tracks.empty(), "cue sheet: no track");
        CheckList(entry.Index() == 1 && m_rest.empty(),
                  "cue sheet: the lead-out is index 1 and the last entry");
        CheckList(entry.Form().size == 0 && !entry.HasSubChannel(),
                  "cue sheet: the drive generates the lead-out");
        m_sheet.leadOut = entry.Address();
        EndExtent(m_sheet.leadOut);
        CheckList(m_sheet.leadOut <= m_medium.capacity, "cue sheet: the session exceeds the disc");
    }

    ByteSpan m_rest;
    const Medium& m_medium;
    CueSheet m_sheet;
};

} // namespace

// A block the drive generates can still bring sub-channel bytes: 0 + 96, against 2352 + 96 = 2448
// for a full one.
size_t CueExtent::BlockSize() const {
    return form.size + (subChannel ? cd::kSubChannelSize : 0);
}

CueSheet ParseCueSheet(ByteSpan sheet, const Medium& medium) {
    // An empty sheet passes this test and is refused by the first Peek.
    Require(sheet.size() % kEntrySize == 0, sense::kParameterListLength, "cue sheet: not whole entries");
    return Parser(sheet, medium).Parse();
}

} // namespace tessaly::sim
