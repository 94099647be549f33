/*
 * Makes simulated discs filled with noise, judges whether a copied disc matches its original, and
 * drives a disc manager through its interfaces. Track and XaTrack produce the content that the
 * disc functions then lay out with codes and CD-Text. SameDisc works out how the original should
 * look once copied, and compares layout, content and labels against that. Manager's getters pass
 * their results through Require, whereas CopyTo, WriteImage and ReadToEnd hand back the HRESULT,
 * so a test can expect a failure from them.
 */
#include "system/discs/source_discs.h"

namespace tessaly::test {
namespace {

// A tuple can be compared and printed as one value, which Differ relies on. The length is left out
// because SameDisc compares the end of a track by itself.
auto Layout(const sim::RecordedTrack& track) {
    return std::tuple(track.number, track.session, track.start, track.pregap, static_cast<int>(track.mode),
                      track.control, track.isrc);
}

/// A track's blocks, and those of an audio track's pause, whose sound a copy must keep.
Bytes Content(const sim::Medium& disc, const sim::RecordedTrack& track) {
    // The pause lies directly before the start address. With a pregap of 225 and a length of 351,
    // 576 sectors are read, beginning 225 before the start.
    const int32_t pause = track.mode == sim::DataMode::Audio ? track.pregap : 0;
    return disc.IsCd() ? disc.RawSectors(track.start - pause, pause + track.length)
                       : disc.UserData(track.start, track.length);
}

// One non-zero byte counts as sound. The mode is tested first, so no sectors are read for a data
// track.
bool HasSoundInPause(const sim::Medium& disc, const sim::RecordedTrack& track) {
    return track.mode == sim::DataMode::Audio &&
           std::ranges::any_of(disc.RawSectors(track.start - track.pregap, track.pregap),
                               [](uint8_t byte) { return byte != 0; });
}

/// The tracks as a copy has them: a pause with sound stays in an audio track before it, since a pregap is
/// recorded as silence.
std::vector<sim::RecordedTrack> AsCopied(const sim::Medium& disc) {
    // Works on a copy of the list, while the sound is still looked up on the untouched disc.
    // Counting starts at 1 because the first track has none before it to take its pause.
    std::vector<sim::RecordedTrack> tracks = disc.tracks;
    for (size_t index = 1; index < tracks.size(); ++index) {
        sim::RecordedTrack& previous = tracks[index - 1];
        // A pause stays a pregap where the track before it is data or belongs to another session.
        if (previous.session == tracks[index].session && previous.mode == sim::DataMode::Audio &&
            HasSoundInPause(disc, tracks[index])) {
            // Moves the pause in one step: in MixedCd the second track grows from 310 to 385
            // blocks and the pregap of the third drops from 75 to 0.
            previous.length += std::exchange(tracks[index].pregap, 0);
        }
    }
    return tracks;
}

std::vector<std::string> Labels(const sim::Medium& disc) {
    std::vector<std::string> labels = {disc.mcn};
    // Number 0 stands for the disc as a whole, hence the <=. Three tracks give nine labels: the
    // catalogue number, then title and performer for 0 to 3.
    for (uint32_t track = 0; track <= disc.tracks.size(); ++track) {
        for (const uint8_t type : {kTitle, kPerformer})
            labels.push_back(disc.CdText(track, type));
    }
    return labels;
}

template <class Value>
testing::AssertionResult Differ(const char* what, const Value& actual, const Value& expected) {
    return testing::AssertionFailure() << what << ": " << testing::PrintToString(actual) << " instead of "
                                       << testing::PrintToString(expected);
}

} // namespace

sim::CdTrack Track(SectorFormat format, int32_t blocks, int32_t pregap, uint32_t session) {
    // The size in bytes also seeds the noise: 400 audio blocks of 2352 bytes give the seed 940800.
    // Tracks of equal size share a seed, so tracks that a test must tell apart need different
    // sizes.
    const size_t size = sim::SizeOf(format) * static_cast<size_t>(blocks);
    return {.format = format,
            .content = Noise(size, static_cast<uint32_t>(size)),
            .pregap = pregap,
            .session = session};
}

sim::CdTrack XaTrack(int32_t blocks, int32_t pregap, uint32_t session) {
    // Must equal the size of an XaMixed block, since the offsets below are computed from it.
    constexpr size_t kSize = 2332;
    sim::CdTrack track = Track(SectorFormat::XaMixed, blocks, pregap, session);
    // Overwrites the first eight bytes of a block, with one value in even blocks and another in
    // odd ones.
    for (size_t block = 0; block < static_cast<size_t>(blocks); ++block)
        std::ranges::copy(Hex(block % 2 == 0 ? "0100080001000800" : "0101620F0101620F"),
                          &track.content[block * kSize]);
    // The descriptor goes into block 16, behind the eight bytes written above. The track therefore
    // needs at least 17 blocks, or this writes past its content.
    std::ranges::copy(std::string_view("\1CD001\1"), &track.content[16 * kSize + 8]);
    std::ranges::copy(std::string_view("CD-XA001"), &track.content[16 * kSize + 8 + 1024]);
    return track;
}

sim::CdTrack AtOnce(sim::CdTrack track) {
    track.trackAtOnce = true;
    return track;
}

sim::Medium AudioCd() {
    // Each list of texts starts with the one for the disc, followed by those of the tracks. The
    // second track has an empty title, and only the disc has a performer.
    sim::CdContent content{.tracks = {Track(SectorFormat::Audio, 400), Track(SectorFormat::Audio, 351, 225),
                                      Track(SectorFormat::Audio, 333)},
                           .mcn = "4006381333931",
                           .cdTextPacks = sim::MakeCdText(
                               {{kTitle, {"Songs from the Flats", "Low Tide", "", "A Rather Longer Title"}},
                                {kPerformer, {"The Waders"}}})};
    content.tracks[0].isrc = "USABC2400001";
    content.tracks[0].control = CONTROL_COPY_PERMITTED;
    content.tracks[1].indexes = {200};
    content.tracks[1].control = CONTROL_PREEMPHASIS;
    content.tracks[2].isrc = "DEXYZ9912345";
    return sim::MakeCd(content);
}

sim::Medium MixedCd() {
    sim::Medium disc =
        sim::MakeCd({.tracks = {Track(SectorFormat::Mode1, 320), Track(SectorFormat::Audio, 310, 150),
                                Track(SectorFormat::Audio, 305, 75)},
                     .cdTextPacks = sim::MakeCdText({{kTitle, {"Game", "Data", "Theme", "Credits"}}})});
    // Applause between songs, as on a live album.
    const sim::RecordedTrack& last = disc.tracks.back();
    // The seed changes with the block, so the 75 sectors of the pause differ and a shifted or
    // repeated one shows up in a comparison.
    for (int32_t block = 0; block < last.pregap; ++block)
        disc.StoreSector(last.start - last.pregap + block, SectorFormat::Audio,
                         Noise(2352, static_cast<uint32_t>(block)));
    return disc;
}

sim::Medium XaCd() {
    sim::CdTrack video = XaTrack(340, 150);
    // Clears the first byte of the descriptor, so that only the first track keeps it intact.
    video.content[16 * 2332 + 8] = 0;
    return sim::MakeCd({.tracks = {XaTrack(310), video}});
}

sim::Medium TwoSessionCd() {
    return sim::MakeCd({.tracks = {Track(SectorFormat::Audio, 330), Track(SectorFormat::Audio, 315, 150),
                                   AtOnce(XaTrack(350, 0, 2)), AtOnce(XaTrack(320, 0, 2))},
                        .cdTextPacks = sim::MakeCdText({{kTitle, {"Extra", "One", "Two"}}})},
                       MediumKind::CdR);
}

sim::Medium Dvd() {
    return sim::DataDisc(MediumKind::DvdRom, Noise(2048 * 528));
}

sim::RecorderOptions WithTransferSize(uint32_t bytes) {
    sim::RecorderOptions options;
    options.unit.maxTransfer = bytes;
    return options;
}

testing::AssertionResult SameDisc(const sim::Medium& copy, const sim::Medium& original) {
    if (!copy.damage.empty())
        return testing::AssertionFailure() << copy.damage;
    // The counts must agree before the loop, which indexes both lists with the same number.
    if (copy.tracks.size() != original.tracks.size())
        return Differ("tracks", copy.tracks.size(), original.tracks.size());
    const std::vector<sim::RecordedTrack> expected = AsCopied(original);
    for (size_t index = 0; index < original.tracks.size(); ++index) {
        const sim::RecordedTrack& track = original.tracks[index];
        const sim::RecordedTrack& copied = copy.tracks[index];
        if (copy.IsCd() && Layout(copied) != Layout(expected[index]))
            return Differ("layout", Layout(copied), Layout(expected[index]));
        if (copied.End() != expected[index].End())
            return Differ("end", copied.End(), expected[index].End());
        // Both sides are read at the original's addresses. The copied track may have lost its
        // pregap to the track before it, and its own entry would then leave the pause out of the
        // comparison.
        if (auto same = SameBytes(Content(copy, track), Content(original, track)); !same)
            return same << " in track " << track.number;
    }
    if (Labels(copy) != Labels(original))
        return Differ("labels", Labels(copy), Labels(original));
    if (copy.IsCd() && copy.sessions != original.sessions)
        return Differ("sessions", copy.sessions, original.sessions);
    if (copy.finalized != original.finalized)
        return Differ("finalized", copy.finalized, original.finalized);
    return testing::AssertionSuccess();
}

// Delegates first, because Get needs basic to be set before the disc can be opened.
Manager::Manager(const Library& library, const Rig& rig, uint32_t options, uint32_t parseFlags)
    : Manager(library) {
    Require(Get<IQVDiscManager3>()->OpenDisc(rig.agent, options, parseFlags));
}

std::vector<TrackRow> Manager::Tracks() const {
    std::vector<TrackRow> rows;
    for (int32_t index = 0; index < basic->GetTrackCount(); ++index) {
        ComPtr<IQVTrackInfo> track;
        Require(Get<IQVAudioCDManager2>()->GetTrackInfo(index, track.GetAddressOf()));
        rows.emplace_back(track->GetStartAddress(), track->GetLength(), track->GetPregap(),
                          track->GetTrackKind(), track->GetSession());
    }
    return rows;
}

std::string Manager::Isrc(int32_t index) const {
    ComPtr<IQVTrackInfo> track;
    // Zeroed and one character longer than the code, so the result is terminated, and empty if
    // nothing is written.
    char isrc[ISRC_LENGTH + 1] = {};
    Require(Get<IQVAudioCDManager2>()->GetTrackInfo(index, track.GetAddressOf()));
    track->GetISRC(isrc);
    return isrc;
}

std::string Manager::Text(int32_t track, uint32_t packType) const {
    char text[CDTEXT_ITEM_SIZE] = {};
    // Passed by address; it tells the callee how much room there is.
    int32_t size = sizeof text;
    Require(Get<IQVAccess_CDText>()->GetCDTextItem(track, 0, packType, text, &size));
    return text;
}

uint32_t Manager::Kind() const {
    uint32_t kind = 0;
    Require(Get<IQVDiscManager5>()->GetSourceKind(&kind));
    return kind;
}

SourcePtr Manager::Source(int32_t index) const {
    IQVDataSource* source = nullptr;
    Require(basic->CreateTrackSource(index, &source, nullptr));
    // Takes ownership before Open, so that the source is released even if this function is left
    // early.
    SourcePtr owned(source);
    Require(source->Open());
    return owned;
}

HRESULT Manager::CopyTo(const Rig& target, uint32_t burnFlags, const Bytes& selection) const {
    // An empty selection is passed as a null pointer with length 0, not as a pointer to an empty
    // buffer.
    return basic->CopyDisc(target.agent, selection.empty() ? nullptr : selection.data(),
                           static_cast<int32_t>(selection.size()), nullptr, "W:\\work", burnFlags, 0);
}

HRESULT Manager::WriteImage(const std::string& path) const {
    return Get<IQVDiscManager3>()->WriteDiscImage(path.c_str(), nullptr, 0, nullptr, nullptr, 0, 0);
}

HRESULT ReadToEnd(IQVDataSource& source, Bytes& bytes) {
    bytes.clear();
    // Deliberately no multiple of a block size: it holds 24 blocks of 2048 bytes and 849 bytes
    // more, so reads begin and end inside blocks.
    Bytes piece(50'001);
    // Starts at 1 only to enter the loop. A short read does not end it, only one of zero bytes;
    // after a failure, bytes keeps what was read until then.
    for (uint32_t read = 1; read != 0;) {
        if (const HRESULT result = source.Read(piece.data(), static_cast<uint32_t>(piece.size()), &read);
            FAILED(result))
            return result;
        bytes.insert(bytes.end(), piece.begin(), piece.begin() + read);
    }
    return S_OK;
}

} // namespace tessaly::test
