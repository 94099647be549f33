/*
 * Burns sessions to a simulated CD and checks that the disc holds what the tracks were given.
 * AddFile and AddSource go through AddTrack, which keeps each track's expected bytes in track
 * order; Burn then runs the factory on the rig's agent. HoldsSession rebuilds from those bytes the
 * sectors, addresses and post-gaps that the disc must show. To reach a given write mode, the drive
 * is made to refuse cue sheets, partly by reading the engine's latest attempt from the log that
 * the constructor attaches first.
 */
#include "system/cd/cd_fixture.h"

#include "support/wav_file.h"
#include "tessaly/cd_text.h"

namespace tessaly::test {
namespace {

namespace cd = sim::cd;

// The block type is the index, so the order must follow the BLOCKTYPE constants, as it must in
// SectorModeOf. The last two entries are the whole sectors.
constexpr uint32_t kBlockSizes[] = {2352, 2336, 2048, 2336, 2048, 2324, 2332, 2352, 2352};
constexpr size_t kSubChannelSize = 96;
/// Where whole sectors lay before they became a source.
constexpr int32_t kFormerAddress = 5000;

// Relies on the whole-sector types having the highest values.
bool IsWhole(uint32_t blockType) {
    return blockType >= BLOCKTYPE_MODE1_RAW;
}

/// The sector that a block of mixed form, or a whole sector, must be at that address.
cd::Sector SectorOf(uint32_t blockType, int32_t address, sim::ByteSpan block) {
    // Only the body of a whole sector is kept. Its header is built anew for the address and its
    // protection recomputed, so a sector that moves is expected with new values in both.
    const bool isMode1 = blockType == BLOCKTYPE_MODE1_RAW;
    const sim::ByteSpan body = block.subspan(IsWhole(blockType) ? cd::kBodyAt : 0);
    cd::Sector sector = cd::MakeSector(address, isMode1 ? 1 : 2, isMode1 ? body.first(cd::kDataSize) : body);
    isMode1 ? cd::ProtectMode1(sector) : cd::ProtectXa(sector);
    return sector;
}

// The seed makes the content of one track differ from another's, so swapped tracks are noticed.
// Mode 0 blocks are zeros.
Bytes MakeBlocks(uint32_t blockType, uint32_t blocks, uint32_t seed) {
    const size_t size = kBlockSizes[blockType];
    Bytes bytes = blockType == BLOCKTYPE_MODE0 ? Bytes(blocks * size) : Noise(blocks * size, seed);
    // The type is part of the loop condition, so blocks of a single form skip the loop and stay as
    // they are.
    for (uint32_t index = 0; blockType >= BLOCKTYPE_MODE2_MIXED && index < blocks; ++index) {
        const std::span block(&bytes[index * size], size);
        // Blocks 0, 3, 6 and so on are marked as data and the two after each as form 2, so both
        // forms occur within one track.
        const uint8_t subMode = index % 3 == 0 ? cd::kSubModeData : cd::kSubModeForm2;
        const uint8_t subHeader[] = {1, 2, subMode, 0, 1, 2, subMode, 0};
        std::ranges::copy(subHeader, &block[IsWhole(blockType) ? cd::kBodyAt : 0]);
        // The finished sector carries an address counted from 5000. HoldsTrack expects the track's
        // own address, so a sector copied to the disc unchanged fails there.
        if (IsWhole(blockType))
            std::ranges::copy(SectorOf(blockType, kFormerAddress + index, block), block.begin());
    }
    return bytes;
}

/// ECMA-130: a data track followed by a track of another kind (audio, or data of another mode) ends
/// with a post-gap of 2 seconds, of zero user data in its own mode.
int SectorModeOf(uint32_t blockType) {
    // Audio is -1, which equals no data mode. Whole sectors share the number of their mode, so
    // going from mode 1 blocks to whole mode 1 sectors is no change.
    constexpr int kModes[] = {-1, 0, 1, 2, 2, 2, 2, 1, 2};
    return kModes[blockType];
}

int32_t PostGapOf(uint32_t blockType, std::optional<uint32_t> nextBlockType) {
    const bool isData = blockType != BLOCKTYPE_AUDIO;
    // Mode 1 before audio gives 150 blocks, which is 2 seconds at 75 a second. Mode 1 before mode
    // 1, an audio track, or the last track gives 0.
    return isData && nextBlockType && SectorModeOf(blockType) != SectorModeOf(*nextBlockType) ? 150 : 0;
}

/// Each block of a post-gap is a sector of the track's mode that holds zeros.
testing::AssertionResult HoldsPostGap(const Medium& disc, const sim::RecordedTrack& track, uint32_t blockType,
                                      int32_t postGap) {
    constexpr size_t kModeAt = 15;
    for (int32_t at = track.start + track.length - postGap; at < track.start + track.length; ++at) {
        const Bytes data = disc.UserData(at, 1);
        // The mode byte is checked too, as zeros alone would not tell one mode from another.
        if (disc.SectorAt(at)[kModeAt] != SectorModeOf(blockType) ||
            std::ranges::count(data, 0) != std::ssize(data))
            return testing::AssertionFailure() << "post-gap block " << at;
    }
    return testing::AssertionSuccess();
}

/// The track's content, then its post-gap.
testing::AssertionResult HoldsTrack(const Medium& disc, const sim::RecordedTrack& track, uint32_t blockType,
                                    const Bytes& bytes, int32_t postGap) {
    // For these types the user data can be compared in one go, with the post-gap as added zeros:
    // 150 blocks of 2048 bytes append 307200.
    if (blockType < BLOCKTYPE_MODE2_MIXED) {
        Bytes expected = bytes;
        expected.resize(bytes.size() + static_cast<size_t>(postGap) * kBlockSizes[blockType]);
        return SameBytes(disc.TrackData(track.number), expected);
    }
    const size_t size = kBlockSizes[blockType];
    Bytes sectors;
    for (size_t index = 0; index * size < bytes.size(); ++index) {
        const cd::Sector sector =
            SectorOf(blockType, track.start + index, std::span(&bytes[index * size], size));
        sectors.insert(sectors.end(), sector.begin(), sector.end());
    }
    // The post-gap is left out of this comparison, since the given bytes have no blocks for it;
    // HoldsPostGap checks it afterwards.
    if (auto same = SameBytes(disc.RawSectors(track.start, track.length - postGap), sectors); !same)
        return same;
    return HoldsPostGap(disc, track, blockType, postGap);
}

/// The data forms of the cue sheet's tracks and pregaps.
Bytes DataForms(sim::ByteSpan sheet) {
    Bytes forms;
    // Entries are 8 bytes long, so the sheet's length must be a multiple of 8.
    for (; !sheet.empty(); sheet = sheet.subspan(8)) {
        // Track 0 is the lead-in, which is skipped like the lead-out; the mask drops the top two
        // bits of the form byte.
        if ((sheet[0] & 0x0F) == 1 && sheet[1] != 0 && sheet[1] != cd::kLeadOutTrack)
            forms.push_back(sheet[3] & 0x3F);
    }
    return forms;
}

/// Has the drive refuse what the engine would try before it comes to the mode.
void SteerTo(Mode mode, sim::RecorderOptions& options, std::function<bool()> isTryingSao) {
    // The lambdas copy isTryingSao, because the options keep them after this function returns.
    // Modes without a branch here leave the drive's options as they were.
    if (mode == Mode::Sao) {
        options.acceptsCueSheet = [=](sim::ByteSpan) { return isTryingSao(); };
    } else if (mode == Mode::SaoWithGapData) {
        options.acceptsCueSheet = [=](sim::ByteSpan sheet) {
            return isTryingSao() &&
                   std::ranges::all_of(DataForms(sheet), [](uint8_t form) { return form % 16 == 0; });
        };
    } else if (mode == Mode::DaoWholeSectors) {
        options.acceptsCueSheet = [](sim::ByteSpan sheet) {
            return std::ranges::all_of(DataForms(sheet),
                                       [](uint8_t form) { return form == 0 || form % 16 == 1; });
        };
    }
}

} // namespace

const char* NameOf(Mode mode) {
    // The order must follow the Mode enumeration, whose value is the index.
    constexpr const char* kNames[] = {"Tao", "Sao", "SaoWithGapData", "Dao", "DaoWholeSectors", "Raw"};
    return kNames[static_cast<size_t>(mode)];
}

Medium UsedDisc(Closure closure) {
    const sim::CdTrack track{
        .format = sim::SectorFormat::Mode1, .content = Noise(300 * 2048, 99), .trackAtOnce = true};
    return sim::MakeCd({.tracks = {track}}, CdR, closure);
}

CdBench::CdBench(Mode mode, Medium medium, sim::RecorderOptions options, const std::string& module)
    : m_library(module), rig(m_library, std::move(medium), std::move(options)),
      factory(m_library.Create<XOVIBurnFactory>(CLSID_OVXBurnCom)) {
    // The log is attached before the session exists, so that Attempts can see every later entry.
    Require(m_library.Create<IQVLogMechanism>(CLSID_IQVShareLog)->AttachSink(&m_log, 0));
    Require(As<XOVIBurnDataMgr>(factory)->CreateBurnData(&session));
    parameters = As<IQVSessionParameter>(session);
    // The four remaining modes all ask for WRITEMETHOD_DAO; what the drive refuses tells them
    // apart.
    parameters->SetWriteMethod(mode == Mode::Tao   ? WRITEMETHOD_TAO
                               : mode == Mode::Raw ? WRITEMETHOD_RAW
                                                   : WRITEMETHOD_DAO);
    // Needs an attempt in the log before the first cue sheet arrives, as back() on an empty list
    // is undefined. The lambda holds this, so the bench must stay where it was built.
    SteerTo(mode, Drive().Options(), [this] { return Attempts().back() == "SAO"; });
}

IQVTrack& CdBench::AddTrack(uint32_t blockType, uint32_t blocks) {
    // The seed is the track's number from 1, since the size is read before the entry is added.
    m_contents.push_back({blockType, MakeBlocks(blockType, blocks, m_contents.size() + 1)});
    IQVTrack* track = nullptr;
    Require(session->CreateTrack(&track));
    return *track;
}

IQVTrack& CdBench::AddFile(uint32_t blockType, uint32_t blocks) {
    IQVTrack& track = AddTrack(blockType, blocks);
    Bytes& bytes = m_contents.back().bytes;
    // The file ends 100 bytes into its last block's tail, and the expected content has zeros
    // there: 10 mode 1 blocks give a file of 20380 bytes and 20480 on the disc. Whole sectors are
    // given complete.
    const size_t missing = IsWhole(blockType) ? 0 : 100;
    std::fill(bytes.end() - missing, bytes.end(), 0);
    Bytes file(bytes.begin(), bytes.end() - missing);
    // The LIST chunk is not part of the expected content, so its bytes must not reach the disc.
    if (blockType == BLOCKTYPE_AUDIO)
        file = MakeWav(file, {}, RiffChunk("LIST", Noise(4000)));
    const std::string path = m_folder.Write("track" + std::to_string(m_contents.size()), file);
    Require(track.SetSourceFile(path.c_str(), blockType, SUBCHANNEL_NONE));
    return track;
}

MemorySource& CdBench::AddSource(uint32_t blockType, uint32_t blocks, uint32_t subChannelType) {
    IQVTrack& track = AddTrack(blockType, blocks);
    const size_t size = kBlockSizes[blockType];
    // With a sub-channel, each block is followed by 96 bytes of noise, so whole sectors lie 2448
    // bytes apart. The expected content leaves these bytes out.
    const size_t extra = subChannelType == SUBCHANNEL_NONE ? 0 : kSubChannelSize;
    Bytes bytes = Noise(blocks * (size + extra), 77);
    for (size_t index = 0; index < blocks; ++index)
        std::copy_n(&m_contents.back().bytes[index * size], size, &bytes[index * (size + extra)]);
    MemorySource& source = m_sources.emplace_back(std::move(bytes), blockType, size + extra);
    source.subChannelType = subChannelType;
    // The track receives the address of an element of m_sources, so elements must stay in place
    // while more are added.
    Require(track.SetDataSource(&source));
    return source;
}

IQVTrack& CdBench::Track(int32_t index) const {
    IQVTrack* track = nullptr;
    Require(session->GetTrack(index, &track));
    return *track;
}

void CdBench::AddTitles(std::initializer_list<const char*> titles) {
    constexpr uint32_t kEnglish = 9;
    Require(session->SetCDTextLanguage(0, kEnglish));
    // The first title goes to item 0 and each further one to the next number.
    for (int32_t track = 0; const char* title : titles)
        Require(session->SetCDTextItem(track++, TITLE, 0, title));
}

HRESULT CdBench::Burn(uint32_t flags) {
    return factory->Burn(session, rig.agent, &progress, flags, 0);
}

testing::AssertionResult CdBench::HoldsSession() const {
    if (!Disc().damage.empty() || Disc().tracks.size() < m_contents.size())
        return testing::AssertionFailure() << "tracks are missing: " << Disc().damage << Drive().Refusals();
    // Counts back from the last track, so earlier tracks are passed over: with one old track and
    // two new ones, the check begins at the second.
    auto track = Disc().tracks.end() - m_contents.size();
    for (size_t index = 0; const Content& content : m_contents) {
        // The index is raised first and then names the following track; the last track has none
        // and so needs no post-gap.
        const std::optional<uint32_t> next =
            ++index < m_contents.size() ? std::optional(m_contents[index].blockType) : std::nullopt;
        const int32_t postGap = PostGapOf(content.blockType, next);
        if (auto same = HoldsTrack(Disc(), *track, content.blockType, content.bytes, postGap); !same)
            return same << " in track " << track->number;
        // The step to the next track comes after the message above, which still needs the current
        // number.
        if (!track++->closed)
            return testing::AssertionFailure() << "a track is open";
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult CdBench::IsHandedBack() const {
    if (Drive().IsLocked() || Drive().IsRecording())
        return testing::AssertionFailure() << "the drive is locked or still recording\n"
                                           << Drive().Refusals();
    if (std::ranges::any_of(m_sources, &MemorySource::open))
        return testing::AssertionFailure() << "a source is still open";
    return rig.IsIdle();
}

std::vector<std::string> CdBench::Attempts() const {
    // One letter after this text names the attempt: S becomes "SAO", the value that the
    // constructor's lambda looks for.
    constexpr std::string_view kStart = "** Write in CD - ";
    std::vector<std::string> attempts;
    for (const SinkRecord::Entry& entry : m_log.entries) {
        if (entry.text.starts_with(kStart))
            attempts.push_back(entry.text.substr(kStart.size(), 1) + "AO");
    }
    return attempts;
}

} // namespace tessaly::test
