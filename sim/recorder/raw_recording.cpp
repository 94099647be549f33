/*
 * Records a session in raw mode, where the host supplies lead-in, program and lead-out together
 * with their sub-channel. Lead-in frames are collected by point until the program area begins;
 * then ReadTableOfContents turns them into the track list, against which the later blocks are
 * checked. Blocks have to arrive in address order, since m_current and m_next move forward with
 * them. Finish adds the session to the medium once the lead-out is complete.
 */
#include "sim/recorder/cd_text.h"
#include "sim/recorder/layout.h"
#include "sim/recorder/recording.h"
#include "sim/recorder/sub_channel.h"

namespace tessaly::sim {
namespace {

constexpr uint8_t kPqBlockType = 1;

/// The host sends every block from the lead-in to the lead-out; the session is what a reader finds there.
/// A real drive would record a wrong sub-channel and spoil the disc; refusing the WRITE tells which block.
class RawRecording final : public Recording {
public:
    RawRecording(const Medium& medium, size_t subChannelSize)
        : m_subChannelSize(subChannelSize), m_programStart(NextTrack(medium).start - cd::kPregap),
          m_leadOutLength(LeadOutLength(medium.sessions.size() + 1)), m_next(NextLeadIn(medium)) {}

    // Without a table of contents, or with part of the lead-out missing, no session is added, and
    // the damage mark that Record set is left alone.
    void Finish(Medium& medium) override {
        if (m_tracks.empty() || m_next < m_session.leadOut + m_leadOutLength)
            return;
        if (medium.sessions.empty())
            medium.cdTextPacks = m_text.Packs();
        AddSession(medium, m_tracks, m_session, !AllowsNextSession());
    }

private:
    void Record(Medium& medium, const Blocks& blocks) override {
        blocks.RequireAddress(m_next);
        blocks.RequireBlockSize(cd::kSectorSize + m_subChannelSize);
        blocks.RequireEndBy(medium.capacity + LeadOutLength(1));
        // A longer lead-out would run into the lead-in of the next session.
        if (!m_tracks.empty() && AllowsNextSession())
            blocks.RequireEndBy(m_session.leadOut + m_leadOutLength);
        for (int32_t at = blocks.address; at < blocks.End(); ++at) {
            // The whole lead-in has been seen by now, and the tracks must exist before the first
            // program block is followed.
            if (at == m_programStart)
                ReadTableOfContents(medium);
            // Without `keep`, program blocks are neither checked nor stored, but the lead-in is
            // still read because the session is built from it.
            if (at < m_programStart)
                RecordLeadIn(blocks.At(at).subspan(cd::kSectorSize));
            else if (blocks.keep)
                RecordProgram(medium, at, blocks.At(at));
        }
        medium.damage = kUnfinished;
        // A refused block skips this, so m_next still names the start of that WRITE.
        m_next = blocks.End();
    }

    void RecordLeadIn(ByteSpan subChannel) {
        const cd::QFrame frame = cd::DecodeQ(subChannel);
        CheckList(frame.Track() == 0, "a lead-in block whose track number is not 0");
        if (frame.Mode() == cd::kAdrPosition) {
            // A lead-in repeats its entries; the first frame of a point is kept, and later ones
            // must give the same time.
            const cd::QFrame& known = m_points.try_emplace(frame.IndexOrPoint(), frame).first->second;
            CheckList(known.Time() == frame.Time(), "the table of contents contradicts itself");
        } else if (frame.Mode() == cd::kAdrRecordable) {
            // Keyed by point, so a repeated pointer counts once when B0 is checked.
            m_sessionPointers[frame.IndexOrPoint()] = frame;
            if (frame.IndexOrPoint() == cd::kPointNextSession)
                m_nextSession = frame;
        }
        if (subChannel.size() == cd::kSubChannelSize)
            m_text.Add(subChannel);
    }

    /// Whether the lead-in has a B0 pointer, and one that is not FF:FF:FF.
    bool AllowsNextSession() const { return m_nextSession && m_nextSession->bytes[3] != 0xFF; }

    /// Orange Book: the zero byte of B0 counts the lead-in's mode 5 pointers, and the first session of a
    /// disc left open also has C0, which names the start of the disc's first lead-in.
    void CheckSessionPointers(const Medium& medium) const {
        constexpr size_t kZeroAt = 6;
        if (!m_nextSession) {
            CheckList(m_sessionPointers.empty(), "mode 5 pointers without B0");
            return;
        }
        // A lead-in with just B0 and C0 needs a 2 here.
        CheckList(m_nextSession->bytes[kZeroAt] == m_sessionPointers.size(),
                  "the B0 pointer miscounts the mode 5 pointers");
        const auto firstLeadIn = m_sessionPointers.find(cd::kPointFirstLeadIn);
        CheckList((firstLeadIn != m_sessionPointers.end()) == medium.sessions.empty(),
                  "C0 belongs to the first session's lead-in, and only there");
        CheckList(firstLeadIn == m_sessionPointers.end() ||
                      firstLeadIn->second.Time() == cd::AddressToMsf(medium.leadInStart),
                  "the C0 pointer names another first lead-in");
    }

    /// Orange Book: the B0 pointer names the start of the next program area, and the last possible
    /// start of a lead-out, which the ATIP gives.
    void CheckNextSession(const Medium& medium) const {
        CheckSessionPointers(medium);
        if (!AllowsNextSession())
            return;
        // B0 carries two times: bytes 3 to 5 name the next program area, while Time() gives the
        // last possible lead-out.
        const cd::Msf next = {cd::FromBcd(m_nextSession->bytes[3]), cd::FromBcd(m_nextSession->bytes[4]),
                              cd::FromBcd(m_nextSession->bytes[5])};
        const int32_t programArea = ProgramAreaAfter(medium.sessions.size() + 1, m_session.leadOut);
        CheckList(next == cd::AddressToMsf(programArea) &&
                      m_nextSession->Time() == cd::AddressToMsf(medium.capacity),
                  "the B0 pointer names another next program area or last lead-out");
    }

    // Points are keyed as coded in the frame, so track 12 is looked up as 0x12. A missing entry
    // refuses the WRITE.
    const cd::QFrame& Point(uint8_t point) const {
        CheckList(m_points.contains(point), "the table of contents lacks an entry");
        return m_points.at(point);
    }

    void ReadTableOfContents(const Medium& medium) {
        const cd::Msf first = Point(cd::kPointFirstTrack).Time();
        const uint32_t last = Point(cd::kPointLastTrack).Time()[0];
        // The second of the first-track entry is the disc type. Time() has decoded it from BCD, so
        // 0x20 arrives as 20 and ToBcd restores 0x20. CheckNextSession needs the lead-out that is
        // set here.
        m_session = {cd::ToBcd(first[1]), cd::MsfToAddress(Point(cd::kPointLeadOut).Time())};
        CheckList(first[0] >= 1 && first[0] <= last &&
                      (medium.tracks.empty() || first[0] == NextTrack(medium).number),
                  "the table of contents has wrong track numbers");

        std::vector<RecordedTrack> tracks;
        // The first track needs its full pregap after the program start; from then on each start
        // must lie above the one before and below the lead-out.
        int32_t earliest = m_programStart + cd::kPregap;
        for (uint32_t number = first[0]; number <= last; ++number) {
            const cd::QFrame& entry = Point(cd::ToBcd(number));
            const int32_t start = cd::MsfToAddress(entry.Time());
            CheckList(start >= earliest && start < m_session.leadOut,
                      "the table of contents is out of order");
            earliest = start + 1;
            // Mode 1 is provisional for a data track; StoreData corrects it from the sectors.
            tracks.push_back({.number = number,
                              .start = start,
                              .control = entry.Control(),
                              .mode = entry.Control() & kControlData ? DataMode::Mode1 : DataMode::Audio});
        }
        Require(m_session.leadOut <= medium.capacity, sense::kAddressOutOfRange,
                "the session exceeds the disc");
        CheckNextSession(medium);
        tracks[0].pregap = tracks[0].start - m_programStart;
        // Assigned after the last check, so a filled m_tracks means an accepted table of contents.
        m_tracks = std::move(tracks);
    }

    void RecordProgram(Medium& medium, int32_t address, ByteSpan block) {
        const ByteSpan subChannel = block.subspan(cd::kSectorSize);
        const cd::QFrame frame = cd::DecodeQ(subChannel);
        const bool position = frame.Mode() == cd::kAdrPosition;
        // Frames with a catalogue number or ISRC do not hold the block's full time, so the check
        // covers position frames alone.
        CheckList(!position || frame.Time() == cd::AddressToMsf(address),
                  "a Q frame's time is not its block's");
        if (address >= m_session.leadOut) {
            CheckList(!position || frame.Track() == cd::kLeadOutTrack, "a track's Q frame in the lead-out");
            return;
        }

        // This has to come before the sector is stored, since Follow may move m_current to the
        // track that StoreData updates.
        if (position)
            Follow(frame, address);
        else if (frame.Mode() == cd::kAdrMcn)
            medium.mcn = frame.Mcn();
        else if (frame.Mode() == cd::kAdrIsrc)
            m_tracks[m_current].isrc = frame.Isrc();

        // The block's own data bit decides, as a pregap can be coded in the kind of the track
        // before.
        if (frame.Control() & kControlData)
            StoreData(medium, address, block.first(cd::kSectorSize));
        else
            medium.StoreSector(address, SectorFormat::Audio, block.first(cd::kSectorSize));
        if (subChannel.size() == cd::kSubChannelSize)
            StoreRwSymbols(medium, address, subChannel);
    }

    void Follow(const cd::QFrame& frame, int32_t address) {
        const size_t next = m_current + 1;
        // A track begins with its pregap, where the frames already name it: with a start of 5000
        // and a first such frame at 4850, the pregap is 150. Reaching the start also moves on, so
        // a frame that still names the old track fails the check below.
        if (next < m_tracks.size() &&
            (cd::FromBcd(frame.Track()) == m_tracks[next].number || address >= m_tracks[next].start)) {
            m_current = next;
            m_tracks[next].pregap = std::max(m_tracks[next].start - address, 0);
            m_ownKindInPregap = false;
        }
        RecordedTrack& track = m_tracks[m_current];
        const uint8_t index = cd::FromBcd(frame.IndexOrPoint());
        // Index 1 is implied by the start, so an empty list waits for index 2 and stores its
        // distance from the start.
        if (address > track.start && index == track.indexes.size() + 2)
            track.indexes.push_back(address - track.start);
        // A pregap at a change of kind may begin coded as the track before; frames of other modes may
        // lie between its position frames.
        const bool data = (frame.Control() & kControlData) != 0;
        const int32_t intoPregap = address - (track.start - track.pregap);
        if (m_current > 0 && address < track.start && data != ((track.control & kControlData) != 0)) {
            CheckList(!m_ownKindInPregap, "a pregap goes back to the kind of the track before");
            // Counts blocks from the pregap's start: a frame at 4900 in a pregap that began at
            // 4850 gives 51.
            track.pregapOfEarlierKind = std::max(track.pregapOfEarlierKind, intoPregap + 1);
        } else if (address < track.start) {
            m_ownKindInPregap = true;
        }
        const bool earlierKind = intoPregap < track.pregapOfEarlierKind;
        const uint8_t control = earlierKind ? m_tracks[m_current - 1].control : track.control;
        CheckList(cd::FromBcd(frame.Track()) == track.number && index == cd::IndexAt(track, address) &&
                      (frame.Control() & kControlData) == (control & kControlData),
                  "a Q frame's track, index or data bit disagrees with the table of contents");
    }

    void StoreData(Medium& medium, int32_t address, ByteSpan scrambled) {
        cd::Sector sector;
        std::ranges::copy(scrambled, sector.begin());
        // Raw data arrives scrambled; scrambling is an XOR, so a second pass restores the plain
        // sector.
        cd::Scramble(sector);
        medium.StoreSector(address, SectorFormat::Whole, sector);

        RecordedTrack& track = m_tracks[m_current];
        if (address < track.start || medium.unreadable.contains(address))
            return;
        // A formless sector of zeros looks like form 1, so any one that does not decides.
        const cd::SectorType type = cd::ClassifyData(sector);
        // One formless sector anywhere in the track makes it mode 2, while the other modes are
        // read from the start sector alone.
        if (type == cd::SectorType::Formless)
            track.mode = DataMode::Mode2;
        else if (address == track.start && type != cd::SectorType::Mode1)
            track.mode = type == cd::SectorType::Mode0 ? DataMode::Mode0 : DataMode::Xa;
    }

    size_t m_subChannelSize;
    int32_t m_programStart;
    int32_t m_leadOutLength;
    int32_t m_next;
    std::map<uint8_t, cd::QFrame> m_points;
    std::optional<cd::QFrame> m_nextSession;
    std::map<uint8_t, cd::QFrame> m_sessionPointers;
    CdTextCollector m_text;
    ClosedSession m_session;
    std::vector<RecordedTrack> m_tracks;
    size_t m_current = 0;
    // Set once the current pregap has a position frame of its own kind; Follow clears it when it
    // moves to the next track.
    bool m_ownKindInPregap = false;
};

} // namespace

std::unique_ptr<Recording> BeginRaw(const Medium& medium, const WriteParameters& parameters) {
    // Raw blocks start at a lead-in, so they cannot continue a session already begun.
    Require(!medium.HasOpenSession(), sense::kCommandSequenceError, "raw recording needs an empty session");
    return std::make_unique<RawRecording>(medium, parameters.blockType == kPqBlockType ? cd::kPqSize
                                                                                       : cd::kSubChannelSize);
}

} // namespace tessaly::sim
