/*
 * Exercises the library's burn object through the interfaces a host uses: what a session and its
 * tracks accept, what size they estimate and which blocks they give back. The burn object makes
 * the session and the session makes its tracks; tracks then get their data from WAV files or
 * memory sources. Two tests wrap the library's session in a host's own session, to see how results
 * from outside the library are handled. Where a simulated drive takes part, a Rig puts a blank
 * disc in it. Output variables often start with a wrong value, so that one left untouched shows
 * up.
 */
#include "support/host_session.h"
#include "support/memory_source.h"
#include "support/rig.h"
#include "support/wav_file.h"

#include "sim/recorder/discs.h"

namespace tessaly::test {
namespace {

// The inner scope releases the burner before the last two checks. The session and track are never
// released by themselves, so a successful delete and S_OK from CanUnloadNow show that both go with
// the burner, even when a reader is still open.
TEST(BurnData, IsSizedAndReadByAHostAndEndsWithTheBurnObject) {
    const Library library;
    const TempFolder folder;
    Bytes samples = Noise(3 * 2352 + 4);
    const std::string path = folder.Write("a.wav", MakeWav(samples));
    {
        const auto burner = library.Create<XOVIBurnDataMgr>(CLSID_OVXBurnCom);
        IQVTrackMgr* session = nullptr;
        IQVTrack* track = nullptr;
        EXPECT_EQ(burner->CreateBurnData(nullptr), S_OK);
        Require(burner->CreateBurnData(&session));
        Require(session->CreateTrack(&track));
        const auto estimate = As<XOVIBurnFactory3>(burner);
        uint32_t capacity = 0;
        uint32_t needed = 0;
        // A track without a source adds nothing, not even its pregap.
        needed = 1;
        EXPECT_EQ(estimate->EstimateSize(session, nullptr, nullptr, &needed, 0), S_OK);
        EXPECT_EQ(needed, 0u);

        Require(track->SetSourceFile(path.c_str(), BLOCKTYPE_AUDIO, SUBCHANNEL_NONE));
        track->SetPregap(2);
        for (const auto& [kind, overhead] : {std::pair(sim::MediumKind::CdR, 11402u),
                                             {sim::MediumKind::DvdR, 28672u},
                                             {sim::MediumKind::DvdPlusR, 2048u}}) {
            const Rig rig(library, sim::BlankDisc(kind));
            EXPECT_EQ(estimate->EstimateSize(session, rig.agent, &capacity, &needed, BURNPARAM_KEEPDISCOPEN),
                      S_OK);
            // The file holds three whole blocks and 4 bytes, and those 4 bytes add no block. With
            // the pregap of 2, a CD-R needs 2 + 3 + 11402 = 11407 blocks and a DVD+R 2 + 3 + 2048
            // = 2053.
            EXPECT_EQ(needed, 2u + 3 + overhead);
            EXPECT_GT(capacity, 300000u);
            EXPECT_TRUE(rig.IsIdle());
        }

        IQVReadBlock* reader = As<IQVReadBlock>(session);
        Bytes blocks(3 * 2352, 0xEE);
        Require(reader->Open());
        // Block 0 is the first block of the pregap, not of the file. The three blocks read are
        // therefore two of silence and the file's first. The buffer starts as 0xEE, so silence
        // that was not written would differ from the zeros expected.
        Require(reader->ReadBlock(READFORM_RAW, SUBCHANNEL_NONE, 0, 3, blocks.data(), nullptr, nullptr));
        samples.insert(samples.begin(), 2 * 2352, 0);
        samples.resize(blocks.size());
        EXPECT_TRUE(SameBytes(blocks, samples));
    }
    // The session was left in the middle of its file.
    EXPECT_TRUE(DeleteFileA(path.c_str()));
    EXPECT_EQ(library.CanUnloadNow(), S_OK);
}

TEST(BurnData, AnAudioTrackTakesOnlyTheSamplesOfACd) {
    const Library library;
    const TempFolder folder;
    const auto burner = library.Create<XOVIBurnDataMgr>(CLSID_OVXBurnCom);
    IQVTrackMgr* session = nullptr;
    IQVTrack* track = nullptr;
    Require(burner->CreateBurnData(&session));
    Require(session->CreateTrack(&track));

    // The fields of the format chunk, little-endian, as RIFF places them.
    const struct {
        const char* name;
        size_t offset;
        Bytes value;
    } rows[] = {
        {"48 kHz", 24, Hex("80BB0000")}, {"mono", 22, Hex("0100")},  {"8-bit", 34, Hex("0800")},
        {"IEEE float", 20, Hex("0300")}, {"ADPCM", 20, Hex("0200")},
    };
    // Each row spoils one field of a header that is otherwise accepted. For 48 kHz, bytes 80 BB 00
    // 00 at offset 24 read as 0xBB80 = 48000, while the byte rate behind them keeps its old value.
    // After the refusal the track must also report that it has no source.
    for (const auto& row : rows) {
        Bytes file = MakeWav(Noise(4 * 2352));
        std::ranges::copy(row.value, file.begin() + static_cast<ptrdiff_t>(row.offset));
        const std::string path = folder.Write(std::string(row.name) + ".wav", file);
        EXPECT_EQ(track->SetSourceFile(path.c_str(), BLOCKTYPE_AUDIO, SUBCHANNEL_NONE), E_INVALIDARG)
            << row.name;
        IQVDataSource* source = nullptr;
        EXPECT_EQ(track->GetDataSource(&source), E_INVALIDARG) << row.name;
    }

    // WAVE_FORMAT_EXTENSIBLE: the plain fields, the extension's length, its valid bits and channel
    // mask, then the sub-format's identifier.
    const std::string cd = "FEFF 0200 44AC0000 10B10200 0400 1000";
    // The extension's length is 0x16 = 22 bytes: 2 for the valid bits, 4 for the channel mask and
    // 16 for the identifier that `pcm` or the float form adds.
    const std::string extensible = cd + "1600 1000 03000000";
    const std::string pcm = "01000000 0000 1000 800000AA00389B71";
    const Bytes samples = Noise(4 * 2352);
    const struct {
        const char* name;
        std::string format;
        HRESULT result;
    } forms[] = {
        {"plain", "0100 0200 44AC0000 10B10200 0400 1000", S_OK},
        {"extensible PCM", extensible + pcm, S_OK},
        {"extensible PCM with more bytes", extensible + pcm + "0000", S_OK},
        {"extensible float", extensible + "03000000 0000 1000 800000AA00389B71", E_INVALIDARG},
        {"extensible with 12 valid bits", cd + "1600 0C00 03000000" + pcm, E_INVALIDARG},
        {"extensible without its extension", cd + "0000", E_INVALIDARG},
        {"extensible cut short", extensible + pcm.substr(0, pcm.size() - 2), E_INVALIDARG},
        {"extensible mono", "FEFF 0100 44AC0000 88580100 0200 1000 1600 1000 04000000" + pcm, E_INVALIDARG},
    };
    // Two bytes behind a complete extension do no harm, but one byte too few is refused: the form
    // cut short loses two hex digits while its length field still says 22. The mono form has
    // matching rates (44100 * 2 = 88200 = 0x15888), so its channel count is what gets it refused.
    for (const auto& form : forms) {
        const std::string path = folder.Write("form.wav", MakeWav(samples, {}, {}, Hex(form.format)));
        EXPECT_EQ(track->SetSourceFile(path.c_str(), BLOCKTYPE_AUDIO, SUBCHANNEL_NONE), form.result)
            << form.name;
        IQVDataSource* source = nullptr;
        if (FAILED(form.result) || FAILED(track->GetDataSource(&source)))
            continue;
        IQVAudioAttrInfo* attributes = As<IQVAudioAttrInfo>(source);
        // A stereo sample of 16 bits takes 4 bytes, so a block of 2352 bytes holds 588 samples and
        // the four blocks hold 2352.
        EXPECT_EQ(std::tuple(attributes->GetAudioFormat(), attributes->GetSampleRate(),
                             attributes->GetChannels(), attributes->GetBitsPerSample(),
                             attributes->GetSampleCount()),
                  std::tuple(1u, 44100u, 2u, 16u, 4u * 588))
            << form.name;
        // The samples start behind the longer format chunk.
        IQVReadBlock* reader = As<IQVReadBlock>(track);
        Bytes block(2352);
        Require(reader->Open());
        Require(reader->ReadBlock(READFORM_RAW, SUBCHANNEL_NONE, 0, 1, block.data(), nullptr, nullptr));
        Require(reader->Close());
        EXPECT_TRUE(SameBytes(block, std::span(samples).first(2352))) << form.name;
    }
}

TEST(BurnData, ATrackRefusesBlocksOfNoKnownType) {
    const Library library;
    const TempFolder folder;
    constexpr uint32_t kUnknown = BLOCKTYPE_MODE2_RAW + 1;
    // The block size of 96 is just that of the raw sub-channel, with nothing for the main channel.
    // The size thus gives no separate reason for the refusal. The source is declared before the
    // burner, so it is destroyed after it and outlives the track that may refer to it.
    MemorySource source(Noise(10 * 96), kUnknown, 96);
    source.subChannelType = SUBCHANNEL_RAW;
    const auto burner = library.Create<XOVIBurnDataMgr>(CLSID_OVXBurnCom);
    IQVTrackMgr* session = nullptr;
    IQVTrack* track = nullptr;
    Require(burner->CreateBurnData(&session));
    Require(session->CreateTrack(&track));
    EXPECT_EQ(track->SetDataSource(&source), E_INVALIDARG);
    const std::string path = folder.Write("blocks", Noise(10 * 96));
    EXPECT_EQ(track->SetSourceFile(path.c_str(), kUnknown, SUBCHANNEL_RAW), E_INVALIDARG);
    // Neither refused call may leave its block type behind in the track.
    EXPECT_EQ(track->GetBlockType(), 0u);

    // The same source, sub-channel included, is accepted once its type is the last known one and
    // its size fits: 2352 + 96 = 2448 bytes. This ties the refusals above to the type.
    source.blockType = BLOCKTYPE_MODE2_RAW;
    source.blockSize = 2352 + 96;
    EXPECT_EQ(track->SetDataSource(&source), S_OK);
}

TEST(BurnData, AnEstimateThatCannotBeMadeFails) {
    const Library library;
    MemorySource source(Noise(2048), BLOCKTYPE_MODE1, 0);
    const auto burner = library.Create<XOVIBurnDataMgr>(CLSID_OVXBurnCom);
    const auto estimate = As<XOVIBurnFactory3>(burner);
    IQVTrackMgr* session = nullptr;
    IQVTrack* track = nullptr;
    Require(burner->CreateBurnData(&session));
    Require(session->CreateTrack(&track));
    Require(track->SetDataSource(&source));
    // A block size of 0 leaves nothing to divide the data into. The track accepts such a source,
    // and the failure comes with the estimate, even when the caller asks for neither of the two
    // numbers.
    EXPECT_EQ(estimate->EstimateSize(session, nullptr, nullptr, nullptr, 0), E_BLOCK_SIZE);

    const Rig rig(library, sim::BlankDisc(sim::MediumKind::CdR));
    rig.drive->RefuseOpen();
    uint32_t capacity = 1;
    // Without a session the call asks for the disc's capacity alone. It starts at 1 to show that a
    // failed call resets it to 0.
    EXPECT_EQ(estimate->EstimateSize(nullptr, rig.agent, &capacity, nullptr, 0), E_DEVICE_BUSY);
    EXPECT_EQ(capacity, 0u);

    // Only a track that has no source adds nothing; one that cannot give its source fails the estimate.
    SourcelessTrack sourceless;
    HostSession host(*session, &sourceless);
    for (const HRESULT answer : {S_OK, E_INVALIDARG, E_ACCESSDENIED, E_OUTOFMEMORY}) {
        sourceless.answer = answer;
        uint32_t needed = 1;
        // E_INVALIDARG is the answer a library track gives when it has no source, so the estimate
        // takes it as an empty track. E_ACCESSDENIED and E_OUTOFMEMORY come back unchanged, and
        // `needed` is reset from 1 to 0 in these cases too.
        EXPECT_EQ(estimate->EstimateSize(&host, nullptr, nullptr, &needed, 0),
                  answer == E_INVALIDARG ? S_OK : answer);
        EXPECT_EQ(needed, 0u);
    }
}

TEST(BurnData, AHostsSessionThatHandsOutNothingIsRefused) {
    const Library library;
    const TempFolder folder;
    const auto burner = library.Create<XOVIBurnDataMgr>(CLSID_OVXBurnCom);
    IQVTrackMgr* module = nullptr;
    Require(burner->CreateBurnData(&module));
    SourcelessTrack sourceless;
    HostSession withoutTrack(*module, nullptr);
    HostSession withoutSource(*module, &sourceless);
    const std::string image = folder.Path("image.iso");

    // The missing track is tried on both kinds of disc and the missing source on DVD+R, which
    // makes three burns. Each burn gets a new drive, and IsIdle shows that the refusal did not
    // leave it in use.
    for (HostSession* session : {&withoutTrack, &withoutSource}) {
        SCOPED_TRACE(session == &withoutTrack ? "no track" : "no source");
        EXPECT_EQ(As<XOVIBurnFactory4>(burner)->WriteImageFile(session, image.c_str(), nullptr, 0, 0,
                                                               IMAGEOPTION_NO_HEADER),
                  E_INVALIDARG);
        for (const sim::MediumKind kind : {sim::MediumKind::CdR, sim::MediumKind::DvdPlusR}) {
            // The CD engine reads a track's blocks through the track, and never asks for its source.
            if (kind == sim::MediumKind::CdR && session == &withoutSource)
                continue;
            const Rig rig(library, sim::BlankDisc(kind));
            const HRESULT result =
                As<XOVIBurnFactory5>(burner)->Burn(session, rig.agent, nullptr, 0, 0, 0, 0, 0, 1);
            EXPECT_EQ(result, E_INVALIDARG) << static_cast<int>(kind);
            EXPECT_TRUE(rig.IsIdle());
        }
    }
}

} // namespace
} // namespace tessaly::test
